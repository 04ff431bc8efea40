#pragma once

// Small text helpers: UTF-8 character boundaries, Unicode and XML white space,
// and the line ends of a document.

#include <cstddef>
#include <string>
#include <string_view>

#include <tovik_common/text.hpp>

namespace tovik_xml_patch::text {

using tovik_common::text::is_char_boundary;
using tovik_common::text::trim;
using tovik_common::text::trim_xml;
using tovik_common::text::trim_xml_end;
using tovik_common::text::white_space_at;
using tovik_common::text::white_space_before_end;

}  // namespace tovik_xml_patch::text
