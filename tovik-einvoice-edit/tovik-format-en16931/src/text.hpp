#pragma once

// Small text helpers shared by the modules: Unicode white space, quoting of
// texts in messages, UTF-8 character boundaries.

#include <cstddef>
#include <string>
#include <string_view>

namespace tovik_format_en16931::text {

// The length in bytes of the Unicode White_Space character at the start of
// `s`, or 0 when `s` does not start with one.
std::size_t white_space_at(std::string_view s);
// The length of a White_Space character that ends `s`, or 0.
std::size_t white_space_before_end(std::string_view s);
// `s` without Unicode White_Space at both ends.
std::string_view trim(std::string_view s);
// Whether `offset` lies on a character boundary of the UTF-8 text (the end
// counts as one).
bool is_char_boundary(std::string_view s, std::size_t offset);
// The text in double quotes with backslash escapes for '"', '\\', tab, carriage
// return, line feed, NUL and \u{...} for other control characters.
std::string quoted(std::string_view s);

}  // namespace tovik_format_en16931::text
