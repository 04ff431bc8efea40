#pragma once

// A read-only XML tree with the byte range of every node.
//
// The reader parses a UTF-8 text into one flat arena of nodes in document
// order. It never loads anything external; a document type declaration is
// either refused or read for its internal general entities (Options). It is
// iterative in the depth of the input and bounded by the limits in Options.
//
// The tree borrows the text it was parsed from: the caller keeps the text alive
// and unchanged for as long as the Document and its Nodes are used. All offsets
// are byte offsets into that text.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tovik_xmltree {

// The namespace name that the prefix "xml" is always bound to.
inline constexpr std::string_view XML_NAMESPACE = "http://www.w3.org/XML/1998/namespace";
inline constexpr std::string_view XMLNS_NAMESPACE = "http://www.w3.org/2000/xmlns/";

struct Range {
    std::size_t start = 0;
    std::size_t end = 0;  // one past the last byte
    bool operator==(const Range&) const = default;
    std::size_t size() const { return end - start; }
};

// Line and column of an offset, both from 1; the column counts characters.
struct TextPos {
    std::uint32_t line = 1;
    std::uint32_t column = 1;
    bool operator==(const TextPos&) const = default;
};

struct Options {
    // A document type declaration is read (internal subset, internal general
    // and parameter entities; external subsets and external entities are
    // never loaded, and a reference to an external entity is an unknown
    // entity) when true, refused with ErrorKind::DtdDetected when false.
    bool allow_dtd = false;
    // Largest number of nodes (document, elements, attributes, text, comments,
    // processing instructions) in one tree.
    std::uint32_t nodes_limit = UINT32_MAX;
    // Most attributes on one element, namespace declarations included.
    std::uint32_t attributes_limit = 65536;
    // Most namespace bindings in scope at one element: its own declarations
    // and those it inherits. A real document has a few dozen at most.
    std::uint32_t namespaces_limit = 4096;
    // Deepest element nesting.
    std::uint32_t depth_limit = 1024;
    // Entity references nested inside entity replacement texts (at most 64
    // whatever is set here).
    std::uint32_t entity_depth_limit = 10;
    // Total bytes produced by expanding entity references in one document
    // (each expansion also counts one byte, so that empty ones are bounded).
    std::size_t entity_expansion_limit = 8 * 1024 * 1024;
    // The text was decoded into UTF-8 by the caller (from the encoding its
    // bytes had): a declared encoding other than UTF-8 is then not refused.
    bool decoded_by_caller = false;
};

enum class ErrorKind {
    NoRootNode,                   // "the document does not have a root node"
    UnclosedRootNode,             // "the root node was opened but never closed"
    UnexpectedEndOfStream,        // "unexpected end of stream"
    UnexpectedCloseTag,           // "expected '{}' tag, not '{}' at {}"
    UnexpectedEntityCloseTag,     // "unexpected close tag at {}"
    UnknownEntityReference,       // "unknown entity reference '{}' at {}"
    MalformedEntityReference,     // "malformed entity reference at {}"
    EntityReferenceLoop,          // "a possible entity reference loop is detected at {}"
    InvalidAttributeValue,        // "unescaped '<' found at {}"
    DuplicatedAttribute,          // "attribute '{}' at {} is already defined"
    DuplicatedNamespace,          // "namespace '{}' at {} is already defined"
    UnknownNamespace,             // "an unknown namespace prefix '{}' at {}"
    InvalidXmlPrefixUri,          // "'xml' namespace prefix mapped to wrong URI at {}"
    UnexpectedXmlUri,             // "the 'xml' namespace URI is used for not 'xml' prefix at {}"
    UnexpectedXmlnsUri,           // "the 'xmlns' URI is used at {}, but it must not be declared"
    InvalidElementNamePrefix,     // "the 'xmlns' prefix is used at {}, but it must not be"
    UnexpectedDeclaration,        // "unexpected XML declaration at {}"
    InvalidName,                  // "invalid name token at {}"
    NonXmlChar,                   // "a non-XML character {} found at {}"
    InvalidChar,                  // "expected '{}' not '{}' at {}"
    InvalidCharMultiple,          // "expected {} not '{}' at {}"
    InvalidString,                // "expected '{}' at {}"
    InvalidExternalId,            // "invalid ExternalID at {}"
    InvalidComment,               // "comment at {} contains '--'"
    InvalidCharacterData,         // "']]>' at {} is not allowed inside a character data"
    UnknownToken,                 // "unknown token at {}"
    NamespacesLimitReached,       // "more than 2^16 unique namespaces were parsed"
    AttributesLimitReached,       // "more than 2^32 attributes were parsed"
    NodesLimitReached,            // "nodes limit reached"
    DtdDetected,                  // "XML with DTD detected"
    DepthLimitReached,            // "nesting too deep at {}"
    EntityExpansionLimitReached,  // "entity expansion limit reached at {}"
    UnsupportedEncoding,          // "the document is encoded as '{}' (at {}), but it must be UTF-8"
    AttributesPerElementLimitReached,   // "more than {} attributes on one element at {}"
    NamespaceDeclarationsLimitReached,  // "more than {} namespace declarations on one
                                        // element at {}"
    NamespacesInScopeLimitReached,      // "more than {} namespace bindings in scope at {}"
    OutOfMemory,                        // "not enough memory to read the document"
};

// A document that does not parse: the kind, the finished message text (with
// the position as "line:column" where the message has one) and the position.
struct Error {
    ErrorKind kind;
    std::string text;
    TextPos pos;
    const std::string& message() const { return text; }
};

enum class NodeType : std::uint8_t { Document, Element, Text, Comment, ProcessingInstruction };

using NodeId = std::uint32_t;
inline constexpr NodeId NO_NODE = UINT32_MAX;

class Document;

struct NamespaceBinding {
    std::string_view prefix;  // empty for the default namespace
    std::string_view uri;     // empty for an undeclaration (xmlns="")
};

struct Attribute {
    std::string_view namespace_uri;  // empty when the attribute has no namespace
    std::string_view prefix;         // as written, empty when none
    std::string_view local_name;
    std::string_view value;  // normalised as XML prescribes, references resolved
    Range range;             // from the first byte of the name to the closing quote (inclusive)
    Range value_range;       // the raw value between the quotes
};

// A light handle to one node; valid while its Document lives.
class Node {
  public:
    Node() = default;
    Node(const Document* doc, NodeId id) : doc_(doc), id_(id) {}

    NodeId id() const { return id_; }
    const Document& document() const { return *doc_; }
    NodeType type() const;
    bool is_element() const { return type() == NodeType::Element; }
    bool is_text() const { return type() == NodeType::Text; }

    // The node's bytes: an element from the "<" of its start tag to the end of
    // its end tag or of "/>"; a text node from its first to its last raw byte
    // (several adjacent text and CDATA pieces are one node and one range); a
    // comment or processing instruction from "<" to ">"; the document node is
    // the whole text.
    Range range() const;

    // Elements.
    std::string_view namespace_uri() const;  // empty when none
    std::string_view prefix() const;         // as written in the start tag
    std::string_view local_name() const;
    // The attributes in document order; namespace declarations (xmlns,
    // xmlns:p) are not attributes here.
    std::span<const Attribute> attributes() const;
    std::optional<std::string_view> attribute(std::string_view local_name) const;  // no namespace
    std::optional<std::string_view> attribute(std::string_view namespace_uri,
                                              std::string_view local_name) const;
    // The bindings in scope: the element's own declarations in attribute order,
    // then those in scope at its parent that it does not redeclare.
    std::span<const NamespaceBinding> namespaces() const;
    // The URI bound to a prefix in scope ("" for the default namespace); "xml"
    // always gives XML_NAMESPACE. None when unbound or undeclared.
    std::optional<std::string_view> lookup_namespace_uri(std::string_view prefix) const;
    // Byte range of the start tag, "<" to ">".
    Range start_tag_range() const;

    // Text and comment nodes: the text, references resolved for text nodes.
    // Processing instructions: the data. Empty for other kinds.
    std::string_view text() const;
    // Processing instructions: the target.
    std::string_view pi_target() const;

    // Navigation; a null Node (is_null()) when there is none.
    bool is_null() const { return doc_ == nullptr || id_ == NO_NODE; }
    explicit operator bool() const { return !is_null(); }
    Node parent() const;
    Node first_child() const;
    Node last_child() const;
    Node next_sibling() const;
    Node previous_sibling() const;
    bool has_children() const { return !first_child().is_null(); }

    // Children in document order: for (Node child : node.children()).
    class ChildIterator;
    struct Children;
    Children children() const;

    // The concatenated text of all text nodes below (or of this text node).
    std::string text_content() const;

    bool operator==(const Node& other) const { return doc_ == other.doc_ && id_ == other.id_; }

  private:
    const Document* doc_ = nullptr;
    NodeId id_ = NO_NODE;
};

class Node::ChildIterator {
  public:
    ChildIterator() = default;
    explicit ChildIterator(Node n) : node_(n) {}
    Node operator*() const { return node_; }
    ChildIterator& operator++() {
        node_ = node_.next_sibling();
        return *this;
    }
    bool operator==(const ChildIterator& other) const { return node_.id_ == other.node_.id_; }

  private:
    Node node_{nullptr, NO_NODE};
};

struct Node::Children {
    Node first;
    ChildIterator begin() const { return ChildIterator(first); }
    ChildIterator end() const { return ChildIterator(); }
};

inline Node::Children Node::children() const { return Children{first_child()}; }

class Document {
  public:
    static std::expected<Document, Error> parse(std::string_view text, const Options& options = {});

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    std::string_view text() const;
    Node document_node() const { return Node(this, 0); }
    Node root_element() const;
    std::size_t node_count() const;
    Node node(NodeId id) const { return Node(this, id); }
    // Line and column of a byte offset into the text.
    TextPos text_pos(std::size_t offset) const;

    struct Impl;
    const Impl& impl() const { return *impl_; }

  private:
    explicit Document(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// One start tag as read_events hands it over. The views are valid during the
// call only.
struct StartTag {
    std::string_view namespace_uri;  // empty when none; one view per distinct URI
    std::string_view prefix;         // as written
    std::string_view local_name;
    // The same number for every element of the text with this name as written
    // and this namespace, from 0.
    std::uint32_t name_id = 0;
    // As Node::attributes and Node::namespaces give them.
    std::span<const Attribute> attributes;
    std::span<const NamespaceBinding> namespaces;
    // The same number for elements with the same bindings in scope (0: none
    // but those of the document's start).
    std::uint32_t scope_id = 0;
    Range range;  // "<" to ">"
};

// Receives the nodes of a text in document order: each element between its
// start_element and end_element, adjacent text and CDATA as one text call.
class Handler {
  public:
    virtual ~Handler() = default;
    virtual void start_element(const StartTag& tag) = 0;
    virtual void end_element() = 0;
    // Text, comment and instruction views are valid during the call only.
    virtual void text(std::string_view text) = 0;
    virtual void comment(std::string_view text) = 0;
    virtual void processing_instruction(std::string_view target, std::string_view data) = 0;
};

// Reads a text as Document::parse does, with the same checks, limits and
// errors, and hands its nodes to `handler` as they are read instead of keeping
// a tree (for callers that build a tree of their own). On an error the
// handler has received the nodes read before it.
std::expected<void, Error> read_events(std::string_view text, Handler& handler,
                                       const Options& options = {});

}  // namespace tovik_xmltree
