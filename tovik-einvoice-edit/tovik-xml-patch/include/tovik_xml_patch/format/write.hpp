#pragma once

// Escaping texts for their place in XML and writing a new text into an
// existing value. Pure functions: they read a text and return a new one.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <tovik_format_en16931/value.hpp>
#include <tovik_xml_patch/format.hpp>

namespace tovik_xml_patch::format::write {

// Element content: "&", "<" and ">" become references; nothing else changes.
std::string escape_text(std::string_view s);
// A double-quoted attribute value: also the double quote and the apostrophe
// become references, and tab, line feed and carriage return one blank each.
std::string escape_attr(std::string_view s);

// The document text with the value's content replaced by the new text, escaped
// for its place. Line breaks written into element content take the document's
// line ends. Unsupported when the value has no content range, Mismatch when a
// range does not fit the text.
std::expected<std::string, CreateError> write_value(std::string_view text,
                                                    const tovik_format_en16931::value::Value& value,
                                                    std::string_view new_text);
// What `write_value` puts in place of the value's content range.
std::expected<std::string, CreateError> replacement(std::string_view text,
                                                    const tovik_format_en16931::value::Value& value,
                                                    std::string_view new_text);

// The qualified name in the start tag of the element at start..end ("cbc:Note"),
// as a slice of the text; nothing when the range cannot hold one.
std::optional<std::string_view> tag_name(std::string_view text, std::size_t start, std::size_t end);

}  // namespace tovik_xml_patch::format::write
