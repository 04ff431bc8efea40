#pragma once

// One value of a business term as read from an invoice text, with the byte
// ranges where it stands. Offsets are valid only for the exact text read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tovik_format_en16931::value {

// A byte range start..end of the XML text, the end excluded.
struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const ByteRange&) const = default;
};

enum class ValueKind : std::uint8_t {
    Element = 0,       // element content
    EmptyElement = 1,  // an element written as an empty-element tag ("/>")
    Attribute = 2,
};

struct Value {
    // Where `text` stands literally; absent when the raw text differs from it
    // (references, CDATA markup, text spread over several nodes).
    std::optional<ByteRange> span;
    // The place of the content: an attribute's raw value between the quotes;
    // an element's text children; the insertion point after ">" of an element
    // without children, or its "/>"; absent when the element has other children.
    std::optional<ByteRange> content;
    // The value, trimmed of white space at both ends.
    std::string text;
    // The matched element, "<" of its start tag to the end of its end tag.
    ByteRange element;
    ValueKind kind = ValueKind::Element;

    bool operator==(const Value&) const = default;
};

}  // namespace tovik_format_en16931::value
