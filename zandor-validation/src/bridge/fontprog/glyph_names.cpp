// Glyph-name lookups that need no font program: the Unicode value of a name,
// membership of the glyph list, and the character sets of the standard Symbol
// and ZapfDingbats fonts.

#include "cursor.hpp"

#include <algorithm>
#include <charconv>

namespace zandor_validation::bridge::fontprog {
namespace {

// The glyph names of the standard Symbol font, in byte order.
constexpr std::string_view SYMBOL_SET[] = {"Alpha",
                                           "Beta",
                                           "Chi",
                                           "Delta",
                                           "Epsilon",
                                           "Eta",
                                           "Euro",
                                           "Gamma",
                                           "Ifraktur",
                                           "Iota",
                                           "Kappa",
                                           "Lambda",
                                           "Mu",
                                           "Nu",
                                           "Omega",
                                           "Omicron",
                                           "Phi",
                                           "Pi",
                                           "Psi",
                                           "Rfraktur",
                                           "Rho",
                                           "Sigma",
                                           "Tau",
                                           "Theta",
                                           "Upsilon",
                                           "Upsilon1",
                                           "Xi",
                                           "Zeta",
                                           "aleph",
                                           "alpha",
                                           "ampersand",
                                           "angle",
                                           "angleleft",
                                           "angleright",
                                           "approxequal",
                                           "arrowboth",
                                           "arrowdblboth",
                                           "arrowdbldown",
                                           "arrowdblleft",
                                           "arrowdblright",
                                           "arrowdblup",
                                           "arrowdown",
                                           "arrowhorizex",
                                           "arrowleft",
                                           "arrowright",
                                           "arrowup",
                                           "arrowvertex",
                                           "asteriskmath",
                                           "bar",
                                           "beta",
                                           "braceex",
                                           "braceleft",
                                           "braceleftbt",
                                           "braceleftmid",
                                           "bracelefttp",
                                           "braceright",
                                           "bracerightbt",
                                           "bracerightmid",
                                           "bracerighttp",
                                           "bracketleft",
                                           "bracketleftbt",
                                           "bracketleftex",
                                           "bracketlefttp",
                                           "bracketright",
                                           "bracketrightbt",
                                           "bracketrightex",
                                           "bracketrighttp",
                                           "bullet",
                                           "carriagereturn",
                                           "chi",
                                           "circlemultiply",
                                           "circleplus",
                                           "club",
                                           "colon",
                                           "comma",
                                           "congruent",
                                           "copyrightsans",
                                           "copyrightserif",
                                           "degree",
                                           "delta",
                                           "diamond",
                                           "divide",
                                           "dotmath",
                                           "eight",
                                           "element",
                                           "ellipsis",
                                           "emptyset",
                                           "epsilon",
                                           "equal",
                                           "equivalence",
                                           "eta",
                                           "exclam",
                                           "existential",
                                           "five",
                                           "florin",
                                           "four",
                                           "fraction",
                                           "gamma",
                                           "gradient",
                                           "greater",
                                           "greaterequal",
                                           "heart",
                                           "infinity",
                                           "integral",
                                           "integralbt",
                                           "integralex",
                                           "integraltp",
                                           "intersection",
                                           "iota",
                                           "kappa",
                                           "lambda",
                                           "less",
                                           "lessequal",
                                           "logicaland",
                                           "logicalnot",
                                           "logicalor",
                                           "lozenge",
                                           "minus",
                                           "minute",
                                           "mu",
                                           "multiply",
                                           "nine",
                                           "notelement",
                                           "notequal",
                                           "notsubset",
                                           "nu",
                                           "numbersign",
                                           "omega",
                                           "omega1",
                                           "omicron",
                                           "one",
                                           "parenleft",
                                           "parenleftbt",
                                           "parenleftex",
                                           "parenlefttp",
                                           "parenright",
                                           "parenrightbt",
                                           "parenrightex",
                                           "parenrighttp",
                                           "partialdiff",
                                           "percent",
                                           "period",
                                           "perpendicular",
                                           "phi",
                                           "phi1",
                                           "pi",
                                           "plus",
                                           "plusminus",
                                           "product",
                                           "propersubset",
                                           "propersuperset",
                                           "proportional",
                                           "psi",
                                           "question",
                                           "radical",
                                           "radicalex",
                                           "reflexsubset",
                                           "reflexsuperset",
                                           "registersans",
                                           "registerserif",
                                           "rho",
                                           "second",
                                           "semicolon",
                                           "seven",
                                           "sigma",
                                           "sigma1",
                                           "similar",
                                           "six",
                                           "slash",
                                           "space",
                                           "spade",
                                           "suchthat",
                                           "summation",
                                           "tau",
                                           "therefore",
                                           "theta",
                                           "theta1",
                                           "three",
                                           "trademarksans",
                                           "trademarkserif",
                                           "two",
                                           "underscore",
                                           "union",
                                           "universal",
                                           "upsilon",
                                           "weierstrass",
                                           "xi",
                                           "zero",
                                           "zeta"};
static_assert(std::size(SYMBOL_SET) == 189);

// ZapfDingbats names its glyphs "a1" to "a206", without a80 and a113 to a116.
bool zapf_dingbats_name(std::string_view name) {
    if (name.size() < 2 || name.size() > 4 || name[0] != 'a' || name[1] == '0') return false;
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    if (ec != std::errc{} || end != name.data() + name.size()) return false;
    return n >= 1 && n <= 206 && n != 80 && (n < 113 || n > 116);
}

// Hexadecimal digits of either case, optionally after one "+".
std::optional<std::uint32_t> hex_value(std::string_view digits) {
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint32_t v = 0;
    for (char ch : digits) {
        int d;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else if (ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else
            return std::nullopt;
        v = v << 4 | static_cast<std::uint32_t>(d);
    }
    return v;
}

const AglEntry* find_agl(std::string_view name) {
    const auto list = adobe_glyph_list();
    const auto it =
        std::lower_bound(list.begin(), list.end(), name,
                         [](const AglEntry& e, std::string_view n) { return e.name < n; });
    return it != list.end() && it->name == name ? &*it : nullptr;
}

}  // namespace

std::optional<std::uint32_t> agl_lookup(std::string_view name) {
    if (name.size() == 7 && name.starts_with("uni"))
        if (const auto v = hex_value(name.substr(3))) return v;
    if (name.size() >= 5 && name.size() <= 7 && name.starts_with("u"))
        if (const auto v = hex_value(name.substr(1))) return v;
    if (const AglEntry* e = find_agl(name)) return e->code_point;
    return std::nullopt;
}

bool agl_contains(std::string_view name) { return find_agl(name) != nullptr; }

bool symbol_or_zapf_name(std::string_view name) {
    return std::binary_search(std::begin(SYMBOL_SET), std::end(SYMBOL_SET), name) ||
           zapf_dingbats_name(name);
}

}  // namespace zandor_validation::bridge::fontprog
