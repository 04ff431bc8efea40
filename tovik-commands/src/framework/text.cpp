#include "framework/text.hpp"

#include <cstdint>
#include <limits>
#include <optional>

#include <tovik_common/utf8.hpp>

namespace tovik_commands::text {
namespace {

// The length of the character at i: what its lead byte announces when the
// text holds that much, else 1.
std::size_t step(std::string_view t, std::size_t i) {
    const std::size_t n = tovik_common::utf8::lead_length(static_cast<unsigned char>(t[i]));
    return n == 0 || i + n > t.size() ? 1 : n;
}

}  // namespace

std::string ordinal(std::size_t at) {
    static_assert(std::numeric_limits<std::size_t>::max() == 18446744073709551615u);
    if (at == std::numeric_limits<std::size_t>::max()) return "18446744073709551616";
    return std::to_string(at + 1);
}

std::string next_line_identifier(std::span<const std::string_view> identifiers) {
    // Compared as unsigned 64-bit numbers; the successor is worked out on the
    // digits, so the largest such identifier still has one.
    std::optional<std::uint64_t> largest;
    for (std::string_view id : identifiers) {
        id = trim(id);
        if (!id.empty() && id.front() == '+') id.remove_prefix(1);
        if (id.empty()) continue;
        std::uint64_t value = 0;
        bool counts = true;
        for (char c : id) {
            const auto digit = static_cast<std::uint64_t>(c - '0');
            if (c < '0' || c > '9' ||
                value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
                counts = false;
                break;
            }
            value = value * 10 + digit;
        }
        if (counts && (!largest || value > *largest)) largest = value;
    }
    if (!largest) return "1";
    std::string digits = std::to_string(*largest);
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0)
        digits.insert(digits.begin(), '1');
    else
        ++digits[i - 1];
    return digits;
}

std::size_t chars(std::string_view t) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < t.size();) {
        i += step(t, i);
        ++n;
    }
    return n;
}

std::string_view first_chars(std::string_view t, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < n && i < t.size(); ++k) {
        i += step(t, i);
    }
    return t.substr(0, i);
}

}  // namespace tovik_commands::text
