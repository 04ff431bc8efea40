#pragma once

// Reading date arguments: "YYYY-MM-DD" or "YYYYMMDD", checked against the
// calendar.

#include <expected>
#include <string_view>

#include <tovik_commands.hpp>
#include <tovik_format_en16931/date.hpp>

namespace tovik_commands::date {

std::expected<tovik_format_en16931::date::Date, CommandError> parse(std::string_view name,
                                                                    std::string_view text);

}  // namespace tovik_commands::date
