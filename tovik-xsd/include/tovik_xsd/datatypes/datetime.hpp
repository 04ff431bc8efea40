#pragma once

// Field parsers of the date, time and duration types.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tovik_xsd/datatypes.hpp"

namespace tovik_xsd::datatypes::datetime {

// The date/time value of the text when it has the lexical form of exactly `type` (4 to 11).
std::optional<DateRecord> parse_date_value(std::string_view text, std::uint32_t type);
std::optional<ValDuration> parse_duration(std::string_view text);

bool is_leap_year(std::int64_t year);
std::uint32_t days_in_month(std::uint32_t month, std::int64_t year);
bool valid_date(const DateRecord& d);
bool valid_time(const DateRecord& d);
bool valid_datetime(const DateRecord& d);

}  // namespace tovik_xsd::datatypes::datetime
