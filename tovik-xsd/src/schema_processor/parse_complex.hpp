#pragma once

// Complex type definitions and the restriction reader shared with simple types.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "tovik_xsd/schema_processor/ctxt.hpp"

namespace tovik_xsd::schema_processor::parse_complex {

using ctxt::SchemaParserCtxt;
using schemas_internals::SchemaItemRef;
using tovik_xml::tree::NodeId;

enum class ParentKind { SimpleType, SimpleContent, ComplexContent };
std::uint32_t parse_complex_type(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, bool top);
bool parse_complex_content(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
bool parse_derivation(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, ParentKind kind);
void parse_restriction(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, ParentKind parent);
void parse_extension(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, ParentKind kind);
}  // namespace tovik_xsd::schema_processor::parse_complex
