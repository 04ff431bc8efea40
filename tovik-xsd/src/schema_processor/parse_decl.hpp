#pragma once

// Element declarations, annotations and identity constraints.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "tovik_xsd/schema_processor/ctxt.hpp"

namespace tovik_xsd::schema_processor::parse_decl {

using ctxt::SchemaParserCtxt;
using schemas_internals::SchemaItemRef;
using tovik_xml::tree::NodeId;

struct ElementResult {
    std::optional<SchemaItemRef> item;
    bool is_ref = false;
};
ElementResult parse_element(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, bool top);
void parse_annotation(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
// Parses a leading <annotation> child, if any; returns the first child after it (0: none).
NodeId skip_annotation(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
// For content "(annotation?)": parses the annotation and reports any other child.
void only_annotation(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
}  // namespace tovik_xsd::schema_processor::parse_decl
