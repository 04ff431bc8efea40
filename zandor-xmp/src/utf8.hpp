#pragma once

// The XMP reader's lenient character walk over UTF-8 (decoding, encoding and
// validation proper are in <tovik_common/utf8.hpp>).

#include <cstddef>
#include <string_view>

namespace zandor_xmp::detail {

// Decodes the character at text[i] (valid UTF-8 assumed; a stray byte reads
// as itself) and advances i.
inline char32_t next_char(std::string_view text, std::size_t& i) {
    const auto b = static_cast<unsigned char>(text[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    if (i + static_cast<std::size_t>(len) > text.size()) len = 1;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(len);
    return c;
}

}  // namespace zandor_xmp::detail
