#pragma once

// Small text helpers: UTF-8 character boundaries, Unicode white space, and the
// line ends of a document.

#include <cstddef>
#include <string>
#include <string_view>

namespace tovik_xml_patch::text {

// Whether `offset` lies on a character boundary of the UTF-8 text; the end of
// the text counts as one, offsets past it do not.
bool is_char_boundary(std::string_view s, std::size_t offset);
// The length of the Unicode White_Space character at the start of `s`, or 0.
std::size_t white_space_at(std::string_view s);
// The length of the Unicode White_Space character that ends `s`, or 0.
std::size_t white_space_before_end(std::string_view s);
// `s` without Unicode White_Space at either end.
std::string_view trim(std::string_view s);
// `s` without trailing XML white space (blank, tab, line feed, carriage return).
std::string_view trim_end_xml(std::string_view s);

}  // namespace tovik_xml_patch::text
