// Built-in character encodings: name lookup and whole-text decoding to UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tovik_xml::encoding {

// A decoder of one built-in encoding (numbers: 2 UTF-16LE, 3 UTF-16BE, 10-18 ISO-8859-1 to -9, 22
// US-ASCII, 23 UTF-16, 25-30 ISO-8859-10, -11, -13, -14, -15, -16, 31 windows-1252).
struct Handler {
    int number = 0;
    std::string name;
};

// The input is UTF-8 already: nothing to convert.
struct Utf8Marker {};

inline constexpr std::uint32_t ERR_UNSUPPORTED_ENCODING = 32;

// Looks the name up (ASCII case ignored) among the known names and aliases. Error 32 for an unknown
// name or an encoding without a converter.
std::variant<Handler, Utf8Marker, std::uint32_t> create_char_encoding_handler(
    std::string_view name);
// The handler of a built-in encoding by number; none when the number has no converter (1 is UTF-8:
// no handler).
std::optional<Handler> handler_for_number(int number);

enum class DecodeState { Complete, Incomplete, Invalid };
struct Decoded {
    std::string text;
    DecodeState state = DecodeState::Complete;
};
// Decodes a whole byte text to UTF-8: complete, complete up to a sequence cut by the end, or
// stopped at invalid input (the text decoded so far). None when the handler has no decoder.
std::optional<Decoded> decode_all(const Handler& handler, std::string_view bytes);

}  // namespace tovik_xml::encoding
