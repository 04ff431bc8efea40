#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <tovik_common/text.hpp>
#include <tovik_xml/chvalid.hpp>
#include <tovik_xml/parser/names.hpp>
#include <tovik_xml/parser_internals.hpp>

namespace tovik_xml::chvalid {
namespace {
struct Range16 {
    std::uint16_t low;
    std::uint16_t high;
};
#include "../encoding/tables.inc"

template <std::size_t N>
bool in_ranges(const Range16 (&table)[N], std::uint32_t c) {
    if (c > 0xFFFF) return false;
    auto it = std::upper_bound(std::begin(table), std::end(table), c,
                               [](std::uint32_t v, const Range16& r) { return v < r.low; });
    if (it == std::begin(table)) return false;
    --it;
    return c >= it->low && c <= it->high;
}
}  // namespace

bool is_base_char(std::uint32_t c) {
    if (c < 0x100)
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
               (c >= 0xD8 && c <= 0xF6) || c >= 0xF8;
    return in_ranges(BASE_CHAR_SHORT, c);
}
bool is_extender(std::uint32_t c) {
    if (c < 0x100) return c == 0xB7;
    return in_ranges(EXTENDER_SHORT, c);
}
bool is_ideographic(std::uint32_t c) {
    return c == 0x3007 || (c >= 0x3021 && c <= 0x3029) || (c >= 0x4E00 && c <= 0x9FA5);
}
bool is_letter(std::uint32_t c) { return is_base_char(c) || is_ideographic(c); }
bool is_digit(std::uint32_t c) {
    if (c < 0x100) return c >= '0' && c <= '9';
    return in_ranges(DIGIT_SHORT, c);
}
bool is_combining(std::uint32_t c) {
    if (c < 0x100) return false;
    return in_ranges(COMBINING_SHORT, c);
}

}  // namespace tovik_xml::chvalid

namespace tovik_xml::parser {

namespace {
bool scalar(std::uint32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }
}  // namespace

bool is_name_start_char_val(std::uint32_t c, bool old_rules) {
    if (!scalar(c)) return false;
    if (!old_rules) {
        if (c < 0x80)
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
        return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
               (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
               (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
               (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
               (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
               (c >= 0x10000 && c <= 0xEFFFF);
    }
    return chvalid::is_letter(c) || c == '_' || c == ':';
}

bool is_name_char(std::uint32_t c, bool old_rules) {
    if (!scalar(c)) return false;
    if (!old_rules) {
        if (is_name_start_char_val(c, false)) return true;
        return c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
               (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
    }
    return chvalid::is_letter(c) || chvalid::is_digit(c) || c == '.' || c == '-' || c == '_' ||
           c == ':' || chvalid::is_combining(c) || chvalid::is_extender(c);
}

}  // namespace tovik_xml::parser

namespace tovik_xml::parser::names {

namespace {

// ASCII name characters, the same under both rule sets (XML 1.0 fifth
// edition, [4] and [4a]; fourth edition, Appendix B).
constexpr bool ascii_name_start(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}
constexpr bool ascii_name_char(unsigned char c) {
    return ascii_name_start(c) || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

// For each ASCII byte: 1 when it may start a name, 2 when it may continue one.
constexpr std::array<std::uint8_t, 128> ASCII_NAME_CLASS = [] {
    std::array<std::uint8_t, 128> table{};
    for (unsigned c = 0; c < 128; ++c) {
        const auto b = static_cast<unsigned char>(c);
        table[c] =
            static_cast<std::uint8_t>((ascii_name_start(b) ? 1 : 0) | (ascii_name_char(b) ? 2 : 0));
    }
    return table;
}();

}  // namespace

ScanResult scan_name(std::string_view text, std::size_t max_length, unsigned flags) {
    bool ncname = (flags & SCAN_NCNAME) != 0;
    bool nmtoken = (flags & SCAN_NMTOKEN) != 0;
    bool old = (flags & SCAN_OLD_RULES) != 0;
    auto decode = [&](std::size_t at) -> std::optional<parser_internals::Utf8Char> {
        if (at >= text.size()) return std::nullopt;
        return parser_internals::get_utf8_char(text.substr(at));
    };
    // The ASCII run at the start, without decoding; the general loop takes
    // over at the first other byte.
    std::size_t ascii = 0;
    const std::size_t limit = std::min(text.size(), max_length);
    const unsigned char stop = ncname ? ':' : 0x80;
    for (std::uint8_t need = nmtoken ? 2 : 1; ascii < limit; ++ascii, need = 2) {
        const auto c = static_cast<unsigned char>(text[ascii]);
        if (c >= 0x80) break;
        if ((ASCII_NAME_CLASS[c] & need) == 0 || c == stop) return {true, ascii};
    }
    if (ascii == limit && limit < text.size()) {
        // The name goes on past the longest allowed, when the next byte continues it.
        const auto c = static_cast<unsigned char>(text[ascii]);
        if (c < 0x80 &&
            ((ASCII_NAME_CLASS[c] & (ascii == 0 && !nmtoken ? 1 : 2)) == 0 || c == stop))
            return {true, ascii};
        if (c < 0x80) return {false, ascii};
    }
    if (ascii == text.size()) return {true, ascii};
    if (ascii > 0) {
        std::size_t len = ascii;
        while (true) {
            auto ch = decode(len);
            if (!ch || ch->value == 0 || (ncname && ch->value == ':') ||
                !is_name_char(ch->value, old))
                break;
            if (len + ch->length > max_length) return {false, len};
            len += ch->length;
        }
        return {true, len};
    }
    auto first = decode(0);
    if (!first || first->value == 0 || (ncname && first->value == ':')) return {true, 0};
    bool ok = nmtoken ? is_name_char(first->value, old) : is_name_start_char_val(first->value, old);
    if (!ok) return {true, 0};
    if (first->length > max_length) return {false, 0};
    std::size_t len = first->length;
    while (true) {
        auto ch = decode(len);
        if (!ch || ch->value == 0 || (ncname && ch->value == ':') || !is_name_char(ch->value, old))
            break;
        if (len + ch->length > max_length) return {false, len};
        len += ch->length;
    }
    return {true, len};
}

namespace {
using tovik_common::text::trim_xml;
constexpr std::size_t NO_MAX = std::numeric_limits<std::size_t>::max();

bool validate_with(std::string_view text, bool blanks, unsigned flags) {
    if (blanks) text = trim_xml(text);
    auto r = scan_name(text, NO_MAX, flags);
    return r.length > 0 && r.length == text.size();
}
}  // namespace

bool validate_name(std::string_view text, bool blanks) { return validate_with(text, blanks, 0); }
bool validate_ncname(std::string_view text, bool blanks) {
    return validate_with(text, blanks, SCAN_NCNAME);
}
bool validate_nmtoken(std::string_view text, bool blanks) {
    return validate_with(text, blanks, SCAN_NMTOKEN);
}
bool validate_qname(std::string_view text, bool blanks) {
    if (blanks) text = trim_xml(text);
    auto r = scan_name(text, NO_MAX, SCAN_NCNAME);
    if (r.length == 0) return false;
    if (r.length < text.size() && text[r.length] == ':') {
        auto rest = text.substr(r.length + 1);
        auto r2 = scan_name(rest, NO_MAX, SCAN_NCNAME);
        if (r2.length == 0) return false;
        return r2.length == rest.size();
    }
    return r.length == text.size();
}

std::optional<std::pair<std::string_view, std::string_view>> split_qname3(std::string_view name) {
    auto pos = name.find(':');
    if (pos == std::string_view::npos || pos == 0 || pos + 1 == name.size()) return std::nullopt;
    return std::pair{name.substr(0, pos), name.substr(pos + 1)};
}

}  // namespace tovik_xml::parser::names
