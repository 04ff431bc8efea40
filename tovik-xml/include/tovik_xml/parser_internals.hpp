// One input of the XML parser: a whole text in memory, UTF-8 after any encoding switch, ending in
// one NUL byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovik_xml::error {
struct ErrorInput;
}

namespace tovik_xml::parser_internals {

// Input flags.
inline constexpr std::uint32_t INPUT_ENCODING_SET = 1;
inline constexpr std::uint32_t INPUT_DETECTED_MASK = 14;
inline constexpr std::uint32_t INPUT_DETECTED_UTF8 = 2;
inline constexpr std::uint32_t INPUT_DETECTED_UTF16LE = 4;
inline constexpr std::uint32_t INPUT_DETECTED_UTF16BE = 6;
inline constexpr std::uint32_t INPUT_DETECTED_OTHER = 8;
inline constexpr std::uint32_t INPUT_SWITCHED_BY_DECL = 16;
inline constexpr std::uint32_t INPUT_ENCODING_ERROR = 32;
inline constexpr std::uint32_t INPUT_MARKUP_DECL = 128;

struct ParserInput {
    std::string buffer;  // text followed by exactly one NUL byte
    std::optional<std::string> name;
    std::optional<std::string> version;
    std::size_t cur = 0;
    std::size_t window_start = 0;
    std::uint64_t consumed = 0;
    std::uint32_t line = 1;
    std::uint32_t col = 1;
    std::uint32_t flags = 0;
    std::uint32_t entity = 0;
    std::uint32_t id = 0;
    bool transcoded = false;
    bool truncated = false;

    // Takes the bytes over and appends the terminating NUL.
    static ParserInput from_bytes(std::string bytes,
                                  std::optional<std::string> name = std::nullopt);

    std::size_t end() const { return buffer.size() - 1; }
    std::size_t available() const { return end() - cur; }
    unsigned char byte_at(std::size_t i) const {
        return i < buffer.size() ? static_cast<unsigned char>(buffer[i]) : 0;
    }
    unsigned char cur_byte() const { return static_cast<unsigned char>(buffer[cur]); }
    unsigned char nxt(std::size_t k) const { return byte_at(cur + k); }
    bool at_end() const { return cur >= end(); }

    // One character of n bytes with line/column accounting, never past the NUL.
    void nextl(std::size_t n);
    std::string_view remaining() const { return std::string_view(buffer).substr(cur, end() - cur); }
    std::string_view bytes_since(std::size_t start) const {
        return std::string_view(buffer).substr(start, cur - start);
    }
    bool starts_with(std::string_view bytes) const { return remaining().starts_with(bytes); }
    // Cuts the buffer at the cursor and appends the decoded text and the NUL; the window floor
    // moves to the cursor.
    void replace_tail(std::string_view decoded);

    struct Window {
        std::size_t start;
        std::size_t length;
        std::size_t offset;
    };
    Window get_window(std::size_t count) const;
    error::ErrorInput error_snapshot() const;
};

// Strict UTF-8 decoding of the first character: (code point, length), or none.
struct Utf8Char {
    std::uint32_t value;
    std::size_t length;
};
std::optional<Utf8Char> get_utf8_char(std::string_view bytes);

// Appends a code point as UTF-8 (surrogates and values above U+10FFFF as U+FFFD).
void append_utf8(std::string& out, std::uint32_t c);
// Copies bytes, replacing every invalid UTF-8 sequence by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// "file://localhost/", "file:///" or "file:/" URL to a path (percent-decoded); none for anything
// else.
std::optional<std::string> file_path_from_url(std::string_view url);

}  // namespace tovik_xml::parser_internals
