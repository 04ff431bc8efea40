#pragma once

// Validation of an instance while it is parsed: the parser's events drive the same steps as the
// walk over a finished tree, in the same order, so reports are the same. The tree builder still
// makes each element and its attributes (the validator reads names, namespaces, IDs and error
// locations from them), but text makes no nodes and an element's nodes are dropped when it ends,
// so the document holds only the open elements. A document with a DTD is built whole and walked
// afterwards.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tovik_xml/parser/sax.hpp>
#include <tovik_xml/sax2.hpp>

#include "schema_processor/validate.hpp"

namespace tovik_xsd::schema_processor::validate_events {

using tovik_xml::parser::ctxt::ParserCtxt;
using tovik_xml::parser::sax::OptText;
using tovik_xml::parser::sax::SaxAttribute;
using tovik_xml::parser::sax::SaxNamespace;

class EventValidator final : public tovik_xml::parser::sax::SaxHandler {
  public:
    explicit EventValidator(SchemaValidCtxt& validation) : v_(validation) {}
    // Builds the whole tree and walks it in `finish`, as for a document with a DTD.
    struct WalkTree {};
    EventValidator(SchemaValidCtxt& validation, WalkTree) : v_(validation), mode_(Mode::Tree) {}

    // The verdict (validate_doc::RUN_*) once the parser has returned the document.
    int finish(std::unique_ptr<tovik_xml::tree::Document> doc);
    // Whether the events were validated as they came (false: the tree is walked in `finish`).
    bool streamed() const { return mode_ == Mode::Events; }

    void start_document(ParserCtxt& c) override { tree_.start_document(c); }
    void end_document(ParserCtxt& c) override { tree_.end_document(c); }
    void start_element_ns(ParserCtxt& c, const Name& local, const Name& prefix, const Name& uri,
                          std::span<const SaxNamespace> namespaces,
                          std::span<const SaxAttribute> attributes,
                          std::size_t nb_defaulted) override;
    void end_element_ns(ParserCtxt& c, const Name& local, const Name& prefix,
                        const Name& uri) override;
    void characters(ParserCtxt& c, std::string_view text) override;
    void ignorable_whitespace(ParserCtxt& c, std::string_view text) override {
        tree_.ignorable_whitespace(c, text);
    }
    void cdata_block(ParserCtxt& c, std::string_view text) override;
    void comment(ParserCtxt& c, std::string_view text) override;
    void processing_instruction(ParserCtxt& c, Name target, OptText data) override;
    void reference(ParserCtxt& c, Name name) override;

    // The DTD is the tree builder's.
    void internal_subset(ParserCtxt& c, Name name, OptText public_id, OptText system_id) override {
        tree_.internal_subset(c, std::move(name), public_id, system_id);
    }
    void external_subset(ParserCtxt& c, Name name, OptText public_id, OptText system_id) override {
        tree_.external_subset(c, std::move(name), public_id, system_id);
    }
    void entity_decl(ParserCtxt& c, Name name, std::uint32_t type, OptText public_id,
                     OptText system_id, OptText content) override {
        tree_.entity_decl(c, std::move(name), type, public_id, system_id, content);
    }
    void unparsed_entity_decl(ParserCtxt& c, Name name, OptText public_id, OptText system_id,
                              Name notation) override {
        tree_.unparsed_entity_decl(c, std::move(name), public_id, system_id, std::move(notation));
    }
    void notation_decl(ParserCtxt& c, Name name, OptText public_id, OptText system_id) override {
        tree_.notation_decl(c, std::move(name), public_id, system_id);
    }
    void element_decl(ParserCtxt& c, Name name, std::uint32_t content_type,
                      const tovik_xml::tree::ElementContent* content) override {
        tree_.element_decl(c, std::move(name), content_type, content);
    }
    void attribute_decl(ParserCtxt& c, Name element_name, Name attribute_name, std::uint32_t type,
                        std::uint32_t default_kind, OptText default_value,
                        std::span<const Name> enumeration) override {
        tree_.attribute_decl(c, std::move(element_name), std::move(attribute_name), type,
                             default_kind, default_value, enumeration);
    }
    std::uint32_t get_entity(ParserCtxt& c, Name name) override {
        return tree_.get_entity(c, std::move(name));
    }
    std::uint32_t get_parameter_entity(ParserCtxt& c, Name name) override {
        return tree_.get_parameter_entity(c, std::move(name));
    }
    bool is_standalone(ParserCtxt& c) override { return tree_.is_standalone(c); }
    bool has_internal_subset(ParserCtxt& c) override { return tree_.has_internal_subset(c); }
    bool has_external_subset(ParserCtxt& c) override { return tree_.has_external_subset(c); }

  private:
    enum class Mode : std::uint8_t { Undecided, Events, Tree };
    // What became of an open element.
    enum class State : std::uint8_t {
        Entered,  // validated, its content is validated until its end tag
        Passed    // validated and left at its start tag, skipped, or after the validation ended
    };
    struct Open {
        tovik_xml::tree::NodeId node = 0;  // 0 when the builder made none
        std::size_t nodes_before = 0;      // the document's node and namespace counts before it
        std::size_t namespaces_before = 0;
        State state = State::Passed;
    };

    // Whether a node met now in the current element is validated.
    bool validating_content() const;
    // Hands the character data collected since the last other event to the validator, as the
    // one text node the builder would have made of it.
    void end_text();
    // Hands `text_` to the validator as a node of this kind.
    void push_text(std::uint32_t kind);
    // Takes the ended element's nodes out of the document.
    void drop(ParserCtxt& c, const Open& open);

    SchemaValidCtxt& v_;
    tovik_xml::sax2::Sax2Handler tree_;
    Mode mode_ = Mode::Undecided;
    std::vector<Open> open_;
    std::string text_;
    // Per open element, the text the validator may hold a view of until the element ends.
    std::vector<std::string> kept_;
    std::size_t text_size_ = 0;  // the run's length, also where its bytes are not kept
    bool in_text_ = false;
    // Whether the run is validated (nothing that decides it changes until the run ends).
    bool text_validated_ = false;
    // The run is in element-only content: only whether it is all whitespace is kept.
    bool only_blanks_ = false;
    bool blank_ = true;
    bool ended_ = false;  // the document element was left, or the validation failed
    bool failed_ = false;
};

}  // namespace tovik_xsd::schema_processor::validate_events
