// Standard texts of the parser, namespace and I/O error codes.
#pragma once

#include <cstdint>
#include <string_view>

namespace tovik_xml::parser::error_messages {

// "Unregistered error message" for a code without a text.
std::string_view err_string(std::uint32_t code);

}  // namespace tovik_xml::parser::error_messages
