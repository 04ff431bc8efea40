#pragma once

// Small text helpers: UTF-8 character boundaries, Unicode white space, and the
// line ends of a document.

#include <cstddef>
#include <string>
#include <string_view>

#include <tovik_common/text.hpp>

namespace tovik_xml_patch::text {

// Whether `offset` lies on a character boundary of the UTF-8 text; the end of
// the text counts as one, offsets past it do not.
bool is_char_boundary(std::string_view s, std::size_t offset);
using tovik_common::text::trim;
using tovik_common::text::white_space_at;
using tovik_common::text::white_space_before_end;
// `s` without trailing XML white space (blank, tab, line feed, carriage return).
std::string_view trim_end_xml(std::string_view s);

}  // namespace tovik_xml_patch::text
