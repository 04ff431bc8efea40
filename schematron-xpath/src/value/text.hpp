#pragma once

// Helpers shared by the text functions of the value model (internal).

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include <schematron_xpath/value.hpp>
#include <tovik_common/text.hpp>

namespace schematron_xpath::value::detail {

using tovik_common::text::is_ascii_digit;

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
