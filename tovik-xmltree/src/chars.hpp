#pragma once

// Character classes of XML 1.0 (fifth edition) over UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovik_xmltree::chars {

// [2] Char ::= #x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] | [#x10000-#x10FFFF]
inline bool is_xml_char(char32_t c) {
    if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
    if (c <= 0xD7FF) return true;
    if (c < 0xE000) return false;
    if (c <= 0xFFFD) return true;
    return c >= 0x10000 && c <= 0x10FFFF;
}

// [4] NameStartChar
bool is_name_start(char32_t c);
// [4a] NameChar
bool is_name_char(char32_t c);

// [3] S ::= (#x20 | #x9 | #xD | #xA)+
inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A character as shown in messages: printable ASCII as itself, anything else
// as \u{hex}.
std::string show_char(char32_t c);
// A byte that does not start a valid UTF-8 sequence, as \u{hex}.
std::string show_byte(unsigned char b);

}  // namespace tovik_xmltree::chars
