#include "text.hpp"

#include <cstdint>

#include <tovik_common/utf8.hpp>

namespace tovik_xml_patch::text {

namespace {

bool is_white_space(char32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

}  // namespace

bool is_char_boundary(std::string_view s, std::size_t offset) {
    if (offset > s.size()) return false;
    if (offset == s.size()) return true;
    return (static_cast<unsigned char>(s[offset]) & 0xC0) != 0x80;
}

std::size_t white_space_at(std::string_view s) {
    if (s.empty()) return 0;
    std::size_t len = 0;
    const char32_t c = tovik_common::utf8::next_loose(s, len);
    return is_white_space(c) ? len : 0;
}

std::size_t white_space_before_end(std::string_view s) {
    if (s.empty()) return 0;
    std::size_t start = s.size() - 1;
    while (start > 0 && s.size() - start < 4 && !is_char_boundary(s, start)) --start;
    std::size_t len = 0;
    const char32_t c = tovik_common::utf8::next_loose(s.substr(start), len);
    return (start + len == s.size() && is_white_space(c)) ? len : 0;
}

std::string_view trim(std::string_view s) {
    while (std::size_t n = white_space_at(s)) s.remove_prefix(n);
    while (std::size_t n = white_space_before_end(s)) s.remove_suffix(n);
    return s;
}

std::string_view trim_end_xml(std::string_view s) {
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

}  // namespace tovik_xml_patch::text
