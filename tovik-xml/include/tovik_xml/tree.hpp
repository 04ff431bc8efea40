#pragma once

// The arena document tree: nodes, namespace declarations and entities of one
// parsed document live in lists owned by the Document and are addressed by
// 1-based 32-bit ids (0 means none). Links are ids, never references; nothing
// is freed one node at a time. The DTD subsets (declaration tables) of a
// document are here as well.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tovik_common/fatal.hpp>

#include "tovik_xml/dict.hpp"

namespace tovik_xml::tree {

using dict::DictRef;
using dict::Name;

using NodeId = std::uint32_t;
using NsId = std::uint32_t;
using EntityId = std::uint32_t;

// Node kinds.
inline constexpr std::uint32_t ELEMENT_NODE = 1;
inline constexpr std::uint32_t ATTRIBUTE_NODE = 2;
inline constexpr std::uint32_t TEXT_NODE = 3;
inline constexpr std::uint32_t CDATA_SECTION_NODE = 4;
inline constexpr std::uint32_t ENTITY_REF_NODE = 5;
inline constexpr std::uint32_t PI_NODE = 7;
inline constexpr std::uint32_t COMMENT_NODE = 8;
inline constexpr std::uint32_t DOCUMENT_NODE = 9;
inline constexpr std::uint32_t DOCUMENT_FRAG_NODE = 11;
inline constexpr std::uint32_t ENTITY_DECL_NODE = 17;
inline constexpr std::uint32_t XINCLUDE_START = 19;
inline constexpr std::uint32_t XINCLUDE_END = 20;

// Entity kinds.
inline constexpr std::uint32_t INTERNAL_GENERAL_ENTITY = 1;
inline constexpr std::uint32_t EXTERNAL_GENERAL_PARSED_ENTITY = 2;
inline constexpr std::uint32_t EXTERNAL_GENERAL_UNPARSED_ENTITY = 3;
inline constexpr std::uint32_t INTERNAL_PARAMETER_ENTITY = 4;
inline constexpr std::uint32_t EXTERNAL_PARAMETER_ENTITY = 5;
inline constexpr std::uint32_t INTERNAL_PREDEFINED_ENTITY = 6;

// Entity flags.
inline constexpr std::uint32_t ENTITY_PARSED = 1;     // content turned into nodes
inline constexpr std::uint32_t ENTITY_CHECKED = 2;    // size measured
inline constexpr std::uint32_t ENTITY_EXPANDING = 8;  // being expanded

// An entity id with this bit names predefined entity (id & 0x7FFFFFFF).
inline constexpr EntityId PREDEFINED_ENTITY_BIT = 0x80000000u;

// Element content kinds of a declaration.
inline constexpr std::uint32_t ELEMENT_TYPE_UNDEFINED = 0;
inline constexpr std::uint32_t ELEMENT_TYPE_EMPTY = 1;
inline constexpr std::uint32_t ELEMENT_TYPE_ANY = 2;
inline constexpr std::uint32_t ELEMENT_TYPE_MIXED = 3;
inline constexpr std::uint32_t ELEMENT_TYPE_ELEMENT = 4;

// Content-model node kinds and occurrences.
inline constexpr std::uint32_t CONTENT_PCDATA = 1;
inline constexpr std::uint32_t CONTENT_ELEMENT = 2;
inline constexpr std::uint32_t CONTENT_SEQ = 3;
inline constexpr std::uint32_t CONTENT_OR = 4;
inline constexpr std::uint32_t OCCUR_ONCE = 1;
inline constexpr std::uint32_t OCCUR_OPT = 2;
inline constexpr std::uint32_t OCCUR_MULT = 3;
inline constexpr std::uint32_t OCCUR_PLUS = 4;

// Attribute value types and default kinds of a declaration.
inline constexpr std::uint32_t ATTR_CDATA = 1;
inline constexpr std::uint32_t ATTR_ID = 2;
inline constexpr std::uint32_t ATTR_IDREF = 3;
inline constexpr std::uint32_t ATTR_IDREFS = 4;
inline constexpr std::uint32_t ATTR_ENTITY = 5;
inline constexpr std::uint32_t ATTR_ENTITIES = 6;
inline constexpr std::uint32_t ATTR_NMTOKEN = 7;
inline constexpr std::uint32_t ATTR_NMTOKENS = 8;
inline constexpr std::uint32_t ATTR_ENUMERATION = 9;
inline constexpr std::uint32_t ATTR_NOTATION = 10;
inline constexpr std::uint32_t ATTR_DEFAULT_NONE = 1;
inline constexpr std::uint32_t ATTR_DEFAULT_REQUIRED = 2;
inline constexpr std::uint32_t ATTR_DEFAULT_IMPLIED = 3;
inline constexpr std::uint32_t ATTR_DEFAULT_FIXED = 4;

namespace detail {
// Storage of large record lists: aligned to and backed by huge pages where the
// system offers them, so that filling a list costs few page faults.
inline constexpr std::size_t LARGE_LIST_BYTES = std::size_t{4} << 20;
void* allocate_large_list(std::size_t bytes);
void free_large_list(void* p, std::size_t bytes);
}  // namespace detail

template <typename T>
struct ListAllocator {
    using value_type = T;
    ListAllocator() = default;
    template <typename U>
    ListAllocator(const ListAllocator<U>&) {}
    T* allocate(std::size_t n) {
        std::size_t bytes = n * sizeof(T);
        if (bytes >= detail::LARGE_LIST_BYTES) {
            return static_cast<T*>(detail::allocate_large_list(bytes));
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) {
        std::size_t bytes = n * sizeof(T);
        if (bytes >= detail::LARGE_LIST_BYTES) {
            detail::free_large_list(p, bytes);
        } else {
            std::allocator<T>().deallocate(p, n);
        }
    }
    template <typename U>
    bool operator==(const ListAllocator<U>&) const {
        return true;
    }
};

struct Node {
    std::uint32_t kind = 0;
    Name name;
    NsId ns = 0;
    std::optional<std::string> content;
    NodeId parent = 0;
    NodeId first_child = 0;
    NodeId last_child = 0;
    NodeId next = 0;
    NodeId prev = 0;
    NodeId first_attr = 0;
    NsId ns_decls = 0;
    std::uint32_t line = 0;
    std::uint32_t attr_type = 0;
    EntityId entity = 0;
};

struct Ns {
    Name uri;     // none only for a declaration made without a namespace name
    Name prefix;  // none for the default namespace
    NsId next = 0;
};

struct Entity {
    Name name;
    std::uint32_t kind = 0;
    std::optional<std::string> literal;
    std::optional<std::string> content;
    std::optional<std::string> public_id;
    std::optional<std::string> system_id;
    std::optional<std::string> uri;
    std::uint64_t expanded_size = 0;
    NodeId first_child = 0;
    NodeId last_child = 0;
    std::uint32_t flags = 0;
};

// One node of a DTD content model; a node owns its operands. Longer sequences
// and choices lean right. Destruction and copies are iterative.
struct ElementContent {
    std::uint32_t kind = 0;
    std::uint32_t occurs = OCCUR_ONCE;
    Name name;
    Name prefix;
    std::unique_ptr<ElementContent> first;
    std::unique_ptr<ElementContent> second;

    ElementContent() = default;
    ElementContent(std::uint32_t kind, std::uint32_t occurs, Name name = {}, Name prefix = {});
    ~ElementContent();
    ElementContent(ElementContent&&) noexcept = default;
    ElementContent& operator=(ElementContent&&) noexcept = default;

    // Deep copy; names are shared, or re-interned in `dict` when one is given.
    std::unique_ptr<ElementContent> deep_copy(dict::Dict* dict = nullptr) const;
    // Node-by-node equality of two trees.
    bool same_tree(const ElementContent& other) const;
};

struct AttrRef {
    std::uint8_t subset = 0;  // 0 internal, 1 external
    std::uint32_t attribute = 0;
};

struct ElementDecl {
    Name name;
    Name prefix;
    std::vector<AttrRef> attributes;
    std::unique_ptr<ElementContent> content;
    std::uint32_t kind = ELEMENT_TYPE_UNDEFINED;

    ElementDecl deep_copy() const;
};

struct AttributeDecl {
    Name name;
    Name prefix;
    Name element;  // the element name as written, prefix included
    std::uint32_t value_type = ATTR_CDATA;
    std::uint32_t default_kind = ATTR_DEFAULT_NONE;
    std::optional<std::string> default_value;
    std::vector<Name> values;
};

struct Notation {
    Name name;
    std::optional<std::string> public_id;
    std::optional<std::string> system_id;
};

// Hash of texts that also accepts string views for lookups.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// One DTD subset of a document. Tables are keyed by name texts; an absent
// prefix matches only an absent prefix.
class Dtd {
  public:
    Dtd() = default;
    Dtd(Name name, std::optional<std::string_view> public_id,
        std::optional<std::string_view> system_id);

    Name name;
    std::optional<std::string> public_id;
    std::optional<std::string> system_id;

    // Key texts of the tables.
    static std::string element_key(std::string_view local, std::optional<std::string_view> prefix);
    static std::string attr_key(std::string_view element, std::string_view local,
                                std::optional<std::string_view> prefix);

    std::unordered_map<std::string, ElementDecl, TextHash, std::equal_to<>> elements;
    std::vector<AttributeDecl> attributes;  // attribute id = position + 1
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> attr_index;
    std::unordered_map<std::string, Notation, TextHash, std::equal_to<>> notations;
    std::unordered_map<std::string, EntityId, TextHash, std::equal_to<>> entities;
    std::unordered_map<std::string, EntityId, TextHash, std::equal_to<>> param_entities;

    ElementDecl* element_desc(std::string_view name, std::optional<std::string_view> prefix);
    const ElementDecl* element_desc(std::string_view name,
                                    std::optional<std::string_view> prefix) const;
    // Attribute id (1-based) or 0.
    std::uint32_t attr_desc_id(std::string_view element, std::string_view name,
                               std::optional<std::string_view> prefix) const;
    const AttributeDecl& attribute(std::uint32_t id) const;
    AttributeDecl& attribute(std::uint32_t id);
    // Appends and indexes; 0 when (name, prefix, element) is already indexed.
    std::uint32_t add_attribute_decl(AttributeDecl decl);
    // True when no element, attribute, notation or general entity is declared.
    bool is_empty_for_validation() const;
};

// Result of `prop_node`: an attribute node, a DTD attribute declaration with a
// default value, or nothing.
struct PropNode {
    enum class Kind : std::uint8_t { None, Attribute, Declaration };
    Kind kind = Kind::None;
    NodeId attribute = 0;
    bool external = false;      // the declaration's subset
    std::uint32_t decl_id = 0;  // 1-based index in that subset's attribute list
};

struct AttrDeclRef {
    bool external = false;
    std::uint32_t id = 0;
};

using OptText = std::optional<std::string_view>;

class Document {
  public:
    explicit Document(DictRef dict);
    // A large node list is kept for the next document of this thread, so that
    // parsing the same document again does not fault in fresh pages.
    ~Document();
    Document(Document&&) noexcept = default;
    Document& operator=(Document&&) noexcept = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // --- records ---
    // First, so that it ends last: the names of the records below belong to it.
    DictRef dict;
    std::vector<Node, ListAllocator<Node>> nodes;  // entry i holds NodeId i+1
    std::vector<Ns> namespaces;                    // entry i holds NsId i+1
    std::vector<Entity> entities;                  // declared entities, entry i holds id i+1
    std::vector<std::pair<std::string, NodeId>> refs;
    std::array<Entity, 5> predefined;
    std::optional<std::string> version;
    std::optional<std::string> encoding;
    std::optional<std::string> url;
    std::unique_ptr<Dtd> int_subset;
    std::unique_ptr<Dtd> ext_subset;
    std::unordered_map<std::string, NodeId, TextHash, std::equal_to<>> ids;
    std::int32_t standalone = -1;
    NsId xml_ns = 0;

    static constexpr NodeId DOCUMENT_NODE_ID = 1;

    // --- access (an id outside its list stops the program) ---
    [[gnu::always_inline]] Node& node(NodeId id) {
        if (id == 0 || id > nodes.size()) [[unlikely]]
            tovik_common::fatal("node id out of range");
        return nodes[id - 1];
    }
    [[gnu::always_inline]] const Node& node(NodeId id) const {
        if (id == 0 || id > nodes.size()) [[unlikely]]
            tovik_common::fatal("node id out of range");
        return nodes[id - 1];
    }
    Ns& ns(NsId id);
    const Ns& ns(NsId id) const;
    Entity& entity(EntityId id);
    const Entity& entity(EntityId id) const;
    bool has_node(NodeId id) const { return id != 0 && id <= nodes.size(); }

    // --- construction ---
    NodeId push_node(Node node);
    // A node of the kind with the name and content, made in place in the list.
    NodeId new_node(std::uint32_t kind, Name name,
                    std::optional<std::string_view> content = std::nullopt);
    // Room for this many nodes; a large list may come from the last large
    // document of this thread.
    void reserve_nodes(std::size_t count);
    NsId push_ns(Name uri, Name prefix);
    NodeId new_text(std::string_view text);
    NodeId new_comment(std::string_view text);
    NodeId new_cdata_block(std::string_view text);
    NodeId new_pi(Name target, OptText data);
    NodeId new_reference(Name name);
    NsId new_ns(NodeId element, Name uri, Name prefix);
    // Makes `child` the last child of `parent`.
    void append_child(NodeId parent, NodeId child);
    // Appends `attr` to the end of the element's attribute chain.
    void append_attribute(NodeId element, NodeId attr);
    void unlink_node(NodeId node);
    std::pair<NodeId, NodeId> parse_att_value_nodes(NodeId attr, std::string_view value);

    // --- reading ---
    std::string node_content(NodeId node) const;
    void push_node_content(NodeId node, std::string& out, std::vector<EntityId>& stack) const;
    void push_child_content(NodeId first, bool attribute_mode, std::string& out,
                            std::vector<EntityId>& stack) const;
    void push_entity_ref_content(NodeId node, bool attribute_mode, std::string& out,
                                 std::vector<EntityId>& stack) const;
    bool is_blank_node(NodeId node) const;
    std::optional<std::uint32_t> line_no(NodeId node) const;
    PropNode prop_node(NodeId element, std::string_view name, OptText ns_name, bool use_dtd) const;
    std::optional<std::string> get_no_ns_prop(NodeId element, std::string_view name) const;
    std::optional<AttrDeclRef> attr_decl_ref(bool external, std::string_view element,
                                             std::string_view name, OptText prefix) const;
    const AttributeDecl& attr_decl(AttrDeclRef ref) const;
    std::optional<std::string> node_get_base(NodeId node) const;
    // The node itself when it is an element, else the nearest element at most
    // 10 steps up (or the node reached).
    NodeId element_parent(NodeId node) const;

    // --- namespaces ---
    NsId search_ns(NodeId node, OptText prefix);
    NsId search_ns_by_href(NodeId node, OptText uri);
    bool ns_in_scope(NodeId node, NodeId ancestor, OptText prefix) const;
    NsId ensure_xml_ns();
    std::vector<NsId> ns_list(NodeId node) const;
    NsId new_reconciled_ns(NodeId element, NsId ns);

    // --- copies inside this document ---
    NodeId static_copy_node(NodeId node, NodeId parent, int mode);
    NodeId copy_node_list(NodeId first, NodeId parent);
    NodeId copy_prop(NodeId target, NodeId attr);
    NodeId copy_prop_list(NodeId target, NodeId first);
    NsId copy_namespace_list(NsId first);

    // --- IDs (the table the DTD validator fills) ---
    // Registers `value` as an ID naming the attribute and sets its type to ID;
    // false (nothing changed) for an empty or already registered value.
    bool add_id_safe(std::string_view value, NodeId attr);
    // Removes the ID held by the attribute; false when it holds none.
    bool remove_id(NodeId attr);
    // Whether the attribute of `element` is an ID: xml:id, or declared of type
    // ID in a DTD subset of this document.
    bool is_id(NodeId element, NodeId attr) const;

    // --- entities (module tovik_xml::entities) ---
    // Entity id, or an error code: 522 no such subset, 115 bad kind, 117
    // unfaithful redeclaration of a predefined entity, 107 already declared.
    std::expected<EntityId, std::uint32_t> add_entity(bool external, Name name, std::uint32_t kind,
                                                      OptText public_id, OptText system_id,
                                                      OptText content);
    EntityId get_doc_entity(std::string_view name) const;
    EntityId get_parameter_entity(std::string_view name) const;

  private:
    NodeId copy_prop_impl(NodeId target, NodeId attr);
    // The fixed names of text, comment and CDATA nodes, interned once.
    Name text_name_;
    Name comment_name_;
    Name cdata_name_;
};

// Walks a node's ancestors while `node` is not an element, at most 10 steps.
NodeId element_parent(const Document& doc, NodeId node);

}  // namespace tovik_xml::tree
