#pragma once

// The small splices from which new elements are made: adding an attribute to
// a start tag, choosing where a new child goes so that the parent's children
// stay in schema order, reading indentation, and the line ends of a document.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <tovik_xml_patch/format.hpp>
#include <tovik_xmltree/tree.hpp>

namespace tovik_format_en16931::binding {
class SyntaxBinding;
}

namespace tovik_xml_patch::format::splice {

// The text with ` name="value"` added at the end of the element's start-tag
// attributes (directly after its name when it has none). Present when the
// element has an attribute of that name already.
std::expected<std::string, CreateError> add_attribute(std::string_view text,
                                                      tovik_xmltree::Node element,
                                                      std::string_view name,
                                                      std::string_view value);

// Where a new child goes among the parent's children.
struct InsertPoint {
    std::size_t offset = 0;
    // True when the offset is the start of an existing following sibling.
    bool before_sibling = false;
    // A parent written as an empty-element tag is opened for the child: the
    // text from `offset` to `opened_end` (its "/>") becomes ">", and after the
    // child come a line break, the parent's indentation and `closing`, its end
    // tag. Both are empty otherwise.
    std::size_t opened_end = 0;
    std::string closing = {};
    bool operator==(const InsertPoint&) const = default;
};

// A piece spliced in at an insertion point: the new text, and the range of
// the old text replaced (empty unless a parent was opened) and of its
// replacement, which both start at `start`.
struct Spliced {
    std::string text;
    std::size_t start = 0;
    std::size_t old_end = 0;
    std::size_t new_end = 0;
};
// The text with the piece (line ends already the document's) at the point.
Spliced insert_piece(std::string_view text, const InsertPoint& point, std::string_view piece);

// The insertion point of a child named `child_name` (in the binding's
// prefixes) under `parent` of complex type `parent_type`: after the last child
// that precedes it in schema order, else before the first that follows it,
// else right after the parent's start tag (a parent written "<x/>" is opened).
std::expected<InsertPoint, CreateError> insert_offset(
    std::string_view text, tovik_xmltree::Node parent, std::string_view parent_type,
    std::string_view child_name, const tovik_format_en16931::binding::SyntaxBinding& binding);

// The blanks (spaces and tabs) between the start of the offset's line and the
// offset; nothing when anything else stands there.
std::optional<std::string_view> indent_at(std::string_view text, std::size_t offset);

// The leading spaces and tabs of the line on which the node starts.
std::string indent_of(std::string_view text, tovik_xmltree::Node node);
std::string indent_of(std::string_view text, std::size_t offset);

// One level of the document's indentation: how much deeper than its parent
// the first element child written on a line of its own stands, looking from
// the document element down; two spaces when the document shows none.
std::string indent_step(std::string_view text, tovik_xmltree::Node document_element);

// The indentation of a new child of `parent` going in at `offset`: that of
// the element child next to the offset when it stands on a line of its own,
// else of any such element child, else the parent's indentation and `step`.
std::string child_indent(std::string_view text, tovik_xmltree::Node parent, std::size_t offset,
                         std::string_view step);

// The document's line end: "\r\n" when its first line feed follows a carriage
// return, "\n" otherwise.
std::string_view line_end(std::string_view text);

// The piece with every line break (carriage return and line feed, a lone
// line feed or a lone carriage return) written as `eol`.
std::string with_line_end(std::string_view piece, std::string_view eol);

}  // namespace tovik_xml_patch::format::splice
