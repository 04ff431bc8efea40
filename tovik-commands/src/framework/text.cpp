#include "framework/text.hpp"

#include <cstdint>

namespace tovik_commands::text {
namespace {

bool is_space(char32_t c) {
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

// Decodes the code point starting at i; gives its length (1 for a bad byte).
char32_t decode(std::string_view t, std::size_t i, std::size_t& len) {
    auto b = static_cast<unsigned char>(t[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    if (i + n > t.size()) n = 1;
    len = n;
    if (n == 1) return b;
    char32_t c = b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k)
        c = (c << 6) | (static_cast<unsigned char>(t[i + k]) & 0x3F);
    return c;
}

// The start of the code point that ends at `end`.
std::size_t back(std::string_view t, std::size_t end) {
    std::size_t i = end - 1;
    while (i > 0 && end - i < 4 && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) --i;
    return i;
}

}  // namespace

std::string_view trim(std::string_view t) {
    std::size_t start = 0;
    while (start < t.size()) {
        std::size_t len = 1;
        if (!is_space(decode(t, start, len))) break;
        start += len;
    }
    std::size_t end = t.size();
    while (end > start) {
        std::size_t i = back(t, end);
        std::size_t len = 1;
        if (!is_space(decode(t, i, len)) || i + len != end) break;
        end = i;
    }
    return t.substr(start, end - start);
}

std::size_t chars(std::string_view t) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < t.size();) {
        std::size_t len = 1;
        decode(t, i, len);
        i += len;
        ++n;
    }
    return n;
}

std::string_view first_chars(std::string_view t, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < n && i < t.size(); ++k) {
        std::size_t len = 1;
        decode(t, i, len);
        i += len;
    }
    return t.substr(0, i);
}

}  // namespace tovik_commands::text
