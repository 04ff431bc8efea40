#pragma once

// Model groups, group definitions and references, and wildcards.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "tovik_xsd/schema_processor/ctxt.hpp"

namespace tovik_xsd::schema_processor::parse_group {

using ctxt::SchemaParserCtxt;
using schemas_internals::SchemaItemRef;
using tovik_xml::tree::NodeId;

SchemaItemRef parse_model_group(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                                std::uint32_t compositor, bool particle);
std::uint32_t parse_model_group_definition(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
std::uint32_t parse_model_group_def_ref(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
std::uint32_t parse_any(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
bool parse_wildcard_ns(SchemaParserCtxt& ctxt, std::uint32_t wildcard, std::uint32_t doc,
                       NodeId node);
void p_check_particle_correct_2(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                                std::int32_t min, std::int32_t max);
}  // namespace tovik_xsd::schema_processor::parse_group
