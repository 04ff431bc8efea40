#pragma once

// Text helpers of the language: Unicode properties from ICU and the UTF-16
// measure that the language exposes over UTF-8 storage.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zandor_expr::text {

// The code point at s[pos]; advances pos. A malformed sequence gives U+FFFD
// and advances one byte.
char32_t next_char(std::string_view s, std::size_t& pos);
std::vector<char32_t> decode(std::string_view s);
void append(std::string& out, char32_t c);

bool is_white_space(char32_t c);
bool is_alphabetic(char32_t c);
bool is_number(char32_t c);  // general category Nd, Nl or No

bool is_ascii(std::string_view s);
std::size_t utf16_length(std::string_view s);
std::u16string to_utf16(std::string_view s);
// Lone surrogates become U+FFFD.
std::string from_utf16(std::u16string_view s);
// The UTF-16 length of s[0, byte).
std::size_t utf16_offset(std::string_view s, std::size_t byte);

// Full case mapping (one character may become several).
std::string to_upper(std::string_view s);
std::string to_lower(std::string_view s);

}  // namespace zandor_expr::text
