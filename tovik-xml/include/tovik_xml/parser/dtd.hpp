// Helpers of the DTD declaration readers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_xml/tree.hpp>

namespace tovik_xml::parser::dtd {

// kind(a, kind(b, c)) from a, b, c; the list must not be empty.
std::unique_ptr<tree::ElementContent> fold_right(
    std::vector<std::unique_ptr<tree::ElementContent>> items, std::uint32_t kind);
// Splits at spaces, drops empty pieces, joins with single spaces (tabs and line ends untouched).
std::string attr_normalize_space(std::string_view text);

}  // namespace tovik_xml::parser::dtd
