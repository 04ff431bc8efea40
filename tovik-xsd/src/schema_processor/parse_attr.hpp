#pragma once

// Attribute declarations, attribute groups, attribute wildcards and notations.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "tovik_xsd/schema_processor/ctxt.hpp"

namespace tovik_xsd::schema_processor::parse_attr {

using ctxt::SchemaParserCtxt;
using schemas_internals::SchemaItemRef;
using tovik_xml::tree::NodeId;

std::uint32_t parse_global_attribute(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
SchemaItemRef parse_local_attribute(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                                    const std::vector<SchemaItemRef>& uses,
                                    std::uint32_t parent_kind);
std::pair<NodeId, bool> parse_local_attributes(SchemaParserCtxt& ctxt, std::uint32_t doc,
                                               NodeId child, std::vector<SchemaItemRef>& uses,
                                               std::uint32_t parent_kind);
std::uint32_t parse_attribute_group_definition(SchemaParserCtxt& ctxt, std::uint32_t doc,
                                               NodeId node);
std::uint32_t parse_attribute_group_ref(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
std::uint32_t parse_any_attribute(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
std::uint32_t parse_notation(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
}  // namespace tovik_xsd::schema_processor::parse_attr
