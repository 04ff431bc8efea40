#include "text.hpp"

#include <unicode/uchar.h>

#include <tovik_common/utf8.hpp>

namespace tovik_mcp::text {

std::size_t width(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string pad(std::string_view text, std::size_t columns) {
    std::string out(text);
    auto have = width(text);
    if (have < columns) out.append(columns - have, ' ');
    return out;
}

std::string_view trim(std::string_view text) {
    auto white_at = [&](std::size_t at, std::size_t& length) {
        char32_t cp = 0;
        length = tovik_common::utf8::decode(text.data() + at, text.data() + text.size(), cp);
        return length > 0 && u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_WHITE_SPACE);
    };
    std::size_t start = 0, length = 0;
    while (start < text.size() && white_at(start, length)) start += length;
    std::size_t end = text.size();
    while (end > start) {
        // Step back to the start of the last character.
        std::size_t at = end - 1;
        while (at > start && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
        if (!white_at(at, length) || at + length != end) break;
        end = at;
    }
    return text.substr(start, end - start);
}

}  // namespace tovik_mcp::text
