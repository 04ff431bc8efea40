// Built-in character encodings: name lookup and whole-text decoding to UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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

// Converters over an output area: status 1 invalid input (the counts stop before it), 2 output
// area full (the counts stop before the character that did not fit), 4 done (all input consumed,
// or stopped before a sequence cut off by the end of the input).
enum class ConvStatus : int { Invalid = 1, OutputFull = 2, Done = 4 };
struct ConvResult {
    ConvStatus status;
    std::size_t consumed;
    std::size_t produced;
};
using Out = std::span<unsigned char>;

ConvResult utf8_to_utf8(Out out, std::string_view in);
ConvResult ascii_to_ascii(Out out, std::string_view in);
ConvResult isolat1_to_utf8(Out out, std::string_view in);
ConvResult utf8_to_isolat1(Out out, std::string_view in);
ConvResult utf16_to_utf8(Out out, std::string_view in, bool big_endian);
ConvResult utf8_to_utf16(Out out, std::string_view in, bool big_endian);
inline ConvResult utf16le_to_utf8(Out out, std::string_view in) {
    return utf16_to_utf8(out, in, false);
}
inline ConvResult utf16be_to_utf8(Out out, std::string_view in) {
    return utf16_to_utf8(out, in, true);
}
inline ConvResult utf8_to_utf16le(Out out, std::string_view in) {
    return utf8_to_utf16(out, in, false);
}
inline ConvResult utf8_to_utf16be(Out out, std::string_view in) {
    return utf8_to_utf16(out, in, true);
}

// The handler's decoding converter (the encoding to UTF-8) and encoding converter (UTF-8 to the
// encoding; the byte prefix of UTF-16, FF FE, is the caller's to write).
ConvResult decode(const Handler& handler, Out out, std::string_view in);
ConvResult encode(const Handler& handler, Out out, std::string_view in);

namespace charset {
// The single-byte table of an encoding by number (11-18, 25-31): the code
// point of each byte 0x80-0xFF, 0 where the encoding leaves the byte
// undefined; empty for any other number.
std::span<const std::uint16_t> unicode(int number);
// Its reverse: UTF-8 to the byte in at most three reads (lead byte, then one
// block of 64 per following byte), 0 for a character outside the encoding;
// empty for any other number.
std::span<const std::uint8_t> transcode(int number);
}  // namespace charset

}  // namespace tovik_xml::encoding
