#pragma once

// Display names of business terms and groups by id.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <tovik_format_en16931/term_meta.hpp>

namespace tovik_format_en16931::label {

// The English name of the term or group with that id; nothing for an id the
// table does not hold (the root's empty id included).
std::optional<std::string_view> name(std::string_view id);

using NameMap = std::unordered_map<std::string_view, std::string_view>;

// Walks `group` and enters id and name pairs into `map`; the first name
// entered for an id stays. The root's empty id is not entered.
void collect(const term_meta::GroupMeta& group,
             const std::function<std::string_view(const term_meta::GroupMeta&)>& group_name,
             const std::function<std::string_view(const term_meta::TermMeta&)>& term_name,
             NameMap& map);

}  // namespace tovik_format_en16931::label
