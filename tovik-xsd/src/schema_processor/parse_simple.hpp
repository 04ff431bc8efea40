#pragma once

// Simple type definitions and facets.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "tovik_xsd/schema_processor/ctxt.hpp"

namespace tovik_xsd::schema_processor::parse_simple {

using ctxt::SchemaParserCtxt;
using schemas_internals::SchemaItemRef;
using tovik_xml::tree::NodeId;

std::uint32_t parse_simple_type(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, bool top);
void parse_list(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
void parse_union(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
std::uint32_t parse_facet(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
bool is_facet_name(std::string_view name);
}  // namespace tovik_xsd::schema_processor::parse_simple
