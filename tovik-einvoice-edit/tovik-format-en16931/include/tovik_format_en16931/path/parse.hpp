#pragma once

// Parsing binding paths, with a process-wide cache keyed by binding and text.
// Errors are message texts; the parser never stops the program for bad input.

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_format_en16931/path.hpp>

namespace tovik_format_en16931::path::parse {

using Parsed = std::expected<std::shared_ptr<const PathSet>, std::string>;

// The parsed path, from the cache after the first time (errors are cached too).
Parsed parse(std::string_view path_text, const binding::SyntaxBinding& binding);

// Slices of `text` between the separators that stand outside brackets and
// single-quoted text; at least one.
std::vector<std::string_view> split_top_level(std::string_view text, char separator);

// "prefix:local" resolved through the binding's namespace table.
std::expected<QName, std::string> parse_qname(std::string_view name,
                                              const binding::SyntaxBinding& binding);

// How many paths that are not texts of the binding tables the cache keeps per
// binding before it starts afresh; the tables' own texts are kept for good.
inline constexpr std::size_t CACHE_OTHER_LIMIT = 4096;

}  // namespace tovik_format_en16931::path::parse
