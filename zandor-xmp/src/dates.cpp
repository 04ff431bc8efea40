#include <zandor_xmp/dates.hpp>

#include <charconv>
#include <string>

#include <zandor_parser/dates.hpp>

namespace zandor_xmp::dates {

namespace {

// An optional sign and one or more digits, nothing else, within 64 bits.
std::optional<std::int64_t> read_int(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::string_view digits = s;
    if (digits[0] == '+' || digits[0] == '-') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    if (s[0] == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

std::optional<std::int64_t> parse_iso8601(std::string_view text) {
    const std::size_t t = text.find('T');
    const std::string_view date = text.substr(0, t);

    // Date: at most three pieces split at '-', the third taking the rest.
    std::string_view pieces[3];
    int count = 0;
    std::string_view rest = date;
    while (count < 2) {
        const std::size_t dash = rest.find('-');
        if (dash == std::string_view::npos) break;
        pieces[count++] = rest.substr(0, dash);
        rest = rest.substr(dash + 1);
    }
    pieces[count++] = rest;
    auto year = read_int(pieces[0]);
    if (!year) return std::nullopt;
    std::int64_t month = 1, day = 1;
    if (count >= 2) {
        auto m = read_int(pieces[1]);
        if (!m) return std::nullopt;
        month = *m;
    }
    if (count >= 3) {
        auto d = read_int(pieces[2]);
        if (!d) return std::nullopt;
        day = *d;
    }
    if (t == std::string_view::npos)
        return zandor_parser::dates::instant_from_fields(*year, month, day, 0, 0, 0, 0, 0);

    std::string_view time = text.substr(t + 1);
    std::int64_t offset_minutes = 0;
    if (!time.empty() && time.back() == 'Z') {
        time.remove_suffix(1);
    } else {
        const std::size_t sign = time.find_last_of("+-");
        if (sign != std::string_view::npos) {
            const std::string_view off = time.substr(sign + 1);
            if (off.empty()) return std::nullopt;
            const std::size_t colon = off.find(':');
            auto oh = read_int(off.substr(0, colon));
            if (!oh) return std::nullopt;
            std::int64_t om = 0;
            if (colon != std::string_view::npos) {
                auto m = read_int(off.substr(colon + 1));
                if (!m) return std::nullopt;
                om = *m;
            }
            // Bounded so the arithmetic below cannot overflow.
            if (*oh > (std::int64_t{1} << 40) || *oh < -(std::int64_t{1} << 40) ||
                om > (std::int64_t{1} << 40) || om < -(std::int64_t{1} << 40))
                return std::nullopt;
            offset_minutes = (*oh * 60 + om) * (time[sign] == '+' ? 1 : -1);
            time = time.substr(0, sign);
        }
    }
    // Time: hours, minutes, seconds (with an optional fraction).
    std::string_view tp[3];
    int tc = 0;
    std::string_view trest = time;
    while (tc < 2) {
        const std::size_t colon = trest.find(':');
        if (colon == std::string_view::npos) break;
        tp[tc++] = trest.substr(0, colon);
        trest = trest.substr(colon + 1);
    }
    tp[tc++] = trest;
    auto hours = read_int(tp[0]);
    if (!hours) return std::nullopt;
    std::int64_t minutes = 0, seconds = 0, millis = 0;
    if (tc >= 2) {
        auto m = read_int(tp[1]);
        if (!m) return std::nullopt;
        minutes = *m;
    }
    if (tc >= 3) {
        std::string_view sec = tp[2];
        const std::size_t dot = sec.find('.');
        auto s = read_int(sec.substr(0, dot));
        if (!s) return std::nullopt;
        seconds = *s;
        if (dot != std::string_view::npos) {
            std::string frac(sec.substr(dot + 1));
            while (frac.size() < 3) frac += '0';
            auto ms = read_int(std::string_view(frac).substr(0, 3));
            if (!ms) return std::nullopt;
            millis = *ms;
        }
    }
    // Guard the 64-bit field arithmetic of the calendar step.
    constexpr std::int64_t BOUND = std::int64_t{1} << 50;
    for (std::int64_t v : {hours.value(), minutes, seconds})
        if (v > BOUND || v < -BOUND) return std::nullopt;
    return zandor_parser::dates::instant_from_fields(*year, month, day, *hours, minutes, seconds,
                                                     millis, offset_minutes);
}

}  // namespace zandor_xmp::dates
