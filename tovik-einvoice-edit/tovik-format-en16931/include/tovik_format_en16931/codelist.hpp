#pragma once

// Code lists of coded business terms, compiled in as one line-oriented text
// and parsed once on first use. Lookups compare texts byte for byte.

#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tovik_format_en16931::codelist {

using Entry = std::pair<std::string_view, std::string_view>;  // (code, name)

// The name of the list the term is coded against.
std::optional<std::string_view> list(std::string_view term_id);
// The entries of the term's list, in text order.
std::optional<std::span<const Entry>> codes(std::string_view term_id);
// The name of a code in the term's list.
std::optional<std::string_view> name(std::string_view term_id, std::string_view code);

// The entries of a list by its name ("UNCL5305").
std::optional<std::span<const Entry>> list_entries(std::string_view list_name);
// The names of all lists in text order.
std::vector<std::string_view> list_names();

// Parses a code-list text into (list name, entries) in text order; entries of
// a list named twice are joined. Exposed for tests of the format.
std::vector<std::pair<std::string_view, std::vector<Entry>>> parse_text(std::string_view text);

}  // namespace tovik_format_en16931::codelist
