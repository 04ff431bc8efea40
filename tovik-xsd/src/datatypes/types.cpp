#include <array>

#include <tovik_common/fatal.hpp>

#include "tovik_xsd/datatypes.hpp"

namespace tovik_xsd::datatypes {

using namespace schemas_internals;

namespace {

struct BuiltinRow {
    std::string_view name;
    std::uint32_t number;
    std::uint32_t base;  // 47: none
};

// In type-id order; each base precedes the types derived from it.
constexpr std::array<BuiltinRow, 46> BUILTINS{{
    {"anyType", XS_ANYTYPE, 47},
    {"anySimpleType", XS_ANYSIMPLETYPE, XS_ANYTYPE},
    {"string", XS_STRING, XS_ANYSIMPLETYPE},
    {"decimal", XS_DECIMAL, XS_ANYSIMPLETYPE},
    {"date", XS_DATE, XS_ANYSIMPLETYPE},
    {"dateTime", XS_DATETIME, XS_ANYSIMPLETYPE},
    {"time", XS_TIME, XS_ANYSIMPLETYPE},
    {"gYear", XS_GYEAR, XS_ANYSIMPLETYPE},
    {"gYearMonth", XS_GYEARMONTH, XS_ANYSIMPLETYPE},
    {"gMonth", XS_GMONTH, XS_ANYSIMPLETYPE},
    {"gMonthDay", XS_GMONTHDAY, XS_ANYSIMPLETYPE},
    {"gDay", XS_GDAY, XS_ANYSIMPLETYPE},
    {"duration", XS_DURATION, XS_ANYSIMPLETYPE},
    {"float", XS_FLOAT, XS_ANYSIMPLETYPE},
    {"double", XS_DOUBLE, XS_ANYSIMPLETYPE},
    {"boolean", XS_BOOLEAN, XS_ANYSIMPLETYPE},
    {"anyURI", XS_ANYURI, XS_ANYSIMPLETYPE},
    {"hexBinary", XS_HEXBINARY, XS_ANYSIMPLETYPE},
    {"base64Binary", XS_BASE64BINARY, XS_ANYSIMPLETYPE},
    {"NOTATION", XS_NOTATION, XS_ANYSIMPLETYPE},
    {"QName", XS_QNAME, XS_ANYSIMPLETYPE},
    {"integer", XS_INTEGER, XS_DECIMAL},
    {"nonPositiveInteger", XS_NON_POSITIVE_INTEGER, XS_INTEGER},
    {"negativeInteger", XS_NEGATIVE_INTEGER, XS_NON_POSITIVE_INTEGER},
    {"long", XS_LONG, XS_INTEGER},
    {"int", XS_INT, XS_LONG},
    {"short", XS_SHORT, XS_INT},
    {"byte", XS_BYTE, XS_SHORT},
    {"nonNegativeInteger", XS_NON_NEGATIVE_INTEGER, XS_INTEGER},
    {"unsignedLong", XS_UNSIGNED_LONG, XS_NON_NEGATIVE_INTEGER},
    {"unsignedInt", XS_UNSIGNED_INT, XS_UNSIGNED_LONG},
    {"unsignedShort", XS_UNSIGNED_SHORT, XS_UNSIGNED_INT},
    {"unsignedByte", XS_UNSIGNED_BYTE, XS_UNSIGNED_SHORT},
    {"positiveInteger", XS_POSITIVE_INTEGER, XS_NON_NEGATIVE_INTEGER},
    {"normalizedString", XS_NORMALIZED_STRING, XS_STRING},
    {"token", XS_TOKEN, XS_NORMALIZED_STRING},
    {"language", XS_LANGUAGE, XS_TOKEN},
    {"Name", XS_NAME, XS_TOKEN},
    {"NMTOKEN", XS_NMTOKEN, XS_TOKEN},
    {"NCName", XS_NCNAME, XS_NAME},
    {"ID", XS_ID, XS_NCNAME},
    {"IDREF", XS_IDREF, XS_NCNAME},
    {"ENTITY", XS_ENTITY, XS_NCNAME},
    {"ENTITIES", XS_ENTITIES, XS_ANYSIMPLETYPE},
    {"IDREFS", XS_IDREFS, XS_ANYSIMPLETYPE},
    {"NMTOKENS", XS_NMTOKENS, XS_ANYSIMPLETYPE},
}};

bool is_primitive(std::uint32_t n) {
    return n == 1 || (n >= 3 && n <= 15) || n == 21 || n == 28 || n == 29 || n == 43 || n == 44;
}
bool is_list(std::uint32_t n) { return n == XS_NMTOKENS || n == XS_IDREFS || n == XS_ENTITIES; }

}  // namespace

std::uint32_t SchemaVal::type() const {
    switch (v.index()) {
        case 0:
            return std::get<ValString>(v).type;
        case 1:
            return std::get<ValDecimal>(v).type;
        case 2:
            return std::get<ValDateTime>(v).type;
        case 3:
            return XS_DURATION;
        case 4:
            return std::get<ValQName>(v).type;
        case 5:
            return XS_HEXBINARY;
        case 6:
            return XS_BASE64BINARY;
        case 7:
            return XS_FLOAT;
        case 8:
            return XS_DOUBLE;
        default:
            return XS_BOOLEAN;
    }
}

std::uint32_t builtin_whitespace(std::uint32_t number) {
    switch (number) {
        case XS_STRING:
        case XS_ANYTYPE:
        case XS_ANYSIMPLETYPE:
            return WS_PRESERVE;
        case XS_NORMALIZED_STRING:
            return WS_REPLACE;
        default:
            return WS_COLLAPSE;
    }
}

void init_types(Schema& schema) {
    auto& dict = *schema.dict;
    Name xsd = dict.intern(XSD_NS);
    for (const BuiltinRow& row : BUILTINS) {
        SchemaType t;
        t.kind = TYPE_BASIC;
        t.name = dict.intern(row.name);
        t.target_ns = xsd;
        t.builtin = row.number;
        auto base = schema.builtin_types.find(row.base);
        if (base != schema.builtin_types.end()) t.base_type = {ITEM_TYPE, base->second};
        t.content_type = CONTENT_BASIC;
        if (is_primitive(row.number)) {
            t.flags |= TYPE_FLAG_BUILTIN_PRIMITIVE | TYPE_FLAG_VARIETY_ATOMIC;
        } else if (is_list(row.number)) {
            t.flags |= TYPE_FLAG_VARIETY_LIST | TYPE_FLAG_HAS_FACETS;
            SchemaFacet f;
            f.kind = FACET_MIN_LENGTH;
            f.computed = std::make_shared<ValueList>();
            f.computed->push_back(
                SchemaVal{ValDecimal{SchemaValDecimal{"+1.0", 1, 1}, XS_NON_NEGATIVE_INTEGER}});
            t.facets.push_back(push_record(schema.facets, std::move(f)));
        } else if (row.number != XS_ANYTYPE && row.number != XS_ANYSIMPLETYPE) {
            t.flags |= TYPE_FLAG_VARIETY_ATOMIC;
        }
        std::uint32_t id = push_record(schema.types, std::move(t));
        schema.builtin_types[row.number] = id;
    }
    // anyType: its own base, mixed content of any elements, any attributes (both lax).
    std::uint32_t any_type = schema.builtin(XS_ANYTYPE);
    SchemaWildcard w;
    w.kind = TYPE_ANY;
    w.any = true;
    w.process_contents = PC_LAX;
    std::uint32_t wild = push_record(schema.wildcards, w);
    std::uint32_t inner =
        push_record(schema.particles, SchemaParticle{{ITEM_WILDCARD, wild}, 0, 0, UNBOUNDED, {}});
    std::uint32_t seq =
        push_record(schema.model_groups, SchemaModelGroup{TYPE_SEQUENCE, inner, {}});
    std::uint32_t outer =
        push_record(schema.particles, SchemaParticle{{ITEM_MODEL_GROUP, seq}, 0, 1, 1, {}});
    SchemaWildcard aw;
    aw.kind = TYPE_ANY_ATTRIBUTE;
    aw.any = true;
    aw.process_contents = PC_LAX;
    std::uint32_t attr_wild = push_record(schema.wildcards, aw);
    SchemaType& at = schema.type(any_type);
    at.base_type = {ITEM_TYPE, any_type};
    at.content_type = CONTENT_MIXED;
    at.content = {ITEM_PARTICLE, outer};
    at.attribute_wildcard = attr_wild;
    // Item types of the built-in lists.
    schema.type(schema.builtin(XS_ENTITIES)).content = {ITEM_TYPE, schema.builtin(XS_ENTITY)};
    schema.type(schema.builtin(XS_IDREFS)).content = {ITEM_TYPE, schema.builtin(XS_IDREF)};
    schema.type(schema.builtin(XS_NMTOKENS)).content = {ITEM_TYPE, schema.builtin(XS_NMTOKEN)};
}

std::uint32_t get_builtin_type(const Schema& schema, std::uint32_t number) {
    auto it = schema.builtin_types.find(number);
    return it == schema.builtin_types.end() ? 0 : it->second;
}

std::uint32_t get_predefined_type(const Schema& schema, std::string_view local,
                                  std::optional<std::string_view> ns) {
    if (!ns || *ns != XSD_NS) return 0;
    for (const BuiltinRow& row : BUILTINS)
        if (row.name == local) return get_builtin_type(schema, row.number);
    return 0;
}

std::string_view whitespace_replace(std::string_view text, std::string& buffer) {
    if (text.find_first_of("\t\n\r") == std::string_view::npos) return text;
    buffer.assign(text);
    for (char& c : buffer)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return buffer;
}

std::string_view collapse_string(std::string_view text, std::string& buffer) {
    std::size_t b = 0, e = text.size();
    while (b < e && is_blank_char(text[b])) ++b;
    while (e > b && is_blank_char(text[e - 1])) --e;
    std::string_view trimmed = text.substr(b, e - b);
    bool copy = false;
    for (std::size_t i = 0; i < trimmed.size() && !copy; ++i) {
        char c = trimmed[i];
        if (c == '\t' || c == '\n' || c == '\r') copy = true;
        if (c == ' ' && i + 1 < trimmed.size() && is_blank_char(trimmed[i + 1])) copy = true;
    }
    if (!copy) return trimmed;
    buffer.clear();
    bool pending = false;
    for (char c : trimmed) {
        if (is_blank_char(c)) {
            pending = true;
            continue;
        }
        if (pending) buffer.push_back(' ');
        pending = false;
        buffer.push_back(c);
    }
    return buffer;
}

std::string collapse_string(std::string_view text) {
    std::string buf;
    return std::string(collapse_string(text, buf));
}

SchemaValDecimal SchemaValDecimal::from_integer(std::int64_t n) {
    SchemaValDecimal d;
    // Magnitude through unsigned arithmetic, so the smallest value has one.
    std::uint64_t m = n < 0 ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(n)
                            : static_cast<std::uint64_t>(n);
    std::string magnitude = std::to_string(m);
    d.digits.reserve(magnitude.size() + 3);
    d.digits.push_back(n < 0 ? '-' : '+');
    d.digits.append(magnitude);
    d.digits.append(".0");
    d.integral_places = static_cast<std::uint32_t>(magnitude.size());
    d.fractional_places = 1;
    return d;
}

bool SchemaValDecimal::is_integer() const {
    return fractional_places == 1 && !digits.empty() && digits.back() == '0';
}

std::uint32_t SchemaValDecimal::significant_digit_count() const {
    std::string_view body = std::string_view(digits).substr(1);
    auto dot = body.find('.');
    std::string_view ip = body.substr(0, dot);
    std::string_view fp = dot == std::string_view::npos ? std::string_view() : body.substr(dot + 1);
    std::uint32_t n = (ip == "0" ? 0 : integral_places) + (fp == "0" ? 0 : fractional_places);
    return n == 0 ? 1 : n;
}

int SchemaValDecimal::compare(const SchemaValDecimal& x, const SchemaValDecimal& y) {
    std::string_view xb = std::string_view(x.digits).substr(1);
    std::string_view yb = std::string_view(y.digits).substr(1);
    if (xb == "0.0" && yb == "0.0") return 0;
    char xs = x.digits.empty() ? '+' : x.digits[0];
    char ys = y.digits.empty() ? '+' : y.digits[0];
    if (xs != ys) return xs == '+' ? 1 : -1;
    int mag;
    if (x.integral_places != y.integral_places) {
        mag = x.integral_places > y.integral_places ? 1 : -1;
    } else {
        std::size_t n = std::min(xb.size(), yb.size());
        int c = xb.substr(0, n).compare(yb.substr(0, n));
        if (c != 0)
            mag = c > 0 ? 1 : -1;
        else
            mag = xb.size() == yb.size() ? 0 : (xb.size() > yb.size() ? 1 : -1);
    }
    return xs == '-' ? -mag : mag;
}

int SchemaValDecimal::compare_with_integer(std::int64_t n) const {
    return compare(*this, from_integer(n));
}

SchemaVal dup_val(const SchemaVal& value) { return value; }

std::optional<ValueList> copy_value(const ValueList& values) {
    ValueList out;
    out.reserve(values.size());
    for (const SchemaVal& v : values) {
        std::size_t tag = v.v.index();
        if (tag == 0 || tag == 1 || tag == 2 || tag == 4) {
            std::uint32_t t = v.type();
            if (t == XS_NMTOKENS || t == XS_IDREFS || t == XS_ENTITIES || t == XS_ANYTYPE)
                return std::nullopt;
        }
        out.push_back(dup_val(v));
    }
    return out;
}

}  // namespace tovik_xsd::datatypes
