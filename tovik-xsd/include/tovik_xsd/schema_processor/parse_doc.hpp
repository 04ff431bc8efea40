#pragma once

// Loading and reading schema documents: buckets, includes, imports and
// redefinitions, and the reading of one document.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tovik_xsd/schema_processor/ctxt.hpp"

namespace tovik_xsd::schema_processor::parse_doc {

using ctxt::SchemaParserCtxt;
using schemas_internals::Name;
using schemas_internals::NodeRef;
using schemas_internals::SchemaBucket;
using schemas_internals::SchemaSchemaRelation;

// (tag, value): tag 2 ok (value: a bucket id where one is returned), 1 error (value: the last
// error code), 0 internal failure that stops the construction.
struct ParseResult {
    std::uint8_t tag = 2;
    std::int64_t value = 0;
    static ParseResult ok(std::int64_t v = 0) { return {2, v}; }
    static ParseResult error(std::int64_t code) { return {1, code}; }
    static ParseResult failure() { return {0, 0}; }
    bool is_ok() const { return tag == 2; }
    bool is_failure() const { return tag == 0; }
};

// Location of a document given as bytes or without URL.
inline constexpr std::string_view IN_MEMORY_BUFFER = "in_memory_buffer";

ParseResult add_schema_doc(SchemaParserCtxt& ctxt, std::uint32_t kind, Name location,
                           std::uint32_t doc_id, std::optional<std::string> bytes, NodeRef invoking,
                           Name source_target_ns, Name import_ns);
std::uint32_t bucket_create(SchemaParserCtxt& ctxt, std::uint32_t kind, Name target_ns);
std::uint32_t get_schema_bucket_by_tns(SchemaParserCtxt& ctxt, const Name& ns, bool imported);
std::uint32_t get_chameleon_schema_bucket(SchemaParserCtxt& ctxt, const Name& location,
                                          const Name& ns);
Name build_absolute_uri(tovik_xml::dict::Dict& dict, std::optional<std::string_view> location,
                        const Document* doc, NodeId node, std::optional<std::string_view> base);
ParseResult parse_new_doc(SchemaParserCtxt& ctxt, std::uint32_t bucket);
ParseResult parse_new_doc_with_context(SchemaParserCtxt& ctxt, std::uint32_t bucket);
ParseResult parse_include_or_redefine(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                                      std::uint32_t kind);
ParseResult parse_import(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node);
void cleanup_doc(Document& doc, NodeId root);
// The relation of a bucket by its position; none for bucket 0.
SchemaSchemaRelation* relation_mut(std::vector<SchemaBucket>& buckets, std::uint32_t bucket,
                                   std::size_t index);
// The value of an anyURI attribute (none when absent), or an error after 3037.
std::optional<Name> uri_attr(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                             std::string_view name, std::uint32_t type);
ParseResult parse_schema_element(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId root);
ParseResult parse_schema_top_level(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId first);

// Reads a main schema document and everything it includes, imports and redefines: the first
// steps of a schema construction. Gives the main bucket's result.
ParseResult read_schema_set(SchemaParserCtxt& ctxt, std::string_view location);

}  // namespace tovik_xsd::schema_processor::parse_doc
