#include "text.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <tovik_common/utf8.hpp>

namespace zandor_expr::text {

char32_t next_char(std::string_view s, std::size_t& pos) {
    char32_t cp;
    const std::size_t len = tovik_common::utf8::decode(s.data() + pos, s.data() + s.size(), cp);
    if (len == 0) {
        ++pos;
        return tovik_common::utf8::REPLACEMENT;
    }
    pos += len;
    return cp;
}

std::vector<char32_t> decode(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) out.push_back(next_char(s, pos));
    return out;
}

void append(std::string& out, char32_t c) { tovik_common::utf8::append(out, c); }

bool is_white_space(char32_t c) {
    if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool is_alphabetic(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_number(char32_t c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
    return (mask & (U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK)) != 0;
}

bool is_ascii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::size_t utf16_length(std::string_view s) { return utf16_offset(s, s.size()); }

std::size_t utf16_offset(std::string_view s, std::size_t byte) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < byte;) {
        if (static_cast<unsigned char>(s[pos]) < 0x80) {
            ++pos;
            ++n;
            continue;
        }
        n += next_char(s, pos) >= 0x10000 ? 2 : 1;
    }
    return n;
}

std::u16string to_utf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) {
        const char32_t c = next_char(s, pos);
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string from_utf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            append(out,
                   0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            append(out, 0xFFFD);
        } else {
            append(out, u);
        }
    }
    return out;
}

namespace {

template <typename Map>
std::string map_case(std::string_view s, Map map) {
    const std::u16string in = to_utf16(s);
    std::u16string out(in.size() * 3 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = map(out.data(), static_cast<int32_t>(out.size()), in.data(),
                    static_cast<int32_t>(in.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(static_cast<std::size_t>(n));
        status = U_ZERO_ERROR;
        n = map(out.data(), static_cast<int32_t>(out.size()), in.data(),
                static_cast<int32_t>(in.size()), "", &status);
    }
    if (U_FAILURE(status)) return std::string(s);
    out.resize(static_cast<std::size_t>(n));
    return from_utf16(out);
}

}  // namespace

std::string to_upper(std::string_view s) {
    if (is_ascii(s)) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return out;
    }
    return map_case(s,
                    [](char16_t* d, int32_t dn, const char16_t* src, int32_t sn, const char* locale,
                       UErrorCode* st) { return u_strToUpper(d, dn, src, sn, locale, st); });
}

std::string to_lower(std::string_view s) {
    if (is_ascii(s)) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return out;
    }
    return map_case(s,
                    [](char16_t* d, int32_t dn, const char16_t* src, int32_t sn, const char* locale,
                       UErrorCode* st) { return u_strToLower(d, dn, src, sn, locale, st); });
}

}  // namespace zandor_expr::text
