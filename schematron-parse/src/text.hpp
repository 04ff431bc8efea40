#pragma once

// Small text helpers of the schema reader and resolution.

#include <string>
#include <string_view>
#include <vector>

namespace schematron_parse::text {

// The Unicode White_Space property.
bool is_space(char32_t c);
// Unicode Alphabetic or Numeric.
bool is_alnum(char32_t c);
// Split at runs of Unicode white space, empty parts dropped.
std::vector<std::string> split_ws(std::string_view s);
// Whether every character is Unicode white space (true for the empty text).
bool all_space(std::string_view s);

}  // namespace schematron_parse::text
