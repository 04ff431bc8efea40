#pragma once

// The storage behind Document: flat arrays indexed by 32-bit ids. Texts are
// views into the parsed text where they need no replacement, otherwise into
// the document's own string arena.

#include <tovik_xmltree/tree.hpp>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tovik_xmltree {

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

struct NodeRec {
    NodeId parent = NO_NODE;
    NodeId first_child = NO_NODE;
    NodeId last_child = NO_NODE;
    NodeId next_sibling = NO_NODE;
    NodeId prev_sibling = NO_NODE;
    // Elements: index into Impl::elements; processing instructions: index
    // into Impl::pi_targets.
    std::uint32_t aux = 0;
    NodeType type = NodeType::Document;
    Range range;
    std::string_view text;  // text, comment, processing-instruction data
};

struct ElementRec {
    std::string_view prefix;
    std::string_view local_name;
    std::string_view namespace_uri;
    std::uint32_t attr_begin = 0;
    std::uint32_t attr_count = 0;
    std::uint32_t ns_begin = 0;
    std::uint32_t ns_count = 0;
    std::size_t start_tag_end = 0;
};

struct Document::Impl {
    std::string_view text;
    std::vector<NodeRec> nodes;
    std::vector<ElementRec> elements;
    std::vector<Attribute> attributes;
    std::vector<NamespaceBinding> namespaces;
    std::vector<std::string_view> pi_targets;
    StringArena strings;
    // Offsets of the first byte of every line after the first (texts below
    // 4 GiB; larger texts are scanned on demand).
    std::vector<std::uint32_t> line_starts;

    const NodeRec& node(NodeId id) const;
    const ElementRec* element(NodeId id) const;
    TextPos text_pos(std::size_t offset) const;
};

// Line and column of an offset by scanning the text (used while parsing and
// for texts without a line table).
TextPos scan_text_pos(std::string_view text, std::size_t offset);
// Column (in characters, from 1) of an offset on a line starting at line_start.
std::uint32_t column_of(std::string_view text, std::size_t line_start, std::size_t offset);

}  // namespace tovik_xmltree
