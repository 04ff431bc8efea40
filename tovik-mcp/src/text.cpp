#include "text.hpp"

#include <openssl/evp.h>

#include <algorithm>

#include <fmt/format.h>

#include <tovik_common/text.hpp>
#include <tovik_common/utf8.hpp>

namespace tovik_mcp::text {

std::size_t width(std::string_view text) { return tovik_common::utf8::count(text); }

std::string pad(std::string_view text, std::size_t columns) {
    std::string out(text);
    auto have = width(text);
    if (have < columns) out.append(columns - have, ' ');
    return out;
}

std::string cited(std::string_view text) {
    return tovik_common::text::cited(text, CITED_CHARACTERS);
}

std::string value(std::string_view text) { return tovik_common::text::cited(text, LONG_VALUE); }

std::string cut(std::string_view text, std::size_t count) {
    if (width(text) <= count) return std::string(text);
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size() && seen < count; ++seen) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return fmt::format("{}… ({} characters in all)", text.substr(0, at), width(text));
}

std::string base64(std::string_view bytes) {
    // EVP_EncodeBlock takes an int length: encode in pieces of whole 3-byte groups, so that
    // only the last piece is padded and the pieces join to the encoding of the whole.
    constexpr std::size_t PIECE = std::size_t{3} << 20;
    std::string out((bytes.size() + 2) / 3 * 4, '\0');
    std::size_t written = 0;
    for (std::size_t at = 0; at < bytes.size(); at += PIECE) {
        const auto size = std::min(PIECE, bytes.size() - at);
        written += static_cast<std::size_t>(EVP_EncodeBlock(
            reinterpret_cast<unsigned char*>(out.data() + written),
            reinterpret_cast<const unsigned char*>(bytes.data() + at), static_cast<int>(size)));
    }
    out.resize(written);
    return out;
}

}  // namespace tovik_mcp::text
