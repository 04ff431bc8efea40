#include "chars.hpp"

#include <fmt/format.h>
#include <tovik_common/utf8.hpp>

namespace tovik_xmltree::chars {

bool is_name_start(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    }
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

bool is_name_char(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == ':' || c == '-' || c == '.';
    }
    return is_name_start(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) ||
           (c >= 0x203F && c <= 0x2040);
}

std::string show_char(char32_t c) {
    if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F) && is_xml_char(c)) {
        std::string out;
        tovik_common::utf8::append(out, c);
        return out;
    }
    return fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
}

std::string show_byte(unsigned char b) { return fmt::format("\\u{{{:x}}}", b); }

}  // namespace tovik_xmltree::chars
