#include "text.hpp"

#include <openssl/evp.h>

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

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

namespace {

bool hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length of one character as a citation shows it at the start of `rest`:
// an escape or a UTF-8 character other than a quote; 0 for none.
std::size_t shown_character(std::string_view rest) {
    if (rest.empty() || rest.front() == '"') return 0;
    if (rest.front() != '\\') {
        char32_t c = 0;
        return tovik_common::utf8::decode(rest.data(), rest.data() + rest.size(), c);
    }
    if (rest.size() < 2) return 0;
    switch (rest[1]) {
        case '"':
        case '\\':
        case 't':
        case 'n':
        case 'r':
        case '0':
            return 2;
        case 'x':
            return rest.size() >= 4 && hex_digit(rest[2]) && hex_digit(rest[3]) ? 4 : 0;
        case 'u': {
            if (rest.size() < 4 || rest[2] != '{') return 0;
            std::size_t at = 3;
            while (at < rest.size() && hex_digit(rest[at])) ++at;
            return at > 3 && at < rest.size() && rest[at] == '}' ? at + 1 : 0;
        }
        default:
            return 0;
    }
}

// The length of the citation `cited` gives of a longer text, "\"…\" (N
// characters)", at the start of `rest`; 0 when none starts there.
std::size_t citation(std::string_view rest) {
    if (rest.empty() || rest.front() != '"') return 0;
    std::size_t at = 1;
    for (std::size_t shown = 0; shown < CITED_CHARACTERS; ++shown) {
        const auto length = shown_character(rest.substr(at));
        if (length == 0) return 0;
        at += length;
    }
    constexpr std::string_view OPEN = "…\" (", CLOSE = " characters)";
    if (!rest.substr(at).starts_with(OPEN)) return 0;
    at += OPEN.size();
    const auto digits = at;
    while (at < rest.size() && rest[at] >= '0' && rest[at] <= '9') ++at;
    if (at == digits || !rest.substr(at).starts_with(CLOSE)) return 0;
    return at + CLOSE.size();
}

}  // namespace

std::string cited_once(std::string_view text) {
    // Each citation counts as one character of the words around it.
    std::size_t citations = 0, characters = 0;
    for (std::size_t at = 0; at < text.size() && characters <= CITED_CHARACTERS; ++characters) {
        if (const auto length = citation(text.substr(at))) {
            at += length;
            ++citations;
            continue;
        }
        char32_t c = 0;
        const auto length =
            tovik_common::utf8::decode(text.data() + at, text.data() + text.size(), c);
        at += std::max<std::size_t>(length, 1);
    }
    if (citations > 0 && characters <= CITED_CHARACTERS) return std::string(text);
    return cited(text);
}

bool is_long(std::string_view text) { return text.size() > LONG_VALUE && width(text) > LONG_VALUE; }

namespace {

// The byte at which character `character` of the text starts (its size past the end).
std::size_t byte_of(std::string_view text, std::size_t character) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size() && seen < character; ++seen) {
        char32_t c = 0;
        at += std::max<std::size_t>(
            tovik_common::utf8::decode(text.data() + at, text.data() + text.size(), c), 1);
    }
    return at;
}

// The part of a long value a citation shows: LONG_VALUE characters from
// character `from`, which moves back so that the part is never shorter.
struct Shown {
    std::size_t from;
    std::string_view part;
    bool more;  // characters follow the part
};

Shown shown(std::string_view text, std::size_t from) {
    const auto characters = width(text);
    from = std::min(from, characters - LONG_VALUE);
    const auto start = byte_of(text, from);
    const auto rest = text.substr(start);
    const auto end = byte_of(rest, LONG_VALUE);
    return {from, rest.substr(0, end), end < rest.size()};
}

}  // namespace

std::string value(std::string_view text, std::size_t from) {
    if (!is_long(text)) return std::string(text);
    const auto part = shown(text, from);
    if (part.from == 0) return tovik_common::text::cited(text, LONG_VALUE);
    const auto quoted = tovik_common::text::debug_quoted(part.part);
    return fmt::format("\"…{}{}\" ({} characters, shown from character {})",
                       std::string_view(quoted).substr(1, quoted.size() - 2), part.more ? "…" : "",
                       width(text), part.from + 1);
}

nlohmann::ordered_json value_data(std::string_view text, std::size_t from) {
    if (!is_long(text)) return std::string(text);
    const auto part = shown(text, from);
    nlohmann::ordered_json out;
    out["cut"] = true;
    out["characters"] = width(text);
    out["from"] = part.from;
    out["text"] = std::string(part.part);
    return out;
}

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
