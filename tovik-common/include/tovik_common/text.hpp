#pragma once

// Small text helpers every library shares: ASCII digits, the three kinds of
// white space texts are trimmed of (Unicode, ASCII, XML), and the quoted
// debug form of a text in messages.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovik_common::text {

// Whether the character is one of the ASCII digits 0 to 9 (a `char` above
// 0x7F, signed or not, is none).
constexpr bool is_ascii_digit(char32_t c) noexcept { return c >= '0' && c <= '9'; }

// Whether the character is ASCII white space as C's isspace has it in the
// "C" locale: space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool is_ascii_space(char32_t c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether the character is XML white space (XML 1.0, production 3: S ::=
// (#x20 | #x9 | #xD | #xA)+).
constexpr bool is_xml_space(char32_t c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether the code point has the Unicode White_Space property.
constexpr bool is_white_space(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Whether `offset` lies on a character boundary of the UTF-8 text; the end of
// the text counts as one, offsets past it do not.
constexpr bool is_char_boundary(std::string_view s, std::size_t offset) noexcept {
    if (offset > s.size()) return false;
    if (offset == s.size()) return true;
    return (static_cast<unsigned char>(s[offset]) & 0xC0) != 0x80;
}

// The length of the white-space character at the start of `s`, or 0.
std::size_t white_space_at(std::string_view s) noexcept;
// The length of the white-space character that ends `s`, or 0.
std::size_t white_space_before_end(std::string_view s) noexcept;
// `s` without white space at either end.
std::string_view trim(std::string_view s) noexcept;
// `s` without ASCII white space (is_ascii_space) at either end; other bytes,
// those of UTF-8 sequences among them, stay.
std::string_view trim_ascii(std::string_view s) noexcept;
// `s` without XML white space (is_xml_space) at either end.
std::string_view trim_xml(std::string_view s) noexcept;
// `s` without XML white space at its end.
std::string_view trim_xml_end(std::string_view s) noexcept;

// The text in double quotes as a message shows it: quote and backslash
// escaped, tab, line feed and carriage return as \t, \n, \r, NUL as \0, the
// other control characters (C0, DEL, C1) and the invisible format characters
// as \u{hex}, a byte that is no UTF-8 as \x{hex}. At most `max_chars`
// characters of the text are shown; a longer text ends in "…" and says how
// many characters it has in all.
std::string debug_quoted(std::string_view s, std::size_t max_chars = std::string_view::npos);

// A value as a message or an entry of a log repeats it: as given when it has
// at most `max_chars` characters, else its start quoted with the whole
// length, so that a huge value never comes back whole.
inline constexpr std::size_t CITED_CHARACTERS = 100;
std::string cited(std::string_view s, std::size_t max_chars = CITED_CHARACTERS);

// The double that the whole of `s` spells in decimal notation (an optional
// '-', digits with an optional point, an optional exponent; or the words
// "inf", "infinity", "nan" in any case), rounded to the nearest double. A
// number beyond the range of a double reads as infinity of its sign, one
// below the smallest subnormal as zero of its sign. Independent of the locale.
// Nothing when `s` is not such a number.
std::optional<double> read_double(std::string_view s) noexcept;

}  // namespace tovik_common::text
