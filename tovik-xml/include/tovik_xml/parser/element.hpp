// Checks made while the attributes of a start tag are read.
#pragma once

#include <string_view>

namespace tovik_xml::parser::element {

// Whether an xml:lang value is an acceptable language tag (checked in pedantic mode).
bool check_language_id(std::string_view value);

}  // namespace tovik_xml::parser::element
