#pragma once

// Reporters of the schema reader and the fixup: each builds one finished
// message from a description of the component or node concerned and reports
// it at level error (domain 16).

#include <cstdint>
#include <optional>
#include <string_view>

#include "tovik_xsd/schema_processor/ctxt.hpp"

namespace tovik_xsd::schema_processor::perror {

using ctxt::SchemaParserCtxt;
using schemas_internals::SchemaItemRef;
using tovik_xml::tree::NodeId;
using OptText = std::optional<std::string_view>;

inline constexpr SchemaItemRef NO_ITEM{};

void p_custom_err(SchemaParserCtxt& ctxt, std::uint32_t code, SchemaItemRef item, std::uint32_t doc,
                  NodeId node, std::string_view message);
void p_content_err(SchemaParserCtxt& ctxt, std::uint32_t code, SchemaItemRef item,
                   std::uint32_t owner_doc, NodeId owner, std::uint32_t child_doc, NodeId child,
                   OptText message, OptText content);
void p_attr_use_err(SchemaParserCtxt& ctxt, std::uint32_t code, std::uint32_t doc, NodeId node,
                    SchemaItemRef owner, std::uint32_t use, std::string_view message,
                    OptText a1 = std::nullopt, OptText a2 = std::nullopt);
void p_custom_attr_err(SchemaParserCtxt& ctxt, std::uint32_t code, OptText owner_text,
                       SchemaItemRef item, std::uint32_t doc, NodeId attr,
                       std::string_view message);
void p_simple_type_err(SchemaParserCtxt& ctxt, std::uint32_t code, std::uint32_t doc, NodeId node,
                       std::uint32_t type, OptText expected, OptText value, OptText message);
void p_illegal_attr_err(SchemaParserCtxt& ctxt, std::uint32_t code, std::uint32_t doc, NodeId attr);
void p_missing_attr_err(SchemaParserCtxt& ctxt, std::uint32_t code, SchemaItemRef item,
                        std::uint32_t doc, NodeId node, std::string_view attr_name,
                        OptText message);
void p_res_comp_attr_err(SchemaParserCtxt& ctxt, std::uint32_t code, SchemaItemRef item,
                         std::uint32_t doc, NodeId node, std::string_view attr_name,
                         OptText ref_name, OptText ref_ns, std::uint32_t ref_kind,
                         OptText ref_kind_text);
void p_mutual_excl_attr_err(SchemaParserCtxt& ctxt, std::uint32_t code, SchemaItemRef item,
                            std::uint32_t doc, NodeId attr, std::string_view first,
                            std::string_view second);
void p_illegal_facet_atomic_err(SchemaParserCtxt& ctxt, std::uint32_t code, std::uint32_t type,
                                std::uint32_t base, std::uint32_t facet);
void p_illegal_facet_list_union_err(SchemaParserCtxt& ctxt, std::uint32_t code, std::uint32_t type,
                                    std::uint32_t facet);

std::string_view facet_name(std::uint32_t kind);

}  // namespace tovik_xsd::schema_processor::perror
