#pragma once

// Text written into XML: character data and attribute values with the
// characters that markup would otherwise take as its own escaped.

#include <string>
#include <string_view>

namespace tovik_common::xml_text {

// `s` as XML character data: "&", "<" and ">" as entity references.
std::string escape_text(std::string_view s);

// How escape_attr writes the characters a reader would otherwise change.
struct AttrStyle {
    // "'" as "&apos;" too, so that the value fits between either quote.
    bool apostrophe = false;
    // Tab, line feed and carriage return as "&#9;", "&#10;", "&#13;", which a
    // reader keeps; false writes a space, which is what attribute-value
    // normalisation makes of them on reading anyway.
    bool white_space_as_reference = true;
};

// `s` as an attribute value between double quotes: escape_text, then '"' as
// "&quot;", and the rest as `style` asks.
std::string escape_attr(std::string_view s, AttrStyle style = {});

// The same, appended to `out`.
void append_text(std::string& out, std::string_view s);
void append_attr(std::string& out, std::string_view s, AttrStyle style = {});

}  // namespace tovik_common::xml_text
