#pragma once

// The XMP metadata model: a packet's encoding, header and top-level
// properties as a tree of nodes, with the accessors PDF/A asks about.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <zandor_xmp/decode.hpp>

namespace tovik_xmltree {
class Document;
}

namespace zandor_xmp {

struct XmpNode;

enum class ArrayKind { Seq, Bag, Alt };

struct XmpSimple {
    std::string text;
};
struct XmpUri {
    std::string text;  // the rdf:resource value
};
struct XmpArray {
    ArrayKind kind = ArrayKind::Seq;
    std::vector<XmpNode> items;  // one per rdf:li
};
struct XmpStruct {
    std::vector<XmpNode> fields;
};
using XmpValue = std::variant<XmpSimple, XmpUri, XmpArray, XmpStruct>;

struct XmpNode {
    std::string namespace_uri;
    std::string prefix;  // bound to namespace_uri where written; empty when none
    std::string name;    // local name
    std::optional<std::string> lang;
    XmpValue value;

    // Simple and Uri values are textual; text() is their payload, else null.
    bool is_textual() const { return text() != nullptr; }
    const std::string* text() const;
    const XmpArray* array() const { return std::get_if<XmpArray>(&value); }
    const XmpStruct* structure() const { return std::get_if<XmpStruct>(&value); }
    // The x-default item of a language alternative (else its first item).
    std::optional<std::string> language_alternative() const;
    XmpNode clone() const { return *this; }
};

// Deepest nesting of property elements accepted; deeper packets fail as an
// RDF error "Property-Element zu tief verschachtelt".
inline constexpr int MAX_PROPERTY_DEPTH = 256;

struct XmpMeta {
    std::string encoding;
    std::vector<XmpNode> properties;
    std::optional<std::string> packet_header;
    std::optional<XmpNode> extension_property;  // the last pdfaExtension:schemas

    static std::expected<XmpMeta, XmpError> parse(ByteView bytes);
    static std::expected<XmpMeta, XmpError> from_document(const tovik_xmltree::Document& document,
                                                          std::string_view encoding);

    // Accessors over the top-level properties; the first property with the
    // namespace URI and local name decides.
    const XmpNode* find(std::string_view namespace_uri, std::string_view name) const;
    std::optional<std::string> simple_text(std::string_view namespace_uri,
                                           std::string_view name) const;
    std::optional<std::string> property_prefix(std::string_view namespace_uri,
                                               std::string_view name) const;
    bool contains_ns(std::string_view namespace_uri) const;
    std::optional<std::string> create_date() const;
    std::optional<std::string> modify_date() const;
    std::optional<std::string> creator_tool() const;
    std::optional<std::string> keywords() const;
    std::optional<std::string> producer() const;
    std::optional<std::string> pdfa_conformance() const;
    std::optional<std::int64_t> pdfa_part() const;
    std::optional<std::string> title() const;
    std::optional<std::string> description() const;
    std::optional<std::vector<std::string>> creator() const;
};

}  // namespace zandor_xmp
