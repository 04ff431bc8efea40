// Event handler and resource loader interfaces of the XML parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <tovik_xml/dict.hpp>
#include <tovik_xml/parser_internals.hpp>

namespace tovik_xml::tree {
struct ElementContent;
}
namespace tovik_xml::parser::ctxt {
class ParserCtxt;
}

namespace tovik_xml::parser::sax {

using dict::Name;
using OptText = std::optional<std::string_view>;

// One attribute of a start tag as the handler receives it. `prefix` and `uri` are null when absent.
struct SaxAttribute {
    std::string value;
    Name local_name;
    Name prefix;
    Name uri;
};

// One namespace declaration of a start tag: prefix null for the default namespace.
struct SaxNamespace {
    Name prefix;
    Name uri;
};

// Receives the events of a parse. Every operation gets the parser context first. Names are interned
// in the context's dictionary; other texts are lent for the call.
class SaxHandler {
  public:
    virtual ~SaxHandler() = default;

    virtual void start_document(ctxt::ParserCtxt&) {}
    virtual void end_document(ctxt::ParserCtxt&) {}
    // `nb_defaulted`: how many of the last attributes come from DTD defaults.
    virtual void start_element_ns(ctxt::ParserCtxt&, const Name& /*local*/, const Name& /*prefix*/,
                                  const Name& /*uri*/, std::span<const SaxNamespace> /*namespaces*/,
                                  std::span<const SaxAttribute> /*attributes*/,
                                  std::size_t /*nb_defaulted*/) {}
    virtual void end_element_ns(ctxt::ParserCtxt&, const Name& /*local*/, const Name& /*prefix*/,
                                const Name& /*uri*/) {}
    virtual void characters(ctxt::ParserCtxt&, std::string_view) {}
    virtual void ignorable_whitespace(ctxt::ParserCtxt&, std::string_view) {}
    virtual void cdata_block(ctxt::ParserCtxt&, std::string_view) {}
    virtual void comment(ctxt::ParserCtxt&, std::string_view) {}
    virtual void processing_instruction(ctxt::ParserCtxt&, Name /*target*/, OptText /*data*/) {}
    virtual void reference(ctxt::ParserCtxt&, Name /*name*/) {}
    virtual void internal_subset(ctxt::ParserCtxt&, Name /*name*/, OptText /*public_id*/,
                                 OptText /*system_id*/) {}
    virtual void external_subset(ctxt::ParserCtxt&, Name /*name*/, OptText /*public_id*/,
                                 OptText /*system_id*/) {}
    // `type`: 1 internal general, 2 external parsed, 3 unparsed, 4 internal parameter, 5 external
    // parameter.
    virtual void entity_decl(ctxt::ParserCtxt&, Name /*name*/, std::uint32_t /*type*/,
                             OptText /*public_id*/, OptText /*system_id*/, OptText /*content*/) {}
    virtual void unparsed_entity_decl(ctxt::ParserCtxt&, Name /*name*/, OptText /*public_id*/,
                                      OptText /*system_id*/, Name /*notation*/) {}
    virtual void notation_decl(ctxt::ParserCtxt&, Name /*name*/, OptText /*public_id*/,
                               OptText /*system_id*/) {}
    // `content_type`: 1 EMPTY, 2 ANY, 3 mixed, 4 element content. The content model is borrowed
    // (may be null).
    virtual void element_decl(ctxt::ParserCtxt&, Name /*name*/, std::uint32_t /*content_type*/,
                              const tree::ElementContent* /*content*/) {}
    // `attribute_name` is the qualified name as written; `type` 1..10, `default_kind` 1 none, 2
    // #REQUIRED, 3 #IMPLIED, 4 #FIXED; `enumeration` lists the names of an enumeration or NOTATION
    // type.
    virtual void attribute_decl(ctxt::ParserCtxt&, Name /*element_name*/, Name /*attribute_name*/,
                                std::uint32_t /*type*/, std::uint32_t /*default_kind*/,
                                OptText /*default_value*/, std::span<const Name> /*enumeration*/) {}
    // Entity identifiers: 0 none, bit 31 set for the predefined ones, otherwise the 1-based
    // declared position.
    virtual std::uint32_t get_entity(ctxt::ParserCtxt&, Name /*name*/) { return 0; }
    virtual std::uint32_t get_parameter_entity(ctxt::ParserCtxt&, Name /*name*/) { return 0; }
    virtual bool is_standalone(ctxt::ParserCtxt&) { return false; }
    virtual bool has_internal_subset(ctxt::ParserCtxt&) { return false; }
    virtual bool has_external_subset(ctxt::ParserCtxt&) { return false; }
};

// Request kinds of `ResourceLoader::load`.
inline constexpr std::uint8_t LOAD_DOCUMENT = 1;
inline constexpr std::uint8_t LOAD_EXTERNAL_DTD = 2;
inline constexpr std::uint8_t LOAD_GENERAL_ENTITY = 3;
inline constexpr std::uint8_t LOAD_PARAMETER_ENTITY = 4;

// Fetches external resources. Returns a ready input or an I/O error code (1500 unknown, 1501
// refused, 1524 not found, 1543 network refused).
class ResourceLoader {
  public:
    virtual ~ResourceLoader() = default;
    virtual std::expected<parser_internals::ParserInput, std::uint32_t> load(ctxt::ParserCtxt&,
                                                                             std::string_view url,
                                                                             OptText public_id,
                                                                             std::uint8_t kind) = 0;
};

}  // namespace tovik_xml::parser::sax
