#pragma once

// The state of one schema construction: the schema being built, the
// bookkeeping of the construction, the document being read, the error
// collector and the counters that decide whether reading goes on.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <tovik_xml/error.hpp>
#include <tovik_xml/parser/sax.hpp>

#include "tovik_xsd/schema_processor/error.hpp"
#include "tovik_xsd/schemas_internals.hpp"

namespace tovik_xsd::schema_processor::parse_doc {
class ReadAhead;
}

namespace tovik_xml::parser::ctxt {
class ParserCtxt;
}

namespace tovik_xsd::schema_processor::ctxt {

using namespace schemas_internals;
using tovik_xml::error::ErrorCollector;
using tovik_xml::parser::sax::ResourceLoader;

// Codes of the schema reader used beyond its own readers.
inline constexpr std::uint32_t ERR_INTERNAL = 3069;

// Components nested deeper than this (and include chains longer than this) are not read.
inline constexpr std::uint32_t MAX_NESTING = 256;

struct SchemaConstructionCtxt {
    std::vector<SchemaItemRef> pending;
    std::vector<SchemaRedef> redefs;
    std::unordered_map<QNameKey, SchemaSubstGroup, QNameKeyHash> subst_groups;
    std::uint32_t main_bucket = 0;
    std::uint32_t bucket = 0;  // the bucket whose document is being read
};

class SchemaParserCtxt : public error::AbstractCtxt {
  public:
    // A context over a fresh schema holding the built-in types.
    static std::unique_ptr<SchemaParserCtxt> with_dict(std::optional<std::string_view> name,
                                                       DictRef dict);
    ~SchemaParserCtxt() override;

    ErrorCollector errors;
    SchemaConstructionCtxt constructor;
    std::unique_ptr<Schema> schema_ptr;
    std::optional<std::string> schema_bytes;
    std::uint32_t doc_id = 0;
    DictRef dict;
    Name url;
    Name target_ns;
    // Every schema document is fetched through it; without one every location is refused.
    std::shared_ptr<ResourceLoader> resource_loader;
    std::int32_t err = 0;
    std::uint32_t nberrors = 0;
    std::uint32_t ctxt_type = 0;
    std::uint32_t redefined = 0;
    std::uint32_t redef = 0;  // current redefinition, 1-based, 0 none
    std::uint32_t redef_counter = 0;
    bool is_s4s = false;
    bool is_redefine = false;
    bool stop = false;
    std::uint32_t depth = 0;  // current nesting of components and documents
    // Attribute use prohibitions collected by the expansion of a restricting type's attributes.
    std::vector<std::uint32_t> prohibs;
    // The parser of schema documents, made on first use and reset for each document.
    std::unique_ptr<tovik_xml::parser::ctxt::ParserCtxt> parser;
    // Threads in all that parse schema documents (1: the reader alone). With more, the
    // in-memory files that documents name are parsed ahead on helpers (see ReadAhead); the
    // reader serves them under these names (the first of a name), as its loader does.
    unsigned read_threads = 1;
    std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> memory_files;
    // The documents read ahead while the schema set is read; none otherwise.
    parse_doc::ReadAhead* read_ahead = nullptr;
    // Namespace bindings met while reading qualified names: every element below the nearest
    // one that declares namespaces binds a prefix alike.
    struct PrefixBinding {
        std::uint32_t doc = 0;  // 0: an empty entry
        tovik_xml::tree::NodeId scope = 0;
        bool has_prefix = false;
        std::string prefix;
        Name uri;  // none where the prefix is not bound to a namespace name
    };
    std::array<PrefixBinding, 16> prefix_bindings;

    // AbstractCtxt
    void err4line(std::uint32_t level, std::uint32_t code, NodeRef node, std::int32_t line,
                  std::string message, error::StrArgs args) override;
    Schema& schema() override { return *schema_ptr; }
    std::uint32_t ctxt_kind() const override { return 0; }
    const tovik_xml::tree::Document* err_doc(NodeRef node) override;

    Document& doc(std::uint32_t id) { return schema_ptr->doc(id); }

  private:
    SchemaParserCtxt() = default;
};

// Builds one error record (domain 16) and appends it to the collector.
void p_err_full(SchemaParserCtxt& ctxt, NodeRef node, std::uint32_t code, std::uint32_t level,
                std::optional<std::string_view> file, std::int32_t line, std::int32_t int2,
                std::string message, error::StrArgs args = {});
void p_err(SchemaParserCtxt& ctxt, NodeRef node, std::uint32_t code, std::string message,
           error::OptText a1 = std::nullopt, error::OptText a2 = std::nullopt);
void p_err2(SchemaParserCtxt& ctxt, NodeRef owner, NodeRef child, std::uint32_t code,
            std::string message, error::OptText a1 = std::nullopt,
            error::OptText a2 = std::nullopt);

}  // namespace tovik_xsd::schema_processor::ctxt

namespace tovik_xsd::schema_processor {

using schemas_internals::NodeRef;
using tovik_xml::tree::Document;
using tovik_xml::tree::NodeId;

// The node is an element-like node of that local name in the XML Schema namespace.
bool is_schema(const Document& doc, NodeId node, std::string_view name);
std::optional<NodeRef> schema_child(ctxt::SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                                    std::string_view name);
// Reports (3035) every attribute in the XML Schema namespace and every attribute without
// namespace not among `allowed`.
void illegal_attrs(ctxt::SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                   std::initializer_list<std::string_view> allowed);
schemas_internals::Name get_prop(tovik_xml::dict::Dict& dict, const Document& doc, NodeId node,
                                 std::string_view name);
NodeId get_prop_node_ns(const Document& doc, NodeId node, std::string_view ns,
                        std::string_view local);
bool is_blank(std::string_view text);
bool is_blank_node(const Document& doc, NodeId node);

}  // namespace tovik_xsd::schema_processor
