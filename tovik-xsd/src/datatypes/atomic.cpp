// Lexical spaces of the built-in atomic types (XML Schema Part 2, section 3).
#include "tovik_xsd/datatypes/atomic.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <tovik_common/text.hpp>
#include <tovik_xml/parser/names.hpp>
#include <tovik_xml/uri.hpp>
#include <tovik_xml/valid.hpp>

#include "tovik_xsd/datatypes/datetime.hpp"

namespace tovik_xsd::datatypes::atomic {

namespace names = tovik_xml::parser::names;
namespace tree = tovik_xml::tree;

namespace {

using tovik_common::text::is_ascii_digit;
using tovik_common::text::trim_xml;

ValueList one(SchemaVal v) {
    ValueList l;
    l.push_back(std::move(v));
    return l;
}

// decimal: [sign] digits [. digits], at least one digit; blanks around it allowed.
struct DecimalText {
    char sign = '+';
    std::string_view integral, fraction;  // leading and trailing zeros kept
};

std::optional<DecimalText> scan_decimal(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && is_blank_char(s[i])) ++i;
    DecimalText d;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) d.sign = s[i++];
    std::size_t is = i;
    while (i < s.size() && is_ascii_digit(s[i])) ++i;
    d.integral = s.substr(is, i - is);
    if (i < s.size() && s[i] == '.') {
        std::size_t fs = ++i;
        while (i < s.size() && is_ascii_digit(s[i])) ++i;
        d.fraction = s.substr(fs, i - fs);
    }
    if (d.integral.empty() && d.fraction.empty()) return std::nullopt;
    while (i < s.size() && is_blank_char(s[i])) ++i;
    if (i != s.size()) return std::nullopt;
    return d;
}

std::optional<SchemaValDecimal> parse_decimal(std::string_view s) {
    auto text = scan_decimal(s);
    if (!text) return std::nullopt;
    std::string_view ip = text->integral, fp = text->fraction;
    while (!ip.empty() && ip.front() == '0') ip.remove_prefix(1);
    while (!fp.empty() && fp.back() == '0') fp.remove_suffix(1);
    if (ip.empty()) ip = "0";
    if (fp.empty()) fp = "0";
    SchemaValDecimal d;
    d.digits.reserve(ip.size() + fp.size() + 2);
    d.digits.push_back(text->sign);
    d.digits.append(ip);
    d.digits.push_back('.');
    d.digits.append(fp);
    d.integral_places = static_cast<std::uint32_t>(ip.size());
    d.fractional_places = static_cast<std::uint32_t>(fp.size());
    return d;
}

// integer: [sign] digits; blanks around it allowed.
bool scan_integer(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && is_blank_char(s[i])) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t ds = i;
    while (i < s.size() && is_ascii_digit(s[i])) ++i;
    if (i == ds) return false;
    while (i < s.size() && is_blank_char(s[i])) ++i;
    return i == s.size();
}

std::optional<SchemaValDecimal> parse_integer(std::string_view s, bool& had_minus) {
    std::size_t i = 0;
    while (i < s.size() && is_blank_char(s[i])) ++i;
    char sign = '+';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++];
    std::size_t ds = i;
    while (i < s.size() && is_ascii_digit(s[i])) ++i;
    std::string_view digits = s.substr(ds, i - ds);
    if (digits.empty()) return std::nullopt;
    while (i < s.size() && is_blank_char(s[i])) ++i;
    if (i != s.size()) return std::nullopt;
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    had_minus = sign == '-';
    SchemaValDecimal d;
    d.digits.reserve(digits.size() + 3);
    d.digits.push_back(sign);
    d.digits.append(digits);
    d.digits.append(".0");
    d.integral_places = static_cast<std::uint32_t>(digits.size());
    d.fractional_places = 1;
    return d;
}

bool integer_in_range(std::uint32_t n, const SchemaValDecimal& d, bool had_minus) {
    auto above = [&](std::int64_t v) { return d.compare_with_integer(v) > 0; };
    auto below = [&](std::int64_t v) { return d.compare_with_integer(v) < 0; };
    switch (n) {
        case XS_INTEGER:
            return true;
        case XS_NON_POSITIVE_INTEGER:
            return !above(0);
        case XS_NEGATIVE_INTEGER:
            return below(0);
        case XS_NON_NEGATIVE_INTEGER:
            return !below(0);
        case XS_POSITIVE_INTEGER:
            return !had_minus && above(0);
        case XS_INT:
            return !above(2147483647LL) && !below(-2147483648LL);
        case XS_UNSIGNED_INT:
            return !above(4294967295LL) && !below(0);
        case XS_LONG:
            return !above(std::numeric_limits<std::int64_t>::max()) &&
                   !below(std::numeric_limits<std::int64_t>::min());
        case XS_UNSIGNED_LONG: {
            SchemaValDecimal max{"+18446744073709551615.0", 20, 1};
            return SchemaValDecimal::compare(d, max) <= 0 && !below(0);
        }
        case XS_SHORT:
            return !above(32767) && !below(-32768);
        case XS_UNSIGNED_SHORT:
            return !above(65535) && !below(0);
        case XS_BYTE:
            return !above(127) && !below(-128);
        case XS_UNSIGNED_BYTE:
            return !above(255) && !below(0);
        default:
            return false;
    }
}

std::optional<ValueList> parse_float_value(std::string_view s, bool is_float) {
    std::size_t i = 0;
    while (i < s.size() && is_blank_char(s[i])) ++i;
    auto make = [&](double d) -> ValueList {
        if (is_float) return one(SchemaVal{ValFloat{static_cast<float>(d)}});
        return one(SchemaVal{ValDouble{d}});
    };
    if (s.substr(i) == "NaN") return make(std::numeric_limits<double>::quiet_NaN());
    bool neg = false;
    std::size_t num_start = i;
    if (i < s.size() && s[i] == '-') {
        neg = true;
        ++i;
        if (s.substr(i) == "INF") return make(-std::numeric_limits<double>::infinity());
    } else if (s.substr(i) == "INF") {
        return make(std::numeric_limits<double>::infinity());
    }
    if (!neg && i < s.size() && s[i] == '+') ++i;
    std::size_t ndig = 0;
    while (i < s.size() && is_ascii_digit(s[i])) ++i, ++ndig;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_ascii_digit(s[i])) ++i, ++ndig;
    }
    if (ndig == 0) return std::nullopt;
    // An exponent marker needs at least one digit after its optional sign.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t ds = i;
        while (i < s.size() && is_ascii_digit(s[i])) ++i;
        if (i == ds) return std::nullopt;
    }
    std::size_t num_end = i;
    while (i < s.size() && is_blank_char(s[i])) ++i;
    if (i != s.size()) return std::nullopt;
    std::string num(s.substr(num_start, num_end - num_start));
    char* end = nullptr;
    if (is_float) {
        float f = std::strtof(num.c_str(), &end);
        if (end != num.c_str() + num.size()) return std::nullopt;
        return one(SchemaVal{ValFloat{f}});
    }
    double d = std::strtod(num.c_str(), &end);
    if (end != num.c_str() + num.size()) return std::nullopt;
    return one(SchemaVal{ValDouble{d}});
}

bool parse_boolean(std::string_view s, bool& out) {
    std::string_view t = trim_xml(s);
    if (t.empty()) return false;
    if (t == "true" || t == "1") return out = true, true;
    if (t == "false" || t == "0") return out = false, true;
    return false;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<ValueList> parse_hex(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && is_blank_char(s[i])) ++i;
    std::string digits;
    while (i < s.size() && hex_value(s[i]) >= 0) {
        char c = s[i++];
        digits.push_back(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    while (i < s.size() && is_blank_char(s[i])) ++i;
    if (i != s.size() || digits.size() % 2 != 0) return std::nullopt;
    auto octets = static_cast<std::uint32_t>(digits.size() / 2);
    return one(SchemaVal{ValHexBinary{std::move(digits), octets}});
}

// The value of each byte in the Base64 alphabet; the other bytes are the pad sign, white space
// or outside the lexical space.
constexpr std::int8_t B64_OTHER = -1, B64_PAD = -2, B64_SPACE = -3;
constexpr std::array<std::int8_t, 256> B64_VALUES = [] {
    std::array<std::int8_t, 256> t{};
    t.fill(B64_OTHER);
    for (int i = 0; i < 26; ++i) {
        t['A' + i] = static_cast<std::int8_t>(i);
        t['a' + i] = static_cast<std::int8_t>(i + 26);
    }
    for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<std::int8_t>(i + 52);
    t['+'] = 62;
    t['/'] = 63;
    t['='] = B64_PAD;
    for (char c : {' ', '\t', '\n', '\r'}) t[static_cast<unsigned char>(c)] = B64_SPACE;
    return t;
}();

// Base64 text: the alphabet's characters, then at most two '=', with white space anywhere between
// them (the lexical space allows spaces between the groups; tab and line ends collapse to
// spaces). Any other character makes the text invalid. `kept`, when given, receives the
// characters that count.
std::optional<std::uint64_t> scan_base64(std::string_view s, std::string* kept) {
    std::uint64_t count = 0, pad = 0;
    int last = 0;
    for (char c : s) {
        int v = B64_VALUES[static_cast<unsigned char>(c)];
        if (v >= 0) {
            if (pad > 0) return std::nullopt;
            ++count;
            last = v;
            if (kept) kept->push_back(c);
        } else if (v == B64_PAD) {
            ++pad;
            if (kept) kept->push_back(c);
        } else if (v == B64_OTHER) {
            return std::nullopt;
        }
    }
    if (pad == 0 && count % 4 != 0) return std::nullopt;
    if (pad == 1 && (count % 4 != 3 || (last & 3) != 0)) return std::nullopt;
    if (pad == 2 && (count % 4 != 2 || (last & 15) != 0)) return std::nullopt;
    if (pad > 2) return std::nullopt;
    return count / 4 * 3 + (pad == 1 ? 2 : pad == 2 ? 1 : 0);
}

std::optional<ValueList> parse_base64(std::string_view s) {
    std::string kept;
    auto octets = scan_base64(s, &kept);
    if (!octets) return std::nullopt;
    return one(SchemaVal{ValBase64Binary{std::move(kept), static_cast<std::uint32_t>(*octets)}});
}

bool uri_byte_allowed(unsigned char c) {
    return c == '!' || (c >= '#' && c <= '&') || (c >= '(' && c <= ';') || c == '=' ||
           (c >= '?' && c <= '[') || c == ']' || c == '_' || (c >= 'a' && c <= 'z') || c == '~';
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// language: 1 to 8 letters, then groups of "-" and 1 to 8 letters or digits.
bool valid_language(std::string_view s) {
    std::size_t i = 0, n = 0;
    while (i < s.size() && is_alpha(s[i])) ++i, ++n;
    if (n < 1 || n > 8) return false;
    while (i < s.size()) {
        if (s[i] != '-') return false;
        ++i;
        n = 0;
        while (i < s.size() && (is_alpha(s[i]) || is_ascii_digit(s[i]))) ++i, ++n;
        if (n < 1 || n > 8) return false;
    }
    return true;
}

bool is_attribute(Document* doc, NodeId node) {
    return doc && node != 0 && doc->has_node(node) && doc->node(node).kind == tree::ATTRIBUTE_NODE;
}

ValueList string_val(std::string_view text, std::uint32_t type) {
    return one(SchemaVal{ValString{std::string(text), type}});
}

ValueList string_value(bool build, std::string_view text, std::uint32_t type) {
    return build ? string_val(text, type) : ValueList{};
}

// The value of `value` as a `type_id`, or with `build` false only the verdict (an empty list
// when valid): the same lexical checks and ID, IDREF and ENTITY bookkeeping, no value object.
std::optional<ValueList> atomic_value(const Schema& schema, std::uint32_t type_id,
                                      std::string_view value, Document* doc, NodeId node,
                                      std::uint32_t no_whitespace_step, bool normalize_on_the_fly,
                                      bool create_string_value, bool build) {
    const auto& t = schema.type(type_id);
    std::uint32_t n = t.kind == schemas_internals::TYPE_BASIC ? t.builtin : 0;
    if (!build) {
        // Every text is in these lexical spaces, with or without its white-space step.
        switch (n) {
            case XS_STRING:
            case XS_ANYTYPE:
            case XS_ANYSIMPLETYPE:
            case XS_NORMALIZED_STRING:
            case XS_TOKEN:
                return ValueList{};
            case XS_BASE64BINARY:
                // White space is passed over by the scan as the collapsed form's would be.
                return scan_base64(value, nullptr) ? std::optional<ValueList>(ValueList{})
                                                   : std::nullopt;
            default:
                break;
        }
    }
    std::string buffer;
    std::string_view v = value;
    bool stepped = false;
    if (no_whitespace_step == 0) {
        std::uint32_t ws = builtin_whitespace(n);
        if (ws == WS_REPLACE) v = whitespace_replace(v, buffer), stepped = true;
        if (ws == WS_COLLAPSE) v = collapse_string(v, buffer), stepped = true;
    }
    switch (n) {
        case 0:
            return std::nullopt;
        case XS_STRING:
        case XS_ANYTYPE:
        case XS_ANYSIMPLETYPE:
            if (!create_string_value) return ValueList{};
            return string_value(build, v, n == XS_STRING ? XS_STRING : XS_ANYSIMPLETYPE);
        case XS_NORMALIZED_STRING: {
            std::string buf2;
            std::string_view w =
                (stepped || normalize_on_the_fly) ? whitespace_replace(v, buf2) : v;
            return string_value(build, w, XS_NORMALIZED_STRING);
        }
        case XS_TOKEN:
            return string_value(build, v, XS_TOKEN);
        case XS_DECIMAL: {
            if (!build)
                return scan_decimal(v) ? std::optional<ValueList>(ValueList{}) : std::nullopt;
            auto d = parse_decimal(v);
            if (!d) return std::nullopt;
            return one(SchemaVal{ValDecimal{std::move(*d), XS_DECIMAL}});
        }
        case XS_INTEGER:
        case XS_NON_POSITIVE_INTEGER:
        case XS_NEGATIVE_INTEGER:
        case XS_NON_NEGATIVE_INTEGER:
        case XS_POSITIVE_INTEGER:
        case XS_INT:
        case XS_UNSIGNED_INT:
        case XS_LONG:
        case XS_UNSIGNED_LONG:
        case XS_SHORT:
        case XS_UNSIGNED_SHORT:
        case XS_BYTE:
        case XS_UNSIGNED_BYTE: {
            if (!build && n == XS_INTEGER)
                return scan_integer(v) ? std::optional<ValueList>(ValueList{}) : std::nullopt;
            bool minus = false;
            auto d = parse_integer(v, minus);
            if (!d || !integer_in_range(n, *d, minus)) return std::nullopt;
            return one(SchemaVal{ValDecimal{std::move(*d), n}});
        }
        case XS_FLOAT:
        case XS_DOUBLE:
            return parse_float_value(v, n == XS_FLOAT);
        case XS_BOOLEAN: {
            bool b;
            if (!parse_boolean(v, b)) return std::nullopt;
            return one(SchemaVal{ValBoolean{b}});
        }
        case XS_TIME:
        case XS_GDAY:
        case XS_GMONTH:
        case XS_GMONTHDAY:
        case XS_GYEAR:
        case XS_GYEARMONTH:
        case XS_DATE:
        case XS_DATETIME: {
            auto d = datetime::parse_date_value(v, n);
            if (!d) return std::nullopt;
            if (!build) return ValueList{};
            return one(SchemaVal{ValDateTime{*d, n}});
        }
        case XS_DURATION: {
            auto d = datetime::parse_duration(v);
            if (!d) return std::nullopt;
            if (!build) return ValueList{};
            return one(SchemaVal{*d});
        }
        case XS_HEXBINARY:
            return parse_hex(v);
        case XS_BASE64BINARY:
            return parse_base64(v);
        case XS_ANYURI: {
            std::string cbuf;
            std::string_view c = collapse_string(v, cbuf);
            if (!c.empty()) {
                std::string copy(c);
                for (char& ch : copy)
                    if (!uri_byte_allowed(static_cast<unsigned char>(ch))) ch = '_';
                if (!tovik_xml::uri::XmlUri::parse(copy)) return std::nullopt;
            }
            return string_value(build, c, XS_ANYURI);
        }
        case XS_LANGUAGE: {
            std::string cbuf;
            std::string_view c = collapse_string(v, cbuf);
            if (!valid_language(c)) return std::nullopt;
            return string_value(build, c, XS_LANGUAGE);
        }
        case XS_NMTOKEN:
            if (!names::validate_nmtoken(v, true)) return std::nullopt;
            return string_value(build, v, XS_NMTOKEN);
        case XS_NAME: {
            if (!names::validate_name(v, true)) return std::nullopt;
            std::size_t b = 0;
            while (b < v.size() && is_blank_char(v[b])) ++b;
            std::size_t e = b;
            while (e < v.size() && !is_blank_char(v[e])) ++e;
            return string_value(build, v.substr(b, e - b), XS_NAME);
        }
        case XS_NCNAME:
            if (!names::validate_ncname(v, true)) return std::nullopt;
            return string_value(build, v, XS_NCNAME);
        case XS_ID:
            if (!names::validate_ncname(v, true)) return std::nullopt;
            if (is_attribute(doc, node) && doc->node(node).attr_type != tree::ATTR_ID) {
                if (!tovik_xml::valid::add_id_safe(*doc, trim_xml(v), node)) return std::nullopt;
            }
            return string_value(build, v, XS_ID);
        case XS_IDREF:
            if (!names::validate_ncname(v, true)) return std::nullopt;
            if (is_attribute(doc, node)) {
                tovik_xml::valid::add_ref(*doc, trim_xml(v), node);
                doc->node(node).attr_type = tree::ATTR_IDREF;
            }
            return string_value(build, v, XS_IDREF);
        case XS_IDREFS: {
            auto r = val_atomic_list_node(schema, schema.builtin(XS_IDREF), v, doc, node);
            if (r.failed) return std::nullopt;
            if (is_attribute(doc, node)) doc->node(node).attr_type = tree::ATTR_IDREFS;
            return ValueList{};
        }
        case XS_NMTOKENS: {
            auto r = val_atomic_list_node(schema, schema.builtin(XS_NMTOKEN), v, doc, node);
            if (r.failed || r.count == 0) return std::nullopt;
            return ValueList{};
        }
        case XS_ENTITY: {
            if (!doc || !names::validate_ncname(v, true)) return std::nullopt;
            auto id = doc->get_doc_entity(trim_xml(v));
            if (id == 0 || doc->entity(id).kind != tree::EXTERNAL_GENERAL_UNPARSED_ENTITY)
                return std::nullopt;
            if (is_attribute(doc, node)) doc->node(node).attr_type = tree::ATTR_ENTITY;
            return ValueList{};
        }
        case XS_ENTITIES: {
            if (!doc) return std::nullopt;
            auto r = val_atomic_list_node(schema, schema.builtin(XS_ENTITY), v, doc, node);
            if (r.failed || r.count == 0) return std::nullopt;
            if (is_attribute(doc, node)) doc->node(node).attr_type = tree::ATTR_ENTITIES;
            return ValueList{};
        }
        case XS_QNAME:
        case XS_NOTATION: {
            if (n == XS_NOTATION && !doc) return std::nullopt;
            if (!names::validate_qname(v, true)) return std::nullopt;
            std::string_view text = trim_xml(v);
            if (!doc) return one(SchemaVal{ValQName{std::string(text), std::nullopt, XS_QNAME}});
            auto split = names::split_qname3(text);
            std::string_view local = split ? split->second : text;
            std::optional<std::string> ns;
            if (split) {
                tree::NsId id = doc->search_ns(node, split->first);
                if (id == 0 || !doc->ns(id).uri) return std::nullopt;
                ns = doc->ns(id).uri.str();
            } else if (n == XS_QNAME) {
                tree::NsId id = doc->search_ns(node, std::nullopt);
                if (id != 0 && doc->ns(id).uri && doc->ns(id).uri.size() > 0)
                    ns = doc->ns(id).uri.str();
            }
            if (n == XS_NOTATION) {
                const auto* found =
                    tovik_xml::valid::get_dtd_notation_desc(doc->int_subset.get(), text);
                if (!found)
                    found = tovik_xml::valid::get_dtd_notation_desc(doc->ext_subset.get(), text);
                if (!found) return std::nullopt;
            }
            return one(SchemaVal{ValQName{std::string(local), std::move(ns), n}});
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<ValueList> val_atomic_type(const Schema& schema, std::uint32_t type_id,
                                         std::string_view value, Document* doc, NodeId node,
                                         std::uint32_t no_whitespace_step,
                                         bool normalize_on_the_fly, bool create_string_value) {
    return atomic_value(schema, type_id, value, doc, node, no_whitespace_step, normalize_on_the_fly,
                        create_string_value, true);
}

bool check_atomic_type(const Schema& schema, std::uint32_t type_id, std::string_view value,
                       Document* doc, NodeId node) {
    return atomic_value(schema, type_id, value, doc, node, 0, true, false, false).has_value();
}

ListResult val_atomic_list_node(const Schema& schema, std::uint32_t item_type_id,
                                std::string_view value, Document* doc, NodeId node) {
    ListResult r;
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && is_blank_char(value[i])) ++i;
        std::size_t s = i;
        while (i < value.size() && !is_blank_char(value[i])) ++i;
        if (i == s) break;
        if (!check_atomic_type(schema, item_type_id, value.substr(s, i - s), doc, node)) {
            r.failed = true;
            return r;
        }
        ++r.count;
    }
    return r;
}

}  // namespace tovik_xsd::datatypes::atomic
