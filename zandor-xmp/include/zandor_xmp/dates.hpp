#pragma once

// XMP (ISO 8601) dates as instants: signed milliseconds since 1970-01-01
// 00:00:00 UTC, fields not range-checked and carried over as for PDF dates.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zandor_xmp::dates {

std::optional<std::int64_t> parse_iso8601(std::string_view text);

}  // namespace zandor_xmp::dates
