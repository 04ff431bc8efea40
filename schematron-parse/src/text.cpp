#include "text.hpp"

#include <unicode/uchar.h>
#include <tovik_common/utf8.hpp>

namespace schematron_parse::text {

bool is_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

bool is_alnum(char32_t c) {
    const auto cp = static_cast<UChar32>(c);
    return u_isUAlphabetic(cp) || u_getIntPropertyValue(cp, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::vector<std::string> split_ws(std::string_view s) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    std::size_t start = 0;
    bool in_word = false;
    while (pos < s.size()) {
        const std::size_t at = pos;
        const char32_t c = tovik_common::utf8::next_loose(s, pos);
        if (is_space(c)) {
            if (in_word) out.emplace_back(s.substr(start, at - start));
            in_word = false;
        } else if (!in_word) {
            start = at;
            in_word = true;
        }
    }
    if (in_word) out.emplace_back(s.substr(start));
    return out;
}

bool all_space(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        if (!is_space(tovik_common::utf8::next_loose(s, pos))) return false;
    }
    return true;
}

}  // namespace schematron_parse::text
