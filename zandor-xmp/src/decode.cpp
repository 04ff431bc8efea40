#include <zandor_xmp/decode.hpp>

#include <vector>

#include <tovik_common/utf8.hpp>

#include "utf8.hpp"

namespace zandor_xmp::decode {

namespace utf8 = tovik_common::utf8;

namespace {

enum class Form { Utf8, Utf16, Utf32 };

XmpError bad(const char* text) { return XmpError{XmpError::Kind::Decode, text}; }

std::expected<std::string, XmpError> utf16(ByteView b, bool little) {
    std::vector<char16_t> units;
    units.reserve(b.size() / 2);
    for (std::size_t i = 0; i + 1 < b.size(); i += 2)
        units.push_back(little ? static_cast<char16_t>(b[i] | (b[i + 1] << 8))
                               : static_cast<char16_t>((b[i] << 8) | b[i + 1]));
    std::size_t i = 0;
    while (i < units.size() && units[i] == 0xFEFF) ++i;
    std::string out;
    out.reserve(units.size());
    for (; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return std::unexpected(bad("ungültiges UTF-16"));
            utf8::append(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                                  (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return std::unexpected(bad("ungültiges UTF-16"));
        } else {
            utf8::append(out, u);
        }
    }
    return out;
}

std::expected<std::string, XmpError> utf32(ByteView b, bool little) {
    std::string out;
    out.reserve(b.size() / 4);
    for (std::size_t i = 0; i + 3 < b.size(); i += 4) {
        const char32_t c =
            little
                ? (static_cast<char32_t>(b[i]) | (static_cast<char32_t>(b[i + 1]) << 8) |
                   (static_cast<char32_t>(b[i + 2]) << 16) |
                   (static_cast<char32_t>(b[i + 3]) << 24))
                : ((static_cast<char32_t>(b[i]) << 24) | (static_cast<char32_t>(b[i + 1]) << 16) |
                   (static_cast<char32_t>(b[i + 2]) << 8) | static_cast<char32_t>(b[i + 3]));
        if (out.empty() && c == 0xFEFF) continue;
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::unexpected(bad("ungültiges UTF-32"));
        utf8::append(out, c);
    }
    return out;
}

}  // namespace

std::expected<Decoded, XmpError> decode(ByteView b) {
    const std::size_t n = b.size();
    Form form = Form::Utf8;
    bool little = false;
    std::string name = "UTF-8";
    if (n >= 2) {
        const std::uint8_t b0 = b[0], b1 = b[1];
        if (b0 == 0x00) {
            if (n >= 4 && b1 == 0x00) {
                form = Form::Utf32;
                name = (b[2] == 0xFE && b[3] == 0xFF) ? "UTF-32BE" : "UTF-32";
            } else {
                form = Form::Utf16;
                name = "UTF-16BE";
            }
        } else if (b0 <= 0x7F) {
            if (b1 != 0x00) {
                form = Form::Utf8;
            } else if (n < 4 || b[2] != 0x00) {
                form = Form::Utf16, little = true, name = "UTF-16LE";
            } else {
                form = Form::Utf32, little = true, name = "UTF-32LE";
            }
        } else if (b0 == 0xEF) {
            form = Form::Utf8;
        } else {
            little = b0 == 0xFF;
            if (b0 != 0xFE && n >= 4 && b[2] == 0x00) {
                form = Form::Utf32, name = "UTF-32";
            } else {
                form = Form::Utf16, name = "UTF-16";
            }
        }
    }
    Decoded d;
    d.encoding = name;
    switch (form) {
        case Form::Utf8: {
            ByteView rest = b;
            if (n > 2 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) rest = b.subspan(3);
            std::string_view s(reinterpret_cast<const char*>(rest.data()), rest.size());
            if (utf8::valid(s)) {
                d.text.assign(s);
            } else {
                d.text.reserve(s.size() * 2);
                for (unsigned char c : s) utf8::append(d.text, c);
            }
            break;
        }
        case Form::Utf16: {
            auto t = utf16(b, little);
            if (!t) return std::unexpected(t.error());
            d.text = std::move(*t);
            break;
        }
        case Form::Utf32: {
            auto t = utf32(b, little);
            if (!t) return std::unexpected(t.error());
            d.text = std::move(*t);
            break;
        }
    }
    return d;
}

namespace {

bool forbidden_control(char32_t c) {
    return c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}

int digit_value(char32_t c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = static_cast<int>(c - '0');
    else if (c >= 'a' && c <= 'f')
        v = static_cast<int>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
        v = static_cast<int>(c - 'A' + 10);
    return v >= 0 && v < base ? v : -1;
}

}  // namespace

std::string fix_control_chars(std::string_view text) {
    // Work on characters: the window of a reference counts characters.
    std::vector<char32_t> chars;
    chars.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) chars.push_back(detail::next_char(text, i));

    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < chars.size();) {
        const char32_t c = chars[i];
        if (forbidden_control(c)) {
            out.push_back(' ');
            ++i;
            continue;
        }
        if (c == '&') {
            const std::size_t window_end = std::min(chars.size(), i + 8);
            std::size_t semi = window_end;
            for (std::size_t k = i; k < window_end; ++k)
                if (chars[k] == ';') {
                    semi = k;
                    break;
                }
            bool replace = false;
            if (i + 1 < window_end && chars[i + 1] == '#' && semi < window_end) {
                std::size_t start = i + 2;
                int base = 10;
                if (start < window_end && (chars[start] == 'x' || chars[start] == 'X')) {
                    base = 16;
                    ++start;
                }
                if (semi >= start) {
                    std::size_t len = semi - start;
                    std::size_t d = start;
                    bool ok = len >= 1 && len <= 4;
                    if (ok && len == 1 && (chars[d] == '+' || chars[d] == '-')) ok = false;
                    if (ok && chars[d] == '+') ++d;
                    std::uint32_t value = 0;
                    for (std::size_t k = d; ok && k < semi; ++k) {
                        const int v = digit_value(chars[k], base);
                        if (v < 0)
                            ok = false;
                        else
                            value = value * static_cast<std::uint32_t>(base) +
                                    static_cast<std::uint32_t>(v);
                    }
                    if (ok && ((value >= 0xD800 && value <= 0xDFFF) ||
                               (value < 0x20 && value != 9 && value != 10 && value != 13) ||
                               value == 0x7F))
                        replace = true;
                }
            }
            if (replace) {
                out.push_back(' ');
                i = semi + 1;
                continue;
            }
        }
        utf8::append(out, c);
        ++i;
    }
    return out;
}

}  // namespace zandor_xmp::decode
