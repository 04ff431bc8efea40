#include <tovik_common/fatal.hpp>
#include <tovik_common/utf8.hpp>
#include <tovik_xmltree/tree.hpp>

#include <algorithm>
#include <cstring>
#include <new>

#include "impl.hpp"

namespace tovik_xmltree {

std::string_view StringArena::store(std::string_view s) {
    if (s.empty()) return {};
    if (s.size() > left_) {
        const std::size_t size = std::max(BLOCK, s.size());
        blocks_.push_back(std::make_unique<char[]>(size));
        cur_ = blocks_.back().get();
        left_ = size;
    }
    std::memcpy(cur_, s.data(), s.size());
    std::string_view out(cur_, s.size());
    cur_ += s.size();
    left_ -= s.size();
    return out;
}

std::uint32_t column_of(std::string_view text, std::size_t line_start, std::size_t offset) {
    const std::size_t end = std::min(offset, text.size());
    if (line_start >= end) return 1;
    return static_cast<std::uint32_t>(
        1 + tovik_common::utf8::count(text.substr(line_start, end - line_start)));
}

TextPos scan_text_pos(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::uint32_t line = 1;
    std::size_t line_start = 0;
    const char* p = text.data();
    const char* end = p + offset;
    while (p < end) {
        const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (nl == nullptr) break;
        ++line;
        p = static_cast<const char*>(nl) + 1;
        line_start = static_cast<std::size_t>(p - text.data());
    }
    return TextPos{line, column_of(text, line_start, offset)};
}

const NodeRec& Document::Impl::node(NodeId id) const {
    if (id >= nodes.size()) tovik_common::fatal("node id out of range");
    return nodes[id];
}

const ElementRec* Document::Impl::element(NodeId id) const {
    const NodeRec& n = node(id);
    return n.type == NodeType::Element ? &elements[n.aux] : nullptr;
}

std::span<const Attribute> Document::Impl::attributes_of(const ElementRec& e) const {
    const auto index = static_cast<std::size_t>(&e - elements.data());
    const std::size_t end =
        index + 1 < elements.size() ? elements[index + 1].attr_begin : attributes.size();
    return std::span<const Attribute>(attributes.data() + e.attr_begin, end - e.attr_begin);
}

std::string_view Document::Impl::node_text(const NodeRec& n) const {
    switch (n.type) {
        case NodeType::Text:
            if (n.aux == RAW_TEXT) return text.substr(n.range().start, n.range().size());
            return texts[n.aux];
        case NodeType::Comment:
            return texts[n.aux];
        case NodeType::ProcessingInstruction:
            return instructions[n.aux].data;
        default:
            return {};
    }
}

TextPos Document::Impl::text_pos(std::size_t offset) const {
    offset = std::min(offset, text.size());
    if (text.size() > UINT32_MAX) return scan_text_pos(text, offset);
    // line_starts[i] is where line i + 2 begins.
    auto it = std::upper_bound(line_starts.begin(), line_starts.end(),
                               static_cast<std::uint32_t>(offset));
    const auto index = static_cast<std::uint32_t>(it - line_starts.begin());
    const std::size_t line_start = index == 0 ? 0 : line_starts[index - 1];
    return TextPos{index + 1, column_of(text, line_start, offset)};
}

// Node

namespace {
const Document::Impl& impl_of(const Document* doc) {
    if (doc == nullptr) tovik_common::fatal("null node used");
    return doc->impl();
}
}  // namespace

NodeType Node::type() const { return impl_of(doc_).node(id_).type; }

Range Node::range() const { return impl_of(doc_).node(id_).range(); }

std::string_view Node::namespace_uri() const {
    const auto& impl = impl_of(doc_);
    const ElementRec* e = impl.element(id_);
    return e ? impl.uris[impl.name_of(*e).uri] : std::string_view();
}

std::string_view Node::prefix() const {
    const auto& impl = impl_of(doc_);
    const ElementRec* e = impl.element(id_);
    return e ? impl.name_of(*e).prefix() : std::string_view();
}

std::string_view Node::local_name() const {
    const auto& impl = impl_of(doc_);
    const ElementRec* e = impl.element(id_);
    return e ? impl.name_of(*e).local_name() : std::string_view();
}

std::span<const Attribute> Node::attributes() const {
    const auto& impl = impl_of(doc_);
    const ElementRec* e = impl.element(id_);
    if (e == nullptr) return {};
    return impl.attributes_of(*e);
}

std::optional<std::string_view> Node::attribute(std::string_view local_name) const {
    for (const Attribute& a : attributes()) {
        if (a.namespace_uri.empty() && a.local_name == local_name) return a.value;
    }
    return std::nullopt;
}

std::optional<std::string_view> Node::attribute(std::string_view namespace_uri,
                                                std::string_view local_name) const {
    for (const Attribute& a : attributes()) {
        if (a.namespace_uri == namespace_uri && a.local_name == local_name) return a.value;
    }
    return std::nullopt;
}

std::span<const NamespaceBinding> Node::namespaces() const {
    const auto& impl = impl_of(doc_);
    const ElementRec* e = impl.element(id_);
    if (e == nullptr) return {};
    const Scope& scope = impl.scopes[e->scope];
    return std::span<const NamespaceBinding>(impl.namespaces.data() + scope.begin, scope.count);
}

std::optional<std::string_view> Node::lookup_namespace_uri(std::string_view prefix) const {
    if (prefix == "xml") return XML_NAMESPACE;
    const auto& impl = impl_of(doc_);
    NodeId id = id_;
    if (impl.node(id).type != NodeType::Element) id = impl.node(id).parent;
    if (id == NO_NODE || impl.node(id).type != NodeType::Element) return std::nullopt;
    for (const NamespaceBinding& b : Node(doc_, id).namespaces()) {
        if (b.prefix == prefix) {
            if (b.uri.empty()) return std::nullopt;
            return b.uri;
        }
    }
    return std::nullopt;
}

Range Node::start_tag_range() const {
    const auto& impl = impl_of(doc_);
    const ElementRec* e = impl.element(id_);
    if (e == nullptr) return {};
    return Range{impl.node(id_).range().start, e->start_tag_end()};
}

std::string_view Node::text() const {
    const auto& impl = impl_of(doc_);
    return impl.node_text(impl.node(id_));
}

std::string_view Node::pi_target() const {
    const auto& impl = impl_of(doc_);
    const NodeRec& n = impl.node(id_);
    if (n.type != NodeType::ProcessingInstruction) return {};
    return impl.instructions[n.aux].target;
}

Node Node::parent() const { return Node(doc_, impl_of(doc_).node(id_).parent); }
Node Node::first_child() const {
    const auto& impl = impl_of(doc_);
    impl.node(id_);  // checks the id
    return Node(doc_, impl.first_child(id_));
}
Node Node::last_child() const {
    const auto& impl = impl_of(doc_);
    impl.node(id_);  // checks the id
    const NodeId first = impl.first_child(id_);
    return Node(doc_, first == NO_NODE ? NO_NODE : impl.nodes[first].prev_sibling);
}
Node Node::next_sibling() const { return Node(doc_, impl_of(doc_).node(id_).next_sibling); }
Node Node::previous_sibling() const {
    const NodeRec& n = impl_of(doc_).node(id_);
    // A first child's record links to the last child instead.
    if (n.parent == NO_NODE || id_ == n.parent + 1) return Node(doc_, NO_NODE);
    return Node(doc_, n.prev_sibling);
}

std::string Node::text_content() const {
    const auto& impl = impl_of(doc_);
    const NodeRec& self = impl.node(id_);
    std::string out;
    if (self.type == NodeType::Text) {
        out.assign(impl.node_text(self));
        return out;
    }
    // Ids are in document order and a subtree is a contiguous id range: walk
    // it without recursion.
    NodeId id = id_;
    const NodeId count = static_cast<NodeId>(impl.nodes.size());
    NodeId end = id_;
    for (NodeId up = id_; up != NO_NODE; up = impl.nodes[up].parent) {
        if (impl.nodes[up].next_sibling != NO_NODE) {
            end = impl.nodes[up].next_sibling;
            break;
        }
        end = count;
    }
    for (++id; id < end; ++id) {
        const NodeRec& n = impl.nodes[id];
        if (n.type == NodeType::Text) out.append(impl.node_text(n));
    }
    return out;
}

// Document

Document::Document(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

std::string_view Document::text() const { return impl_->text; }

Node Document::root_element() const {
    for (Node child : document_node().children()) {
        if (child.is_element()) return child;
    }
    return Node(this, NO_NODE);
}

std::size_t Document::node_count() const { return impl_->nodes.size(); }

TextPos Document::text_pos(std::size_t offset) const { return impl_->text_pos(offset); }

}  // namespace tovik_xmltree
