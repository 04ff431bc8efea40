#pragma once

// Calendar dates as the syntaxes write them: "YYYY-MM-DD" (UBL) and
// "YYYYMMDD" (CII). No calendar rules: the triple may hold month 13 or day 45.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovik_format_en16931::date {

struct Date {
    std::int32_t year = 0;
    std::uint32_t month = 0;
    std::uint32_t day = 0;
    bool operator==(const Date&) const = default;
};

enum class DateStyle : std::uint8_t {
    Hyphenated = 0,  // "YYYY-MM-DD"
    Compact = 1,     // "YYYYMMDD"
};

// A date in either form, white space around it ignored; nothing otherwise.
std::optional<Date> parse(std::string_view text);

// The date in the style's form; the year padded to four characters (a minus
// sign counts among them), month and day to two digits.
std::string write(DateStyle style, const Date& date);

}  // namespace tovik_format_en16931::date
