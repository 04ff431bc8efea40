#pragma once

// The readers of schema components. They call each other following the
// nesting of the schema document; every one takes the reader context and a
// schema-document node as (document id, node id), creates components through
// the store, reports through the reporters and goes on after an error.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "tovik_xsd/xmlschemas/ctxt.hpp"

namespace tovik_xsd::xmlschemas {

using ctxt::SchemaParserCtxt;
using schemas_internals::SchemaItemRef;

// Enters one level of component nesting; false (after a report at the node) past the limit.
bool enter_nesting(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
void leave_nesting(SchemaParserCtxt& ctxt);

// Children of an element in document order.
inline NodeId first_child(const Document& doc, NodeId node) { return doc.node(node).first_child; }
inline NodeId next_sibling(const Document& doc, NodeId node) { return doc.node(node).next; }

}  // namespace tovik_xsd::xmlschemas

namespace tovik_xsd::xmlschemas::parse_decl {
struct ElementResult {
    std::optional<SchemaItemRef> item;
    bool is_ref = false;
};
ElementResult parse_element(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, bool top);
void parse_annotation(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
}  // namespace tovik_xsd::xmlschemas::parse_decl

namespace tovik_xsd::xmlschemas::parse_attr {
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
}  // namespace tovik_xsd::xmlschemas::parse_attr

namespace tovik_xsd::xmlschemas::parse_simple {
std::uint32_t parse_simple_type(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, bool top);
void parse_list(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
void parse_union(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
std::uint32_t parse_facet(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
bool is_facet_name(std::string_view name);
}  // namespace tovik_xsd::xmlschemas::parse_simple

namespace tovik_xsd::xmlschemas::parse_complex {
enum class ParentKind { SimpleType, SimpleContent, ComplexContent };
std::uint32_t parse_complex_type(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, bool top);
bool parse_complex_content(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
bool parse_derivation(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, ParentKind kind);
void parse_restriction(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, ParentKind parent);
void parse_extension(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, ParentKind kind);
}  // namespace tovik_xsd::xmlschemas::parse_complex

namespace tovik_xsd::xmlschemas::parse_group {
SchemaItemRef parse_model_group(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                                std::uint32_t compositor, bool particle);
std::uint32_t parse_model_group_definition(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
std::uint32_t parse_model_group_def_ref(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
std::uint32_t parse_any(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
bool parse_wildcard_ns(SchemaParserCtxt& ctxt, std::uint32_t wildcard, std::uint32_t doc,
                       NodeId node);
void p_check_particle_correct_2(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                                std::int32_t min, std::int32_t max);
}  // namespace tovik_xsd::xmlschemas::parse_group
