#pragma once

// Ordering of computed values. Answers: 0 equal, 1 greater, -1 less,
// 2 not equal or indeterminate, 3 cannot be compared.

#include <cstdint>
#include <optional>
#include <string_view>

#include "tovik_xsd/datatypes.hpp"

namespace tovik_xsd::datatypes::compare {

int compare_values(const SchemaVal& x, const SchemaVal& y);
int compare_values_internal(std::uint32_t x_type, const SchemaVal* x,
                            std::optional<std::string_view> x_text, std::uint32_t x_ws,
                            std::uint32_t y_type, const SchemaVal* y,
                            std::optional<std::string_view> y_text, std::uint32_t y_ws);
int compare_dates(const ValDateTime& x, const ValDateTime& y);
int compare_durations(const ValDuration& x, const ValDuration& y);
// A date/time moved to UTC (time zone kept, offset 0).
ValDateTime date_normalize(const ValDateTime& value, std::int64_t extra_offset_seconds);
// Whether values of the built-in type `type` are compared as strings: string, the types derived
// from it, anyURI and anySimpleType.
bool string_family(std::uint32_t type);

// Characters of the text once collapsed.
std::size_t norm_len(std::string_view text);

}  // namespace tovik_xsd::datatypes::compare
