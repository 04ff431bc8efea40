#include <tovik_common/xml_text.hpp>

namespace tovik_common::xml_text {

namespace {

// Appends the reference for one of & < >, or returns false for another byte.
bool append_markup_char(std::string& out, char c) {
    switch (c) {
        case '&':
            out += "&amp;";
            return true;
        case '<':
            out += "&lt;";
            return true;
        case '>':
            out += "&gt;";
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string escape_text(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (!append_markup_char(out, c)) out += c;
    return out;
}

std::string escape_attr(std::string_view s, AttrStyle style) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (append_markup_char(out, c)) continue;
        switch (c) {
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += style.apostrophe ? "&apos;" : "'";
                break;
            case '\t':
                out += style.white_space_as_reference ? "&#9;" : " ";
                break;
            case '\n':
                out += style.white_space_as_reference ? "&#10;" : " ";
                break;
            case '\r':
                out += style.white_space_as_reference ? "&#13;" : " ";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace tovik_common::xml_text
