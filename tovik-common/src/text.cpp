#include <tovik_common/text.hpp>

#include <fmt/format.h>
#include <tovik_common/utf8.hpp>

#include <charconv>
#include <cmath>

namespace tovik_common::text {

namespace {

// Whether the decimal number `s` (sign, digits, point, exponent, as
// from_chars took it) is at least 1 in magnitude: the decimal exponent of
// its first non-zero digit plus its written exponent is not negative.
bool at_least_one(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    const std::size_t int_begin = i;
    while (i < s.size() && is_ascii_digit(s[i])) ++i;
    const std::size_t int_end = i;
    long long lead = 0;
    std::size_t first = int_begin;
    while (first < int_end && s[first] == '0') ++first;
    bool found = first < int_end;
    if (found) lead = static_cast<long long>(int_end - first) - 1;
    if (i < s.size() && s[i] == '.') {
        ++i;
        const std::size_t frac_begin = i;
        while (i < s.size() && is_ascii_digit(s[i])) {
            if (!found && s[i] != '0') {
                found = true;
                lead = -static_cast<long long>(i - frac_begin) - 1;
            }
            ++i;
        }
    }
    if (!found) return false;
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        const bool negative = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        // Any exponent beyond a few thousand decides alone; stop counting there.
        constexpr long long CAP = 1'000'000'000'000LL;
        for (; i < s.size() && is_ascii_digit(s[i]); ++i)
            if (exponent < CAP) exponent = exponent * 10 + (s[i] - '0');
        if (negative) exponent = -exponent;
    }
    return lead + exponent >= 0;
}

}  // namespace

std::optional<double> read_double(std::string_view s) noexcept {
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (end != s.data() + s.size() || s.empty()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        const bool negative = s.front() == '-';
        value = at_least_one(s) ? HUGE_VAL : 0.0;
        return negative ? -value : value;
    }
    if (ec != std::errc()) return std::nullopt;
    return value;
}

std::size_t white_space_at(std::string_view s) noexcept {
    if (s.empty()) return 0;
    char32_t c = 0;
    const std::size_t len = utf8::decode(s.data(), s.data() + s.size(), c);
    return len != 0 && is_white_space(c) ? len : 0;
}

std::size_t white_space_before_end(std::string_view s) noexcept {
    if (s.empty()) return 0;
    std::size_t i = s.size() - 1;
    while (i > 0 && s.size() - i < 4 && utf8::is_continuation(static_cast<unsigned char>(s[i])))
        --i;
    char32_t c = 0;
    const std::size_t len = utf8::decode(s.data() + i, s.data() + s.size(), c);
    return len != 0 && i + len == s.size() && is_white_space(c) ? len : 0;
}

std::string_view trim(std::string_view s) noexcept {
    while (std::size_t n = white_space_at(s)) s.remove_prefix(n);
    while (std::size_t n = white_space_before_end(s)) s.remove_suffix(n);
    return s;
}

namespace {

// `s` without the bytes `space` says are white space at either end.
template <bool (*space)(char32_t) noexcept>
std::string_view trim_bytes(std::string_view s) noexcept {
    while (!s.empty() && space(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && space(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string_view trim_ascii(std::string_view s) noexcept { return trim_bytes<is_ascii_space>(s); }

std::string_view trim_xml(std::string_view s) noexcept { return trim_bytes<is_xml_space>(s); }

std::string_view trim_xml_end(std::string_view s) noexcept {
    while (!s.empty() && is_xml_space(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

namespace {

// Characters a message shows by their number: controls and the format
// characters that take no room on screen.
bool invisible(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF;
}

}  // namespace

std::string cited(std::string_view s, std::size_t max_chars) {
    if (s.size() <= max_chars || utf8::count(s) <= max_chars) return std::string(s);
    return debug_quoted(s, max_chars);
}

std::string debug_quoted(std::string_view s, std::size_t max_chars) {
    std::string out = "\"";
    std::size_t shown = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        if (shown == max_chars) {
            const std::size_t total = shown + utf8::count(s.substr(i));
            out += fmt::format("…\" ({} characters)", total);
            return out;
        }
        char32_t c = 0;
        const std::size_t len = utf8::decode(s.data() + i, s.data() + s.size(), c);
        ++shown;
        if (len == 0) {
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(s[i]));
            ++i;
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case 0:
                out += "\\0";
                break;
            default:
                if (invisible(c))
                    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
                else
                    out.append(s.substr(i, len));
        }
        i += len;
    }
    out += '"';
    return out;
}

}  // namespace tovik_common::text
