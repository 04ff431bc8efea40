#pragma once

// The tree builder: the event handler that turns parser events into the arena
// document of the parser context. It keeps no state of its own; everything
// lives in the context (document slot, node stack, flags).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "tovik_xml/dict.hpp"
#include "tovik_xml/parser/sax.hpp"
#include "tovik_xml/tree.hpp"

namespace tovik_xml::sax2 {

using dict::Name;
using parser::ctxt::ParserCtxt;
using parser::sax::OptText;
using parser::sax::SaxAttribute;
using parser::sax::SaxNamespace;

// Longest system identifier, base or resolved URI the builder accepts.
inline constexpr std::size_t MAX_URI_LENGTH = 2000;

class Sax2Handler final : public parser::sax::SaxHandler {
  public:
    void start_document(ParserCtxt& ctxt) override;
    void end_document(ParserCtxt& ctxt) override;
    void start_element_ns(ParserCtxt& ctxt, const Name& local, const Name& prefix, const Name& uri,
                          std::span<const SaxNamespace> namespaces,
                          std::span<const SaxAttribute> attributes,
                          std::size_t nb_defaulted) override;
    void end_element_ns(ParserCtxt& ctxt, const Name& local, const Name& prefix,
                        const Name& uri) override;
    void characters(ParserCtxt& ctxt, std::string_view text) override;
    void ignorable_whitespace(ParserCtxt& ctxt, std::string_view text) override;
    void cdata_block(ParserCtxt& ctxt, std::string_view text) override;
    void comment(ParserCtxt& ctxt, std::string_view text) override;
    void processing_instruction(ParserCtxt& ctxt, Name target, OptText data) override;
    void reference(ParserCtxt& ctxt, Name name) override;
    void internal_subset(ParserCtxt& ctxt, Name name, OptText public_id,
                         OptText system_id) override;
    void external_subset(ParserCtxt& ctxt, Name name, OptText public_id,
                         OptText system_id) override;
    void entity_decl(ParserCtxt& ctxt, Name name, std::uint32_t type, OptText public_id,
                     OptText system_id, OptText content) override;
    void unparsed_entity_decl(ParserCtxt& ctxt, Name name, OptText public_id, OptText system_id,
                              Name notation) override;
    void notation_decl(ParserCtxt& ctxt, Name name, OptText public_id, OptText system_id) override;
    void element_decl(ParserCtxt& ctxt, Name name, std::uint32_t content_type,
                      const tree::ElementContent* content) override;
    void attribute_decl(ParserCtxt& ctxt, Name element_name, Name attribute_name,
                        std::uint32_t type, std::uint32_t default_kind, OptText default_value,
                        std::span<const Name> enumeration) override;
    std::uint32_t get_entity(ParserCtxt& ctxt, Name name) override;
    std::uint32_t get_parameter_entity(ParserCtxt& ctxt, Name name) override;
    bool is_standalone(ParserCtxt& ctxt) override;
    bool has_internal_subset(ParserCtxt& ctxt) override;
    bool has_external_subset(ParserCtxt& ctxt) override;
};

// The longest text node the builder makes: a run of character data that would grow past it stops
// the parse (`resource_limit` with TEXT_TOO_LONG).
inline constexpr std::size_t TEXT_LIMIT = 10'000'000;
inline constexpr std::size_t TEXT_LIMIT_HUGE = 1'000'000'000;  // with LARGE_LIMITS
inline constexpr std::string_view TEXT_TOO_LONG = "Text node too long";
std::size_t text_limit(const ParserCtxt& ctxt);
// Fatal error 114 with a detail, which stops the parser.
void resource_limit(ParserCtxt& ctxt, std::string_view detail);

// Links a node as the last child of the current element (or of the document
// node); does nothing inside a DTD subset.
void append_child(ParserCtxt& ctxt, tree::NodeId node);

// Makes one attribute of the current element (not yet in its chain); 0 when
// there is no current element or document.
tree::NodeId attribute_ns(ParserCtxt& ctxt, Name local, Name prefix, std::string_view value);

}  // namespace tovik_xml::sax2
