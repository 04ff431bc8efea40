// XML 1.0 character classes (fourth-edition Appendix B classes and the Char production).
#pragma once

#include <cstdint>

namespace tovik_xml::chvalid {

bool is_base_char(std::uint32_t c);
bool is_extender(std::uint32_t c);
bool is_ideographic(std::uint32_t c);
bool is_letter(std::uint32_t c);
bool is_digit(std::uint32_t c);
bool is_combining(std::uint32_t c);
// The Char production: 0x9, 0xA, 0xD, 0x20-0xD7FF, 0xE000-0xFFFD, 0x10000-0x10FFFF.
inline bool is_char_val(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}
inline bool is_blank_byte(unsigned char c) {
    return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0D;
}

}  // namespace tovik_xml::chvalid
