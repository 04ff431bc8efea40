#include "text.hpp"

#include <cstdint>

#include <fmt/format.h>

namespace tovik_format_en16931::text {
namespace {

bool is_white_space(std::uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

// Decodes the character at `i`; returns its code point and length, or a
// length of 1 and an impossible code point for a malformed byte.
std::pair<std::uint32_t, std::size_t> decode(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (len == 0 || i + len > s.size()) return {0xFFFFFFFF, 1};
    std::uint32_t cp = b0 & (0xFF >> (len + 1));
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return {0xFFFFFFFF, 1};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, len};
}

}  // namespace

std::size_t white_space_at(std::string_view s) {
    if (s.empty()) return 0;
    auto [cp, len] = decode(s, 0);
    return is_white_space(cp) ? len : 0;
}

std::size_t white_space_before_end(std::string_view s) {
    if (s.empty()) return 0;
    std::size_t i = s.size() - 1;
    std::size_t back = 0;
    while (i > 0 && back < 3 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
        --i;
        ++back;
    }
    auto [cp, len] = decode(s, i);
    if (i + len != s.size()) return 0;
    return is_white_space(cp) ? len : 0;
}

std::string_view trim(std::string_view s) {
    while (std::size_t n = white_space_at(s)) s.remove_prefix(n);
    while (std::size_t n = white_space_before_end(s)) s.remove_suffix(n);
    return s;
}

bool is_char_boundary(std::string_view s, std::size_t offset) {
    if (offset == s.size()) return true;
    if (offset > s.size()) return false;
    return (static_cast<unsigned char>(s[offset]) & 0xC0) != 0x80;
}

std::string quoted(std::string_view s) {
    std::string out = "\"";
    std::size_t i = 0;
    while (i < s.size()) {
        auto [cp, len] = decode(s, i);
        if (cp == 0xFFFFFFFF) {
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(s[i]));
        } else if (cp == '"') {
            out += "\\\"";
        } else if (cp == '\\') {
            out += "\\\\";
        } else if (cp == '\t') {
            out += "\\t";
        } else if (cp == '\r') {
            out += "\\r";
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp == 0) {
            out += "\\0";
        } else if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0xAD ||
                   (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
                   (cp >= 0x2060 && cp <= 0x2064) || cp == 0xFEFF) {
            out += fmt::format("\\u{{{:x}}}", cp);
        } else {
            out.append(s.substr(i, len));
        }
        i += len;
    }
    out += '"';
    return out;
}

}  // namespace tovik_format_en16931::text
