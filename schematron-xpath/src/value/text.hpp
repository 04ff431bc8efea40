#pragma once

// UTF-8 decoding shared by the text helpers of the value model (internal).

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include <schematron_xpath/value.hpp>

namespace schematron_xpath::value::detail {

// Decodes the code point at `pos` and advances `pos`; a malformed sequence
// yields U+FFFD and advances by one byte.
inline char32_t decode_utf8(std::string_view s, std::size_t& pos) {
    unsigned char c = static_cast<unsigned char>(s[pos]);
    if (c < 0x80) {
        ++pos;
        return c;
    }
    std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (len == 0 || pos + len > s.size() || c >= 0xF8) {
        ++pos;
        return 0xFFFD;
    }
    char32_t cp = c & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i) {
        unsigned char cc = static_cast<unsigned char>(s[pos + i]);
        if ((cc & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    pos += len;
    return cp;
}

inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The date of a day number (days from 1970-01-01); the inverse of day_number.
DateParts date_from_day_number(Int128 days);
// Floor division of 128-bit integers.
inline Int128 floor_div(Int128 a, Int128 b) {
    Int128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
// Inclusive bounds of the twelve derived integer types; none for other types.
std::optional<std::pair<Int128, Int128>> integer_bounds(AtomicType t);
// Months to years-and-months index arithmetic and day clamping for date moves.
int month_length(std::int64_t year, int month);

}  // namespace schematron_xpath::value::detail
