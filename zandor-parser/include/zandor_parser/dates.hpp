#pragma once

// Dates of the document information dictionary ("D:YYYYMMDDHHmmSSOHH'mm'")
// as instants: signed milliseconds since 1970-01-01 00:00:00 UTC in the
// proleptic Gregorian calendar. Fields are not range-checked; values outside
// a field's range carry into the next larger unit (month 13 is January of the
// next year, day 0 the last day of the month before).

#include <cstdint>
#include <optional>
#include <string_view>

namespace zandor_parser::dates {

// The instant of a PDF date string, or none when the text is not one.
std::optional<std::int64_t> parse_pdf_date(std::string_view text);

// The instant of the given calendar fields (any values, carried over),
// minus the zone offset in minutes; none when it does not fit 64 bits.
std::optional<std::int64_t> instant_from_fields(std::int64_t year, std::int64_t month,
                                                std::int64_t day, std::int64_t hour,
                                                std::int64_t minute, std::int64_t second,
                                                std::int64_t millisecond,
                                                std::int64_t offset_minutes);

}  // namespace zandor_parser::dates
