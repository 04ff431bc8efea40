// What an atom matches: character values, groups of ranges, the class
// escapes of XML Schema regular expressions, categories and blocks; and the
// name comparison of content-model automata.

#include "model.hpp"
#include "tovik_xml/chvalid.hpp"
#include "tovik_xml/regexp/unicode.hpp"

namespace tovik_xml::regexp::detail {

namespace {

bool is_real_char(std::uint32_t c) {
    return !unicode::is_cat_p(c) && !unicode::is_cat_z(c) && !unicode::is_cat_c(c);
}

bool is_init_name(std::uint32_t c) { return chvalid::is_letter(c) || c == '_' || c == ':'; }

bool is_name_char(std::uint32_t c) {
    return chvalid::is_letter(c) || chvalid::is_digit(c) || chvalid::is_combining(c) ||
           chvalid::is_extender(c) || c == '-' || c == '.' || c == ':' || c == '_';
}

bool is_space(std::uint32_t c) { return c == 9 || c == 10 || c == 13 || c == 32; }

}  // namespace

int check_character_range(std::uint32_t kind, std::uint32_t c, std::uint32_t first,
                          std::uint32_t last, const std::string* block, std::int32_t block_id) {
    switch (kind) {
        case ATOM_CHARVAL:
            return first <= c && c <= last;
        case ATOM_ANYCHAR:
            return c != 10 && c != 13;
        case ATOM_ANYSPACE:
            return is_space(c);
        case ATOM_NOTSPACE:
            return !is_space(c);
        case ATOM_INITNAME:
            return is_init_name(c);
        case ATOM_NOTINITNAME:
            return !is_init_name(c);
        case ATOM_NAMECHAR:
            return is_name_char(c);
        case ATOM_NOTNAMECHAR:
            return !is_name_char(c);
        case ATOM_DECIMAL:
            return unicode::is_cat_nd(c);
        case ATOM_NOTDECIMAL:
            return !unicode::is_cat_nd(c);
        case ATOM_REALCHAR:
            return is_real_char(c);
        case ATOM_NOTREALCHAR:
            return !is_real_char(c);
        case ATOM_BLOCK: {
            if (block_id >= 0) return unicode::in_block(block_id, c) ? 1 : 0;
            if (block_id == BLOCK_UNKNOWN || !block) return -1;
            auto r = unicode::ucs_is_block(c, *block);
            if (!r) return -1;
            return *r ? 1 : 0;
        }
        default:
            if (kind >= ATOM_LETTER && kind <= ATOM_CAT_CN) return unicode::is_category(kind, c);
            return -1;
    }
}

int check_character(const Atom& atom, std::uint32_t c) {
    if (!chvalid::is_char_val(c)) return -1;
    switch (atom.kind) {
        case ATOM_CHARVAL:
            return c == atom.codepoint;
        case ATOM_EPSILON:
        case ATOM_SUBREG:
        case ATOM_STRING:
            return -1;
        case ATOM_RANGES: {
            int ret = 0;
            for (const Range& r : atom.ranges) {
                int t = check_character_range(r.kind, c, r.first, r.last,
                                              r.block ? &*r.block : nullptr, r.block_id);
                if (t >= 0 && r.complement) t = t ? 0 : 1;
                if (t < 0) {
                    if (r.negated != RANGE_PLAIN) return 0;
                    ret = 1;
                    continue;
                }
                if (r.negated == RANGE_PLAIN) {
                    if (t) ret = 1;
                } else if (r.negated == RANGE_SUBTRACTED) {
                    if (t) return 0;
                } else {
                    if (t) return 0;
                    ret = 1;
                }
            }
            return ret;
        }
        default: {
            const std::string* block = atom.value ? atom.value.get() : nullptr;
            int t = check_character_range(atom.kind, c, 0, 0, block, atom.block_id);
            if (atom.negated) return t == 1 ? 0 : (t == 0 ? 1 : 0);
            return t;
        }
    }
}

bool reg_str_equal_wildcard(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        char ca = i < a.size() ? a[i] : '\0';
        char cb = j < b.size() ? b[j] : '\0';
        if (i < a.size() && j < b.size() && ca == cb) {
            ++i;
            ++j;
            continue;
        }
        // A star on either side matches the other text up to its next bar.
        if (i < a.size() && ca == '*') {
            while (j < b.size() && b[j] != '|') ++j;
            ++i;
            continue;
        }
        if (j < b.size() && cb == '*') {
            while (i < a.size() && a[i] != '|') ++i;
            ++j;
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace tovik_xml::regexp::detail
