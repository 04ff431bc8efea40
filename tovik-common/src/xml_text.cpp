#include <tovik_common/xml_text.hpp>

namespace tovik_common::xml_text {

namespace {

// Appends `s`, each byte that `escaped` picks as `reference(byte)`; the runs
// between such bytes are copied whole.
template <typename Picks, typename Reference>
void append_escaped(std::string& out, std::string_view s, const Picks& escaped,
                    const Reference& reference) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!escaped(s[i])) continue;
        out.append(s, run, i - run);
        out += reference(s[i]);
        run = i + 1;
    }
    out.append(s, run, std::string_view::npos);
}

// The reference for one of & < >, or null for another byte.
const char* markup_reference(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        default:
            return nullptr;
    }
}

}  // namespace

void append_text(std::string& out, std::string_view s) {
    append_escaped(
        out, s, [](char c) { return c == '&' || c == '<' || c == '>'; }, markup_reference);
}

void append_attr(std::string& out, std::string_view s, AttrStyle style) {
    const auto escaped = [&style](char c) {
        switch (c) {
            case '&':
            case '<':
            case '>':
            case '"':
                return true;
            case '\'':
                return style.apostrophe;
            case '\t':
            case '\n':
            case '\r':
                return true;
            default:
                return false;
        }
    };
    const auto reference = [&style](char c) -> const char* {
        if (const char* markup = markup_reference(c)) return markup;
        switch (c) {
            case '"':
                return "&quot;";
            case '\'':
                return "&apos;";
            case '\t':
                return style.white_space_as_reference ? "&#9;" : " ";
            case '\n':
                return style.white_space_as_reference ? "&#10;" : " ";
            default:  // '\r'
                return style.white_space_as_reference ? "&#13;" : " ";
        }
    };
    append_escaped(out, s, escaped, reference);
}

std::string escape_text(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    append_text(out, s);
    return out;
}

std::string escape_attr(std::string_view s, AttrStyle style) {
    std::string out;
    out.reserve(s.size());
    append_attr(out, s, style);
    return out;
}

}  // namespace tovik_common::xml_text
