#pragma once

// Small text helpers of the actions.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include <tovik_common/text.hpp>

namespace tovik_commands::text {

using tovik_common::text::trim;
// The position counted from one of the entry at `at` (counted from zero), as
// text; the last position a size can name does not wrap to 0.
std::string ordinal(std::size_t at);
// The next free numeric line identifier from the identifiers of the lines:
// one more than the largest that reads as a whole number of at most 64 bits
// (trimmed, an optional "+", digits only), "1" when none does.
std::string next_line_identifier(std::span<const std::string_view> identifiers);
// The count of characters (code points) of a UTF-8 text.
std::size_t chars(std::string_view text);
// The first n characters of a UTF-8 text.
std::string_view first_chars(std::string_view text, std::size_t n);

}  // namespace tovik_commands::text
