#pragma once

// The white-space separated words of a UTF-8 text (any Unicode white space;
// runs of it are one separator).

#include <tovik_common/text.hpp>

#include <string_view>
#include <vector>

namespace tovik_document_view_form::text {

inline std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0, i = 0;
    bool in_word = false;
    while (i < s.size()) {
        const std::size_t ws = tovik_common::text::white_space_at(s.substr(i));
        if (ws > 0) {
            if (in_word) out.push_back(s.substr(start, i - start));
            in_word = false;
            i += ws;
            continue;
        }
        if (!in_word) start = i;
        in_word = true;
        ++i;
        while (i < s.size() && !tovik_common::text::is_char_boundary(s, i)) ++i;
    }
    if (in_word) out.push_back(s.substr(start));
    return out;
}

}  // namespace tovik_document_view_form::text
