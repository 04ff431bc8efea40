#pragma once

// The storage behind Document: flat arrays indexed by 32-bit ids. Texts are
// views into the parsed text where they need no replacement, otherwise into
// the document's own string arena.

#include <tovik_common/big_vector.hpp>
#include <tovik_xmltree/tree.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace tovik_xmltree {

template <typename T>
using BigVector = tovik_common::BigVector<T>;

// Append-only storage for replaced texts; views into it stay valid for the
// arena's life.
class StringArena {
  public:
    std::string_view store(std::string_view s);

  private:
    static constexpr std::size_t BLOCK = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* cur_ = nullptr;
    std::size_t left_ = 0;
};

// Largest text the reader takes (1 TiB): node offsets are stored in 40 bits.
inline constexpr std::size_t MAX_TEXT_SIZE = std::size_t{1} << 40;

// Text nodes whose text is exactly their raw bytes keep no text of their own.
inline constexpr std::uint32_t RAW_TEXT = UINT32_MAX;

// Nodes are stored in document order: the first child of node n, when it has
// one, is node n + 1, so it needs no field of its own.
struct NodeRec {
    NodeId parent = NO_NODE;
    NodeId next_sibling = NO_NODE;
    // The previous sibling; for a first child, the last child of its parent
    // (so that appending and last_child are constant time).
    NodeId prev_sibling = NO_NODE;
    // Elements: index into Impl::elements. Text and comments: index into
    // Impl::texts (RAW_TEXT for a text that is its raw bytes). Processing
    // instructions: index into Impl::instructions.
    std::uint32_t aux = 0;
    // The byte range as 40-bit offsets (texts below MAX_TEXT_SIZE), so that a
    // node record takes 28 bytes.
    std::uint32_t start_low = 0;
    std::uint32_t end_low = 0;
    std::uint8_t start_high = 0;
    std::uint8_t end_high = 0;
    NodeType type = NodeType::Document;

    Range range() const {
        return Range{(static_cast<std::size_t>(start_high) << 32) | start_low,
                     (static_cast<std::size_t>(end_high) << 32) | end_low};
    }
    void set_start(std::size_t offset) {
        start_high = static_cast<std::uint8_t>(offset >> 32);
        start_low = static_cast<std::uint32_t>(offset);
    }
    void set_end(std::size_t offset) {
        end_high = static_cast<std::uint8_t>(offset >> 32);
        end_low = static_cast<std::uint32_t>(offset);
    }
};
static_assert(sizeof(NodeRec) == 28);

// An element name as written with the namespace it resolved to; elements share
// one record per distinct pair.
struct NameRec {
    const char* qname = nullptr;  // as written
    std::uint32_t qname_size = 0;
    std::uint32_t prefix_size = 0;  // 0 when there is no prefix
    std::uint32_t uri = 0;          // index into Impl::uris, 0 for no namespace

    std::string_view qualified() const { return {qname, qname_size}; }
    std::string_view prefix() const { return {qname, prefix_size}; }
    std::string_view local_name() const {
        const std::uint32_t skip = prefix_size == 0 ? 0 : prefix_size + 1;
        return {qname + skip, qname_size - skip};
    }
};

// The namespace bindings in scope at an element: a run of Impl::namespaces.
// Elements that declare none share their parent's scope.
struct Scope {
    std::uint32_t begin = 0;
    std::uint32_t count = 0;
};

// Elements in document order. An element's attributes run from its
// attr_begin to the next element's (the attributes of one start tag are
// stored together, before those of the next).
struct ElementRec {
    std::uint32_t name = 0;        // index into Impl::names
    std::uint32_t attr_begin = 0;  // index into Impl::attributes
    std::uint32_t scope = 0;       // index into Impl::scopes
    // End of the start tag as a 40-bit offset.
    std::uint32_t tag_end_low = 0;
    std::uint8_t tag_end_high = 0;

    std::size_t start_tag_end() const {
        return (static_cast<std::size_t>(tag_end_high) << 32) | tag_end_low;
    }
    void set_start_tag_end(std::size_t offset) {
        tag_end_high = static_cast<std::uint8_t>(offset >> 32);
        tag_end_low = static_cast<std::uint32_t>(offset);
    }
};
static_assert(sizeof(ElementRec) == 20);

struct Instruction {
    std::string_view target;
    std::string_view data;
};

struct Document::Impl {
    std::string_view text;
    BigVector<NodeRec> nodes;
    BigVector<ElementRec> elements;
    std::vector<NameRec> names;
    BigVector<Attribute> attributes;
    std::vector<NamespaceBinding> namespaces;
    std::vector<Scope> scopes;           // [0] is the empty scope
    std::vector<std::string_view> uris;  // distinct namespace URIs; [0] is ""
    std::vector<std::string_view> texts;
    std::vector<Instruction> instructions;
    StringArena strings;
    // Offsets of the first byte of every line after the first (texts below
    // 4 GiB; larger texts are scanned on demand).
    BigVector<std::uint32_t> line_starts;

    const NodeRec& node(NodeId id) const;
    const ElementRec* element(NodeId id) const;
    const NameRec& name_of(const ElementRec& e) const { return names[e.name]; }
    std::span<const Attribute> attributes_of(const ElementRec& e) const;
    NodeId first_child(NodeId id) const {
        const NodeId next = id + 1;
        return next < nodes.size() && nodes[next].parent == id ? next : NO_NODE;
    }
    std::string_view node_text(const NodeRec& n) const;
    TextPos text_pos(std::size_t offset) const;
};

// Line and column of an offset by scanning the text (used while parsing and
// for texts without a line table).
TextPos scan_text_pos(std::string_view text, std::size_t offset);
// Column (in characters, from 1) of an offset on a line starting at line_start.
std::uint32_t column_of(std::string_view text, std::size_t line_start, std::size_t offset);

}  // namespace tovik_xmltree
