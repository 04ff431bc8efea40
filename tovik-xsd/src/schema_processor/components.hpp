#pragma once

// Store operations of the schema reader: each creates one component, files it
// in the bucket being read and, where its kind needs it, in the pending list of
// the fixup.

#include <cstdint>

#include "tovik_xsd/schema_processor/ctxt.hpp"

namespace tovik_xsd::schema_processor::components {

using ctxt::SchemaParserCtxt;
using namespace schemas_internals;

std::uint32_t add_type(SchemaParserCtxt& ctxt, std::uint32_t kind, Name name, Name ns,
                       std::uint32_t doc, NodeId node, bool top_level);
std::uint32_t add_element(SchemaParserCtxt& ctxt, Name name, Name ns, std::uint32_t doc,
                          NodeId node, bool top_level);
std::uint32_t add_attribute(SchemaParserCtxt& ctxt, Name name, Name ns, std::uint32_t doc,
                            NodeId node, bool top_level);
std::uint32_t add_attribute_group_definition(SchemaParserCtxt& ctxt, Name name, Name ns,
                                             std::uint32_t doc, NodeId node);
std::uint32_t add_model_group_definition(SchemaParserCtxt& ctxt, Name name, Name ns,
                                         std::uint32_t doc, NodeId node);
std::uint32_t add_notation(SchemaParserCtxt& ctxt, Name name, Name ns);
std::uint32_t add_idc(SchemaParserCtxt& ctxt, Name name, Name ns, std::uint32_t kind,
                      std::uint32_t doc, NodeId node);
std::uint32_t add_model_group(SchemaParserCtxt& ctxt, std::uint32_t compositor, std::uint32_t doc,
                              NodeId node);
std::uint32_t add_particle(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, std::int32_t min,
                           std::int32_t max);
std::uint32_t add_wildcard(SchemaParserCtxt& ctxt, std::uint32_t kind, std::uint32_t doc,
                           NodeId node);
std::uint32_t add_attribute_use(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
std::uint32_t add_attribute_use_prohib(SchemaParserCtxt& ctxt);
std::uint32_t new_qname_ref(SchemaParserCtxt& ctxt, std::uint32_t kind_code, Name name, Name ns);
std::uint32_t new_facet(SchemaParserCtxt& ctxt, std::uint32_t kind);

void note_redefine(SchemaParserCtxt& ctxt, SchemaItemRef item, Name ref_name, Name ref_ns);
SchemaSubstGroup* subst_group_add(SchemaParserCtxt& ctxt, std::uint32_t head);
SchemaSubstGroup* subst_group_get(SchemaParserCtxt& ctxt, std::uint32_t head);

}  // namespace tovik_xsd::schema_processor::components
