#include "schema_processor/validate_events.hpp"

#include <cstring>

#include <tovik_xml/parser/ctxt.hpp>

namespace tovik_xsd::schema_processor::validate_events {

namespace tree = tovik_xml::tree;
using validate_doc::Step;

namespace {

// Whether the text is whitespace only (S of XML 1.0), eight spaces of indentation at a time.
bool all_blank(std::string_view text) {
    constexpr std::uint64_t SPACES = 0x2020202020202020u;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.size() - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            if (word == SPACES) {
                i += 8;
                continue;
            }
        }
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
        ++i;
    }
    return true;
}

}  // namespace

bool EventValidator::validating_content() const {
    return !ended_ && !open_.empty() && open_.back().state == State::Entered &&
           !validate_doc::skipping(v_);
}

void EventValidator::end_text() {
    if (!in_text_) return;
    in_text_ = false;
    text_size_ = 0;
    if (text_validated_) {
        if (only_blanks_)
            validate_doc::push_element_only_text(v_, blank_);
        else
            push_text(tree::TEXT_NODE);
    }
    text_.clear();
}

void EventValidator::push_text(std::uint32_t kind) {
    // The element's first piece of content is kept as a view (a later one is copied at once):
    // it moves to the element's own buffer, which lives until the element ends.
    const ctxt::SchemaNodeInfo* e = v_.active_elem();
    if (e && !e->holds_view()) {
        if (kept_.size() < open_.size()) kept_.resize(open_.size());
        std::string& kept = kept_[open_.size() - 1];
        std::swap(kept, text_);
        validate_doc::push_text(v_, kind, kept);
    } else {
        validate_doc::push_text(v_, kind, text_);
    }
}

void EventValidator::drop(ParserCtxt& c, const Open& open) {
    if (open.node == 0 || !c.document) return;
    tree::Document& doc = *c.document;
    doc.unlink_node(open.node);
    doc.nodes.erase(doc.nodes.begin() + static_cast<std::ptrdiff_t>(open.nodes_before),
                    doc.nodes.end());
    doc.namespaces.erase(
        doc.namespaces.begin() + static_cast<std::ptrdiff_t>(open.namespaces_before),
        doc.namespaces.end());
    // The xml namespace is made on first use; made inside the element, it ended with it.
    if (doc.xml_ns > doc.namespaces.size()) doc.xml_ns = 0;
}

void EventValidator::start_element_ns(ParserCtxt& c, const Name& local, const Name& prefix,
                                      const Name& uri, std::span<const SaxNamespace> namespaces,
                                      std::span<const SaxAttribute> attributes,
                                      std::size_t nb_defaulted) {
    if (mode_ == Mode::Undecided) {
        const tree::Document* doc = c.document.get();
        mode_ = doc && !doc->int_subset && !doc->ext_subset ? Mode::Events : Mode::Tree;
        if (mode_ == Mode::Events) {
            v_.document = c.document.get();
            validate_doc::start_run(v_);
        }
    }
    if (mode_ == Mode::Tree) {
        tree_.start_element_ns(c, local, prefix, uri, namespaces, attributes, nb_defaulted);
        return;
    }
    end_text();
    Open open;
    if (c.document) {
        open.nodes_before = c.document->nodes.size();
        open.namespaces_before = c.document->namespaces.size();
    }
    const std::size_t stack_before = c.node_stack.size();
    tree_.start_element_ns(c, local, prefix, uri, namespaces, attributes, nb_defaulted);
    if (c.node_stack.size() > stack_before) open.node = c.node_stack.back();
    const bool root = v_.validation_root == 0;
    if (open.node != 0 && !ended_ && (root ? true : validating_content())) {
        if (root) {
            v_.validation_root = open.node;
            v_.depth = -1;
        }
        Step step = validate_doc::enter_element(v_, open.node);
        if (step == Step::Failure) {
            ended_ = failed_ = true;
        } else if (step == Step::Descend) {
            open.state = State::Entered;
        } else if (root) {
            ended_ = true;
        }
    }
    open_.push_back(open);
}

void EventValidator::end_element_ns(ParserCtxt& c, const Name& local, const Name& prefix,
                                    const Name& uri) {
    if (mode_ != Mode::Events) {
        tree_.end_element_ns(c, local, prefix, uri);
        return;
    }
    end_text();
    if (open_.empty()) {
        tree_.end_element_ns(c, local, prefix, uri);
        return;
    }
    const Open open = open_.back();
    open_.pop_back();
    if (open.state == State::Entered && !ended_) {
        if (!validate_doc::leave_element(v_, open.node)) ended_ = failed_ = true;
    }
    if (open.node != 0 && open.node == v_.validation_root) ended_ = true;
    tree_.end_element_ns(c, local, prefix, uri);
    drop(c, open);
}

void EventValidator::characters(ParserCtxt& c, std::string_view text) {
    if (mode_ != Mode::Events) {
        tree_.characters(c, text);
        return;
    }
    if (!c.document || c.node_stack.empty()) return;
    // Character data up to the next markup is one text node of the builder, with its limit.
    if (in_text_ && text_size_ + text.size() > tovik_xml::sax2::text_limit(c)) {
        tovik_xml::sax2::resource_limit(c, tovik_xml::sax2::TEXT_TOO_LONG);
        return;
    }
    if (!in_text_) {
        in_text_ = true;
        text_validated_ = validating_content();
        only_blanks_ = text_validated_ && validate_elem::only_blanks_matter(v_);
        blank_ = true;
    }
    text_size_ += text.size();
    if (only_blanks_) {
        blank_ = blank_ && all_blank(text);
    } else if (text_validated_) {
        text_.append(text);
    }
}

void EventValidator::cdata_block(ParserCtxt& c, std::string_view text) {
    if (mode_ != Mode::Events) {
        tree_.cdata_block(c, text);
        return;
    }
    if (!c.document || c.node_stack.empty()) return;
    end_text();
    if (validating_content()) {
        text_.assign(text);
        push_text(tree::CDATA_SECTION_NODE);
        text_.clear();
    }
}

void EventValidator::comment(ParserCtxt& c, std::string_view text) {
    if (mode_ != Mode::Events || c.node_stack.empty()) {
        tree_.comment(c, text);
        return;
    }
    end_text();
}

void EventValidator::processing_instruction(ParserCtxt& c, Name target, OptText data) {
    if (mode_ != Mode::Events || c.node_stack.empty()) {
        tree_.processing_instruction(c, std::move(target), data);
        return;
    }
    end_text();
}

void EventValidator::reference(ParserCtxt& c, Name name) {
    if (mode_ != Mode::Events || c.node_stack.empty()) {
        tree_.reference(c, std::move(name));
        return;
    }
    if (!c.document) return;
    end_text();
    if (validating_content()) {
        validate_doc::entity_reference_failure(v_);
        ended_ = failed_ = true;
    }
}

int EventValidator::finish(std::unique_ptr<tree::Document> doc) {
    if (mode_ != Mode::Events) return validate_doc::validate_doc(v_, std::move(doc));
    v_.owned_document = std::move(doc);
    v_.document = v_.owned_document.get();
    return validate_doc::finish_run(v_, failed_);
}

}  // namespace tovik_xsd::schema_processor::validate_events
