#pragma once

// Lexical validation of built-in atomic values (XML Schema Part 2, section 3):
// whether a text is in the lexical space of a built-in type, and its computed
// value.

#include <cstdint>
#include <optional>
#include <string_view>

#include "tovik_xsd/datatypes.hpp"

namespace tovik_xsd::datatypes::atomic {

using tovik_xml::tree::Document;
using tovik_xml::tree::NodeId;

// None: not valid. Empty list: valid without a computed value. Otherwise one value.
// `doc` and `node` serve namespace lookups and ID/IDREF/ENTITY bookkeeping.
std::optional<ValueList> val_atomic_type(const Schema& schema, std::uint32_t type_id,
                                         std::string_view value, Document* doc, NodeId node,
                                         std::uint32_t no_whitespace_step,
                                         bool normalize_on_the_fly, bool create_string_value);

// Whether `value` is in the lexical space of the built-in type, with the white-space step
// and the same bookkeeping as val_atomic_type, building no value object.
bool check_atomic_type(const Schema& schema, std::uint32_t type_id, std::string_view value,
                       Document* doc, NodeId node);

struct ListResult {
    bool failed = false;
    std::uint32_t count = 0;
};
// Checks each blank-separated item of the value against the item type.
ListResult val_atomic_list_node(const Schema& schema, std::uint32_t item_type_id,
                                std::string_view value, Document* doc, NodeId node);

}  // namespace tovik_xsd::datatypes::atomic
