#pragma once

// The Schematron engine's read-only XML tree.
//
// Every node of the validated document, and of every document appended to it
// later, lives in one flat arena indexed by NodeId in document order: a
// document node, then for each child its subtree, where the subtree of an
// element is the element, its attributes in source order, then the subtrees of
// its children. A subtree is therefore an id range, and sorting node ids sorts
// into document order. Names are ids of the process-wide name pool (intern.hpp).
//
// A document is built by one thread and read-only afterwards, except for the
// per-node string-value cache, whose cells fill at most once, also under
// concurrent readers. Texts handed out as views stay valid as long as the
// document lives (appending never moves them).

#include <atomic>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <schematron_xml/intern.hpp>
#include <tovik_common/big_vector.hpp>

namespace schematron_xml {

using NodeId = std::uint32_t;
// Immutable text shared through an atomic reference count.
using SharedText = std::shared_ptr<const std::string>;

inline constexpr std::string_view XML_NAMESPACE = "http://www.w3.org/XML/1998/namespace";

enum class NodeKind : std::uint8_t {
    Document,
    Element,
    Attribute,
    Text,
    Comment,
    ProcessingInstruction
};

// One in-scope namespace binding of an element; the default namespace has the
// empty prefix, an undeclaration (xmlns="") the empty URI.
struct NamespaceBinding {
    std::string_view prefix;
    std::string_view uri;
};

// A node id or none, in the room of an id: a large document has millions of
// nodes, each with a parent link.
class OptNodeId {
  public:
    constexpr OptNodeId() = default;
    constexpr OptNodeId(std::nullopt_t) {}
    constexpr OptNodeId(NodeId id) : id_(id) {}
    constexpr OptNodeId(std::optional<NodeId> id) : id_(id ? *id : NONE) {}

    constexpr bool has_value() const { return id_ != NONE; }
    constexpr explicit operator bool() const { return has_value(); }
    constexpr NodeId operator*() const { return id_; }
    constexpr NodeId value() const {
        if (!has_value()) throw std::bad_optional_access();
        return id_;
    }
    constexpr operator std::optional<NodeId>() const {
        return has_value() ? std::optional<NodeId>(id_) : std::nullopt;
    }
    friend constexpr bool operator==(OptNodeId a, OptNodeId b) = default;
    friend constexpr bool operator==(OptNodeId a, std::optional<NodeId> b) {
        return a == OptNodeId(b);
    }

  private:
    // Never an id: the ids of a document stay below the number of its nodes.
    static constexpr NodeId NONE = UINT32_MAX;
    NodeId id_ = NONE;
};

// One node. Which fields mean something depends on the kind. The fields are
// laid out so that a node takes 48 bytes.
struct NodeData {
    // Attribute: the value. Text, comment: the text. Processing instruction: the data.
    std::string_view text;
    // Absent only for document nodes; an attribute's parent is its element.
    OptNodeId parent;
    // Position in the parent's children, from 0; 0 for attributes and document nodes.
    std::uint32_t sibling_index = 0;
    // Element and attribute: name id of (namespace, local name); prefix: name
    // id of (no namespace, prefix text), intern::NO_NAME when there is none.
    std::uint32_t name = intern::NO_NAME;
    std::uint32_t prefix = intern::NO_NAME;

    // Where the attribute list lives in the document (read the lists through
    // Document).
    std::uint32_t attributes_begin = 0;
    std::uint32_t attributes_count = 0;
    // Element: its list of in-scope namespace bindings (read it through
    // Document). Processing instruction: the length of its target, which is
    // stored just before the data (read it through target()).
    std::uint32_t namespaces_list = 0;
    NodeKind kind = NodeKind::Document;

    // Processing instruction: the target.
    std::string_view target() const {
        if (kind != NodeKind::ProcessingInstruction || namespaces_list == 0) return {};
        return std::string_view(text.data() - namespaces_list, namespaces_list);
    }
};

// The name of an element or attribute; texts borrowed from the name pool,
// valid for the whole process.
struct Name {
    std::string_view local;
    std::optional<std::string_view> ns;
    std::optional<std::string_view> prefix;

    // "prefix:local", or the local name alone.
    std::string lexical() const;
};

// A text that the XML reader rejects, with the reader's message.
struct XmlError {
    std::string message;
    // "XML error: {message}"
    std::string display() const;
};

namespace detail {

// The arena's per-node arrays (huge pages for large documents).
template <typename T>
using BigVector = tovik_common::BigVector<T>;

}  // namespace detail

class Document {
  public:
    // Parses XML text (a document type declaration is allowed; nothing
    // external is loaded).
    static std::expected<Document, XmlError> parse(std::string_view xml);

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document();

    // Parses another text and appends its tree under a new document node
    // (without parent); the document is unchanged when the text does not
    // parse. The same path may be registered more than once.
    std::expected<NodeId, XmlError> append_external(std::string_view path, std::string_view xml);

    // ---- fields ----
    std::size_t size() const { return nodes_.size(); }
    std::span<const NodeData> nodes() const { return nodes_; }
    const NodeData& node(NodeId id) const {
        check(id);
        return nodes_[id];
    }
    std::span<const NodeId> children(NodeId id) const {
        check(id);
        const ChildRange& r = child_ranges_[id];
        return std::span<const NodeId>(child_ids_).subspan(r.begin, r.count);
    }
    std::span<const NodeId> attributes(NodeId id) const;
    std::span<const NamespaceBinding> namespaces(NodeId id) const;
    // One entry per appended document: the path and its document node.
    const std::vector<std::pair<std::string, NodeId>>& documents() const { return documents_; }
    // Name ids of every element and attribute of the arena, ascending, unique.
    const std::vector<std::uint32_t>& name_ids() const { return name_ids_; }
    // Whether some element or attribute of the arena has the name id.
    bool has_name(std::uint32_t name_id) const {
        return name_id / 64 < name_bits_.size() && (name_bits_[name_id / 64] >> (name_id % 64) & 1);
    }
    // Per node: the element's name id, intern::NO_NAME for other kinds.
    std::span<const std::uint32_t> element_names() const { return element_names_; }
    // The elements with the name id, ids ascending (an index made on first
    // use, for descendant steps that name an element).
    std::span<const NodeId> elements_named(std::uint32_t name_id) const;
    // The first appended document node; ids below it are the main document.
    std::optional<NodeId> first_appended() const { return first_appended_; }

    // ---- lookups ----
    // The last id of the node's subtree (the node itself when it has none).
    NodeId subtree_end(NodeId id) const {
        check(id);
        return subtree_ends_[id];
    }
    // The first element child of node 0.
    std::optional<NodeId> root_element() const;
    // Elements and attributes only.
    std::optional<Name> name(NodeId id) const;
    // The value of an element's attribute; none for other kinds.
    std::optional<std::string_view> attribute_value(NodeId element,
                                                    std::optional<std::string_view> ns,
                                                    std::string_view local) const;
    // The URI bound to a prefix at the node ("" looks up the default
    // namespace); "xml" always gives the XML namespace.
    std::optional<std::string_view> lookup_namespace(NodeId id, std::string_view prefix) const;
    // The nearest xml:lang value, unchanged.
    std::optional<std::string> lang(NodeId id) const;

    // ---- string values ----
    // Document and element: the text of all descendant text nodes; attribute:
    // its value; text, comment: the text; processing instruction: the data.
    std::string string_value(NodeId id) const;
    // The same, computed once per node and shared afterwards.
    SharedText string_value_shared(NodeId id) const;
    void collect_text(NodeId id, std::string& out) const;

    // ---- locations and serialization ----
    // "/Q{ns}Invoice[1]/Q{}ID[1]/@Q{}schemeID"; "/" for a document node.
    std::string location(NodeId id) const;
    // The XML text of the node and its subtree.
    std::string serialize_node(NodeId id) const;
    // The same for an element, with the declarations of the namespaces in
    // scope so that the text stands alone.
    std::string serialize_node_standalone(NodeId element) const;
    // Appends the XML text of a node; `parent_bindings` are the bindings of
    // the parent element already written, if any.
    void ser(NodeId id, std::optional<std::span<const NamespaceBinding>> parent_bindings,
             std::string& out) const;

  private:
    Document();
    void check(NodeId id) const {
        if (id >= nodes_.size()) [[unlikely]]
            out_of_range();
    }
    [[noreturn]] static void out_of_range();
    NodeId add_node(const NodeData& data);
    void reserve_for(std::string_view xml);
    // Reads a text's nodes in under `parent` (its child list is laid out).
    std::expected<void, XmlError> read_children(std::string_view xml, NodeId parent);
    void finish_build();
    void note_name(std::uint32_t name_id);
    std::string_view store(std::string_view text);
    std::uint32_t add_bindings(std::vector<NamespaceBinding> bindings);

    struct Storage;
    class Builder;
    // The per-node string values, made on first request (see the .cpp).
    struct StringCache;

    // The names of this document beyond the pool's cap. First, so that they
    // are let go after everything that uses them.
    intern::HeldNames held_names_;
    detail::BigVector<NodeData> nodes_;
    std::vector<std::pair<std::string, NodeId>> documents_;
    std::vector<std::uint32_t> name_ids_;
    std::vector<std::uint64_t> name_bits_;  // name_ids_ as a bit set
    detail::BigVector<std::uint32_t> element_names_;
    std::optional<NodeId> first_appended_;
    // Per node, beside the records so that walks read a few dense bytes: where
    // its children are in child_ids_, and the last id of its subtree.
    struct ChildRange {
        std::uint32_t begin = 0;
        std::uint32_t count = 0;
    };
    detail::BigVector<ChildRange> child_ranges_;
    detail::BigVector<NodeId> subtree_ends_;
    detail::BigVector<NodeId> child_ids_;
    std::vector<NodeId> attribute_ids_;
    std::unique_ptr<Storage> storage_;
    std::unique_ptr<StringCache> string_cache_;
    // Per node, its step's position in location paths (see the .cpp).
    struct Positions;
    std::unique_ptr<Positions> positions_;
    std::uint32_t position_of(NodeId id) const;
    struct NameIndex;
    std::unique_ptr<NameIndex> name_index_;
};

// "prefix:local" from a name id and a prefix id (intern::NO_NAME: no prefix).
std::string lexical_of(std::uint32_t name_id, std::uint32_t prefix_id);
// & < > escaped.
std::string escape_text(std::string_view text);
// escape_text, then " tab CR LF as &quot; &#9; &#13; &#10;.
std::string escape_attr(std::string_view text);

}  // namespace schematron_xml
