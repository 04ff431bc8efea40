#pragma once

// Entity records: the five predefined entities, new records, and the rule for
// a faithful redeclaration of a predefined entity. Declaring and looking up
// entities of a document are methods of tree::Document (add_entity,
// get_doc_entity, get_parameter_entity).

#include <cstdint>
#include <optional>
#include <string_view>

#include "tovik_xml/tree.hpp"

namespace tovik_xml::entities {

using tree::Entity;
using tree::EntityId;

// "lt", "gt", "amp", "quot", "apos" in predefined-entity order.
inline constexpr std::string_view PREDEFINED_NAMES[5] = {"lt", "gt", "amp", "quot", "apos"};
inline constexpr char PREDEFINED_CHARS[5] = {'<', '>', '&', '"', '\''};

// 0x80000000 + index of the predefined entity of exactly this name, else 0.
EntityId get_predefined_entity(std::string_view name);

// The predefined entity record i (0..4) with its name interned in `dict`.
Entity make_predefined_entity(dict::Dict& dict, std::uint32_t index);

// A new record: the texts copied, no literal and uri, no size, children or flags.
Entity create_entity(dict::Name name, std::uint32_t kind, std::optional<std::string_view> public_id,
                     std::optional<std::string_view> system_id,
                     std::optional<std::string_view> content);

// Whether declaring a predefined name with this kind and content keeps its meaning.
bool redeclares_predefined_faithfully(std::string_view name, std::uint32_t kind,
                                      std::optional<std::string_view> content);

}  // namespace tovik_xml::entities
