// XML name rules: character classes of names and checks on names held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace tovik_xml::parser {

// NameStartChar / NameChar of XML 1.0 fifth edition, or with `old_rules` the fourth-edition
// classes.
bool is_name_start_char_val(std::uint32_t c, bool old_rules);
bool is_name_char(std::uint32_t c, bool old_rules);

}  // namespace tovik_xml::parser

namespace tovik_xml::parser::names {

inline constexpr unsigned SCAN_NCNAME = 1;
inline constexpr unsigned SCAN_NMTOKEN = 2;
inline constexpr unsigned SCAN_OLD_RULES = 4;

struct ScanResult {
    bool complete;       // false: the maximum length was reached
    std::size_t length;  // 0: no name starts the text
};
ScanResult scan_name(std::string_view text, std::size_t max_length, unsigned flags);

bool validate_name(std::string_view text, bool blanks_allowed);
bool validate_qname(std::string_view text, bool blanks_allowed);
bool validate_ncname(std::string_view text, bool blanks_allowed);
bool validate_nmtoken(std::string_view text, bool blanks_allowed);

// (prefix, local) split at the first colon; none without a colon, or when it is first or last.
std::optional<std::pair<std::string_view, std::string_view>> split_qname3(std::string_view name);

}  // namespace tovik_xml::parser::names
