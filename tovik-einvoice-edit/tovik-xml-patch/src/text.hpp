#pragma once

// Small text helpers: UTF-8 character boundaries, Unicode white space, and the
// line ends of a document.

#include <cstddef>
#include <string>
#include <string_view>

#include <tovik_common/text.hpp>

namespace tovik_xml_patch::text {

using tovik_common::text::is_char_boundary;
using tovik_common::text::trim;
using tovik_common::text::white_space_at;
using tovik_common::text::white_space_before_end;
// `s` without trailing XML white space (blank, tab, line feed, carriage return).
std::string_view trim_end_xml(std::string_view s);

}  // namespace tovik_xml_patch::text
