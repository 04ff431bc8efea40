// Constraining facets (XML Schema Part 2, section 4.3).
#include "tovik_xsd/datatypes/facets.hpp"

#include <limits>

#include <tovik_common/utf8.hpp>
#include <tovik_xml/regexp.hpp>

#include "tovik_xsd/datatypes/compare.hpp"

namespace tovik_xsd::datatypes::facets {

using namespace schemas_internals;

namespace {

const SchemaVal* first_value(const SchemaFacet& f) {
    if (!f.computed || f.computed->empty()) return nullptr;
    return &f.computed->front();
}

const SchemaValDecimal* decimal_of(const SchemaVal* v) {
    if (!v || v->v.index() != 1) return nullptr;
    return &std::get<ValDecimal>(v->v).dec;
}

bool integer_facet(const SchemaFacet& f, std::uint32_t t1, std::uint32_t t2) {
    const SchemaVal* v = first_value(f);
    const SchemaValDecimal* d = decimal_of(v);
    if (!d) return false;
    std::uint32_t t = v->type();
    return (t == t1 || t == t2) && d->is_integer();
}

std::uint64_t utf8_chars(std::string_view s) { return tovik_common::utf8::count(s); }

}  // namespace

std::uint64_t get_facet_value_as_ulong(const SchemaFacet& facet) {
    const SchemaValDecimal* d = decimal_of(first_value(facet));
    if (!d) return 0;
    std::string_view body = std::string_view(d->digits).substr(1);
    std::uint64_t v = 0;
    std::size_t i = 0;
    for (; i < body.size() && body[i] >= '0' && body[i] <= '9'; ++i) {
        std::uint64_t dg = static_cast<std::uint64_t>(body[i] - '0');
        if (v > (std::numeric_limits<std::uint64_t>::max() - dg) / 10)
            return std::numeric_limits<std::uint64_t>::max();
        v = v * 10 + dg;
    }
    if (i == 0) return std::numeric_limits<std::uint64_t>::max();
    return v;
}

std::uint64_t value_length(std::uint32_t type, std::optional<std::string_view> text,
                           const SchemaVal* value, std::uint32_t ws) {
    if (value && value->v.index() == 5) return std::get<ValHexBinary>(value->v).octets;
    if (value && value->v.index() == 6) return std::get<ValBase64Binary>(value->v).octets;
    if (!text) return 0;
    switch (type) {
        case XS_TOKEN:
        case XS_LANGUAGE:
        case XS_NMTOKEN:
        case XS_NAME:
        case XS_NCNAME:
        case XS_ID:
        case XS_IDREF:
        case XS_ANYURI:
            return compare::norm_len(*text);
        case XS_STRING:
        case XS_NORMALIZED_STRING:
            if (ws == WS_COLLAPSE) return compare::norm_len(*text);
            if (ws == WS_PRESERVE || ws == WS_REPLACE) return utf8_chars(*text);
            return type == XS_STRING ? utf8_chars(*text) : compare::norm_len(*text);
        default:
            return 0;
    }
}

LengthResult validate_length_facet_internal(const SchemaFacet& facet, std::uint32_t type,
                                            std::optional<std::string_view> text,
                                            const SchemaVal* value, std::uint32_t ws) {
    if (facet.kind != FACET_LENGTH && facet.kind != FACET_MAX_LENGTH &&
        facet.kind != FACET_MIN_LENGTH)
        return {0, FACET_INTERNAL};
    if (!integer_facet(facet, XS_NON_NEGATIVE_INTEGER, XS_DECIMAL)) return {0, FACET_INTERNAL};
    bool binary = value && (value->v.index() == 5 || value->v.index() == 6);
    if ((type == XS_QNAME || type == XS_NOTATION) && !binary) return {0, FACET_OK};
    std::uint64_t len = value_length(type, text, value, ws);
    std::uint64_t n = get_facet_value_as_ulong(facet);
    int code = FACET_OK;
    if (facet.kind == FACET_MIN_LENGTH && len < n) code = ERR_MIN_LENGTH;
    if (facet.kind == FACET_MAX_LENGTH && len > n) code = ERR_MAX_LENGTH;
    if (facet.kind == FACET_LENGTH && len != n) code = ERR_LENGTH;
    return {len, code};
}

int validate_facet_internal(const SchemaFacet& facet, std::uint32_t facet_ws, std::uint32_t type,
                            std::optional<std::string_view> text, const SchemaVal* value,
                            std::uint32_t value_ws) {
    tovik_xml::regexp::ExecBudget budget;
    return validate_facet_internal(facet, facet_ws, type, text, value, value_ws, budget);
}

int validate_facet_internal(const SchemaFacet& facet, std::uint32_t facet_ws, std::uint32_t type,
                            std::optional<std::string_view> text, const SchemaVal* value,
                            std::uint32_t value_ws, tovik_xml::regexp::ExecBudget& budget) {
    const SchemaVal* fv = first_value(facet);
    switch (facet.kind) {
        case FACET_MIN_INCLUSIVE:
        case FACET_MIN_EXCLUSIVE:
        case FACET_MAX_INCLUSIVE:
        case FACET_MAX_EXCLUSIVE: {
            if (!fv || !value) return FACET_INTERNAL;
            int c = compare::compare_values(*value, *fv);
            if (c == 3) return FACET_INTERNAL;
            switch (facet.kind) {
                case FACET_MIN_INCLUSIVE:
                    return (c == 0 || c == 1) ? FACET_OK : ERR_MIN_INCLUSIVE;
                case FACET_MIN_EXCLUSIVE:
                    return c == 1 ? FACET_OK : ERR_MIN_EXCLUSIVE;
                case FACET_MAX_INCLUSIVE:
                    return (c == -1 || c == 0) ? FACET_OK : ERR_MAX_INCLUSIVE;
                default:
                    return c == -1 ? FACET_OK : ERR_MAX_EXCLUSIVE;
            }
        }
        case FACET_TOTAL_DIGITS:
        case FACET_FRACTION_DIGITS: {
            if (!integer_facet(facet, XS_POSITIVE_INTEGER, XS_NON_NEGATIVE_INTEGER))
                return FACET_INTERNAL;
            const SchemaValDecimal* d = decimal_of(value);
            if (!d) return FACET_INTERNAL;
            std::uint32_t vt = value->type();
            if (vt != XS_DECIMAL && !(vt >= XS_INTEGER && vt <= XS_UNSIGNED_BYTE))
                return FACET_INTERNAL;
            std::uint64_t n = get_facet_value_as_ulong(facet);
            if (facet.kind == FACET_TOTAL_DIGITS)
                return n < d->significant_digit_count() ? ERR_TOTAL_DIGITS : FACET_OK;
            return (d->is_integer() || n >= d->fractional_places) ? FACET_OK : ERR_FRACTION_DIGITS;
        }
        case FACET_PATTERN: {
            if (!text) return FACET_INTERNAL;
            std::string_view subject = *text;
            if (value && value->v.index() == 0) {
                std::uint32_t vt = value->type();
                if (vt == XS_STRING || vt == XS_NORMALIZED_STRING ||
                    (vt >= XS_TOKEN && vt <= XS_ENTITIES && vt != XS_QNAME))
                    subject = std::get<ValString>(value->v).text;
            }
            if (!facet.regexp) return FACET_INTERNAL;
            auto r = facet.regexp->exec(subject, budget);
            if (!r) return FACET_INTERNAL;
            return *r ? FACET_OK : ERR_PATTERN;
        }
        case FACET_ENUMERATION: {
            if (value_ws == WS_UNKNOWN) {
                if (facet.value && text && facet.value.view() == *text) return FACET_OK;
                return ERR_ENUMERATION;
            }
            if (!fv) return FACET_INTERNAL;
            std::optional<std::string_view> ftext;
            if (facet.value) ftext = facet.value.view();
            int c = compare::compare_values_internal(fv->type(), fv, ftext, facet_ws, type, value,
                                                     text, value_ws);
            if (c == 0) return FACET_OK;
            if (c == 3) return FACET_INTERNAL;
            return ERR_ENUMERATION;
        }
        case FACET_LENGTH:
        case FACET_MAX_LENGTH:
        case FACET_MIN_LENGTH:
            return validate_length_facet_internal(facet, type, text, value, value_ws).code;
        default:
            return FACET_OK;
    }
}

}  // namespace tovik_xsd::datatypes::facets
