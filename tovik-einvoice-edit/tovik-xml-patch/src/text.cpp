#include "text.hpp"

#include <cstdint>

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

// Decodes the character of `len` bytes at `s`; U+FFFD for a broken sequence.
char32_t decode(std::string_view s, std::size_t& len) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    auto cont = [&](std::size_t i) {
        return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
    };
    auto byte = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(s[i]) & 0x3F);
    };
    if (b0 < 0x80) {
        len = 1;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0 && cont(1)) {
        len = 2;
        return (static_cast<char32_t>(b0 & 0x1F) << 6) | byte(1);
    }
    if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        len = 3;
        return (static_cast<char32_t>(b0 & 0x0F) << 12) | (byte(1) << 6) | byte(2);
    }
    if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        len = 4;
        return (static_cast<char32_t>(b0 & 0x07) << 18) | (byte(1) << 12) | (byte(2) << 6) |
               byte(3);
    }
    len = 1;
    return 0xFFFD;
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
    const char32_t c = decode(s, len);
    return is_white_space(c) ? len : 0;
}

std::size_t white_space_before_end(std::string_view s) {
    if (s.empty()) return 0;
    std::size_t start = s.size() - 1;
    while (start > 0 && s.size() - start < 4 && !is_char_boundary(s, start)) --start;
    std::size_t len = 0;
    const char32_t c = decode(s.substr(start), len);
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
