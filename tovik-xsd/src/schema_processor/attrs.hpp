#pragma once

// Attribute values of schema documents: occurrence bounds, booleans, IDs,
// qualified names, block and final lists, values of the built-in types the
// reader needs, and whether a reference may point into a namespace.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "tovik_xsd/schema_processor/ctxt.hpp"

namespace tovik_xsd::schema_processor::attrs {

using ctxt::SchemaParserCtxt;
using schemas_internals::Name;
using tovik_xml::tree::NodeId;

// The first attribute without namespace of that local name, 0 when none.
NodeId find_attr(const tovik_xml::tree::Document& doc, NodeId element, std::string_view name);

std::int32_t get_min_occurs(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                            std::int32_t min, std::int32_t max, std::int32_t def,
                            std::string_view expected);
std::int32_t get_max_occurs(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                            std::int32_t min, std::int32_t max, std::int32_t def,
                            std::string_view expected);
bool get_boolean_prop(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, std::string_view name,
                      bool def);
bool p_get_bool_node_value(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId attr);

// true: an error was reported.
bool p_val_attr_id(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, std::string_view name);
bool p_val_attr_node_id(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId attr);

struct ValResult {
    bool invalid = false;
    Name value;  // none when the attribute is absent
};
ValResult p_val_attr(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, std::string_view name,
                     std::uint32_t type);
ValResult p_val_attr_node(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId attr,
                          std::uint32_t type);
bool p_val_attr_node_value(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId attr,
                           std::string_view value, std::uint32_t type);

struct QNameResult {
    enum class Kind { Absent, Valid, Invalid } kind = Kind::Absent;
    Name ns;
    Name local;  // for Invalid: the text the callers may fall back on
};
QNameResult p_val_attr_qname(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                             std::string_view name);
QNameResult p_val_attr_node_qname(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId attr);
QNameResult p_val_attr_node_qname_value(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId attr,
                                        std::string_view value);

// Flags given as 0 are not allowed words. 0 valid, 1 invalid.
int p_val_attr_block_final(std::string_view value, std::uint32_t& flags, std::uint32_t all,
                           std::uint32_t extension, std::uint32_t restriction,
                           std::uint32_t substitution, std::uint32_t list, std::uint32_t union_);

// true when it reported that the namespace is not imported (3004).
bool check_reference(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, NodeId attr,
                     const Name& ns);

}  // namespace tovik_xsd::schema_processor::attrs
