// Facet values and facet derivation (XML Schema Part 2, 4.3: constraints on
// facet components).
#include <tovik_xml/regexp.hpp>

#include "schema_processor/fixup.hpp"
#include "schema_processor/perror.hpp"
#include "tovik_xsd/datatypes/atomic.hpp"
#include "tovik_xsd/datatypes/compare.hpp"
#include "tovik_xsd/schema_processor/report.hpp"
#include "tovik_xsd/schema_processor/validate_simple.hpp"

namespace tovik_xsd::schema_processor::check_facets {

using namespace datatypes;

namespace {

constexpr std::string_view CHECK = "check_facet";
constexpr std::string_view DERIVE = "derive_and_validate_facets";

std::string_view kind_name(std::uint32_t kind) { return perror::facet_name(kind); }

void facet_report(SchemaParserCtxt& ctxt, std::uint32_t facet, std::string msg) {
    const SchemaFacet& f = at_id(ctxt.schema().facets, facet);
    perror::p_custom_err(ctxt, 1717, {ITEM_FACET, facet}, f.node.doc, f.node.node, msg);
}

void type_report(SchemaParserCtxt& ctxt, std::uint32_t code, std::uint32_t facet,
                 std::uint32_t type, std::string msg) {
    const SchemaFacet& f = at_id(ctxt.schema().facets, facet);
    perror::p_custom_err(ctxt, code, {ITEM_TYPE, type}, f.node.doc, f.node.node, msg);
}

// The facet kinds that take part in derivation, one slot each (the last facet of a kind).
struct FacetSlots {
    std::uint32_t length = 0, min_length = 0, max_length = 0, min_inclusive = 0, max_inclusive = 0,
                  min_exclusive = 0, max_exclusive = 0, total_digits = 0, fraction_digits = 0;
    static FacetSlots collect(const Schema& s, const std::vector<std::uint32_t>& list) {
        FacetSlots out;
        for (std::uint32_t id : list) {
            switch (at_id(s.facets, id).kind) {
                case FACET_LENGTH:
                    out.length = id;
                    break;
                case FACET_MIN_LENGTH:
                    out.min_length = id;
                    break;
                case FACET_MAX_LENGTH:
                    out.max_length = id;
                    break;
                case FACET_MIN_INCLUSIVE:
                    out.min_inclusive = id;
                    break;
                case FACET_MAX_INCLUSIVE:
                    out.max_inclusive = id;
                    break;
                case FACET_MIN_EXCLUSIVE:
                    out.min_exclusive = id;
                    break;
                case FACET_MAX_EXCLUSIVE:
                    out.max_exclusive = id;
                    break;
                case FACET_TOTAL_DIGITS:
                    out.total_digits = id;
                    break;
                case FACET_FRACTION_DIGITS:
                    out.fraction_digits = id;
                    break;
                default:
                    break;
            }
        }
        return out;
    }
};

int compared(SchemaParserCtxt& ctxt, std::uint32_t a, std::uint32_t b) {
    const Schema& s = ctxt.schema();
    const SchemaFacet& fa = at_id(s.facets, a);
    const SchemaFacet& fb = at_id(s.facets, b);
    int r = 3;
    if (fa.computed && !fa.computed->empty() && fb.computed && !fb.computed->empty())
        r = compare::compare_values(fa.computed->front(), fb.computed->front());
    if (r == 3) error::internal_err(ctxt, DERIVE, "an error occurred");
    return r;
}

void derive_facet_err(SchemaParserCtxt& ctxt, std::uint32_t facet, std::uint32_t other,
                      int relation, bool or_equal, bool of_base) {
    const Schema& s = ctxt.schema();
    std::string msg = "'";
    msg += kind_name(at_id(s.facets, facet).kind);
    msg += "' has to be";
    msg += relation == 1 ? " greater than" : relation == 0 ? " equal to" : " less than";
    if (or_equal) msg += " or equal to";
    msg += " '";
    msg += kind_name(at_id(s.facets, other).kind);
    msg += of_base ? "' of the base type" : "'";
    facet_report(ctxt, facet, msg);
}

void facet_restr_fixed_err(SchemaParserCtxt& ctxt, std::uint32_t facet) {
    facet_report(ctxt, facet, "The base type's facet is 'fixed', thus the value must not differ");
}

void facet_restr_mutual_err(SchemaParserCtxt& ctxt, std::uint32_t facet, std::uint32_t other) {
    const Schema& s = ctxt.schema();
    facet_report(ctxt, facet,
                 error::fill("It is an error for both '{}' and '{}' to be specified on the same "
                             "type definition",
                             kind_name(at_id(s.facets, facet).kind),
                             kind_name(at_id(s.facets, other).kind)));
}

}  // namespace

bool check_facet(SchemaParserCtxt& ctxt, std::uint32_t facet, std::uint32_t type) {
    Schema& s = ctxt.schema();
    SchemaFacet& f = at_id(s.facets, facet);
    std::uint32_t kind = f.kind;
    Name value = f.value;
    NodeRef node = f.node;
    switch (kind) {
        case FACET_MIN_INCLUSIVE:
        case FACET_MIN_EXCLUSIVE:
        case FACET_MAX_INCLUSIVE:
        case FACET_MAX_EXCLUSIVE:
        case FACET_ENUMERATION: {
            std::uint32_t base = queries::is_builtin(s, type) ? type : queries::base_of(s, type);
            if (base == 0) {
                error::internal_err(ctxt, CHECK, "a type user derived type has no base type");
                return true;
            }
            auto r = validate_simple::vcheck_cvc_simple_type(ctxt, node, base, value.view(), true,
                                                             true, true, false);
            if (!r) {
                if (r.error().code == validate_simple::INTERNAL) {
                    error::custom_err_text(
                        ctxt, ctxt::ERR_INTERNAL, node, perror::NO_ITEM,
                        error::fill("Internal error: {}, failed to validate the "
                                    "value '{}' of the facet '{}' against the base "
                                    "type",
                                    CHECK, value.view(), kind_name(kind)));
                    return true;
                }
                const SchemaType& bt = s.type(base);
                facet_report(
                    ctxt, facet,
                    error::fill("The value '{}' of the facet does not validate against "
                                "the base type '{}'",
                                value.view(), report::format_qname(bt.target_ns, bt.name)));
                return false;
            }
            if (!r->has_value()) {
                error::internal_err(ctxt, CHECK, "value was not computed");
                return false;
            }
            at_id(s.facets, facet).computed = std::make_shared<ValueList>(std::move(**r));
            return false;
        }
        case FACET_TOTAL_DIGITS:
        case FACET_FRACTION_DIGITS:
        case FACET_LENGTH:
        case FACET_MAX_LENGTH:
        case FACET_MIN_LENGTH: {
            std::uint32_t num =
                kind == FACET_TOTAL_DIGITS ? XS_POSITIVE_INTEGER : XS_NON_NEGATIVE_INTEGER;
            std::uint32_t bt = get_builtin_type(s, num);
            if (bt == 0) {
                error::internal_err(ctxt, CHECK, "validating facet value");
                return true;
            }
            auto v = atomic::val_atomic_type(s, bt, value.view(), nullptr, 0, 0, true, true);
            if (!v || v->empty()) {
                type_report(ctxt, 1717, facet, type,
                            error::fill("The value '{}' of the facet '{}' is not a valid '{}'",
                                        value.view(), kind_name(kind),
                                        num == XS_POSITIVE_INTEGER ? "positiveInteger"
                                                                   : "nonNegativeInteger"));
                return false;
            }
            at_id(s.facets, facet).computed = std::make_shared<ValueList>(std::move(*v));
            return false;
        }
        case FACET_PATTERN: {
            auto re = tovik_xml::regexp::Regexp::compile(value.view());
            if (re) {
                at_id(s.facets, facet).regexp = *re;
            } else {
                at_id(s.facets, facet).regexp = nullptr;
                type_report(ctxt, 1756, facet, type,
                            error::fill("The value '{}' of the facet 'pattern' is not a valid "
                                        "regular expression",
                                        value.view()));
            }
            return false;
        }
        case FACET_WHITESPACE: {
            std::string_view v = value.view();
            std::uint32_t ws = v == "preserve" ? 1 : v == "replace" ? 2 : v == "collapse" ? 3 : 0;
            if (ws == 0) {
                type_report(
                    ctxt, 1717, facet, type,
                    error::fill("The value '{}' of the facet 'whitespace' is not valid", v));
                return false;
            }
            at_id(s.facets, facet).whitespace = ws;
            return false;
        }
        default:
            return false;
    }
}

bool check_facet_values(SchemaParserCtxt& ctxt, std::uint32_t type) {
    std::uint32_t before = ctxt.nberrors;
    for (std::uint32_t f : std::vector<std::uint32_t>(ctxt.schema().type(type).facets))
        if (check_facet(ctxt, f, type)) return true;
    return ctxt.nberrors != before;
}

bool derive_and_validate_facets(SchemaParserCtxt& ctxt, std::uint32_t type) {
    Schema& s = ctxt.schema();
    std::uint32_t base = queries::base_of(s, type);
    if (base == 0) {
        error::internal_err(ctxt, DERIVE, "the type has no base type");
        return true;
    }
    if (s.type(type).facet_set.empty() && s.type(base).facet_set.empty()) return false;
    FacetSlots t = FacetSlots::collect(s, s.type(type).facet_set);
    FacetSlots b = FacetSlots::collect(s, s.type(base).facet_set);
    if (t.length && (t.min_length || t.max_length))
        facet_report(ctxt, t.length,
                     "It is an error for both 'length' and either of 'minLength' or 'maxLength' "
                     "to be specified on the same type definition");
    if (t.max_inclusive && t.max_exclusive)
        facet_restr_mutual_err(ctxt, t.max_inclusive, t.max_exclusive);
    if (t.min_inclusive && t.min_exclusive)
        facet_restr_mutual_err(ctxt, t.min_inclusive, t.min_exclusive);

    // The rows of the derivation table: T's facet, the other facet, when the answer is an
    // error, and the arguments of the report. `not_x` rows fail on every answer but x.
    enum When { IS_NOT_0, IS_MINUS_1, IS_1, NOT_MINUS_1, NOT_1 };
    struct Row {
        std::uint32_t mine, other;
        When when;
        int relation;
        bool or_equal, of_base, fixed_check;
    };
    auto fails = [](When w, int r) {
        switch (w) {
            case IS_NOT_0:
                return r != 0;
            case IS_MINUS_1:
                return r == -1;
            case IS_1:
                return r == 1;
            case NOT_MINUS_1:
                return r != -1;
            case NOT_1:
                return r != 1;
        }
        return false;
    };
    std::uint32_t len = t.length ? t.length : b.length;
    std::uint32_t minl = t.min_length ? t.min_length : b.min_length;
    std::uint32_t maxl = t.max_length ? t.max_length : b.max_length;
    std::uint32_t frac = t.fraction_digits ? t.fraction_digits : b.fraction_digits;
    std::uint32_t tot = t.total_digits ? t.total_digits : b.total_digits;
    const Row rows[] = {
        {t.length, b.length, IS_NOT_0, 0, false, true, true},
        {t.min_length, b.min_length, IS_MINUS_1, 1, true, true, true},
        {t.max_length, b.max_length, IS_1, -1, true, true, true},
        {len, minl, IS_MINUS_1, 1, true, false, false},
        {len, maxl, IS_1, -1, true, false, false},
        {t.max_inclusive, t.min_inclusive, IS_MINUS_1, 1, true, false, false},
        {t.max_inclusive, b.max_inclusive, IS_1, -1, true, true, true},
        {t.max_inclusive, b.max_exclusive, NOT_MINUS_1, -1, false, true, false},
        {t.max_inclusive, b.min_inclusive, IS_MINUS_1, 1, true, true, false},
        {t.max_inclusive, b.min_exclusive, NOT_1, 1, false, true, false},
        {t.max_exclusive, t.min_exclusive, IS_MINUS_1, 1, true, false, false},
        {t.max_exclusive, b.max_exclusive, IS_1, -1, true, true, true},
        {t.max_exclusive, b.max_inclusive, IS_1, -1, true, true, false},
        {t.max_exclusive, b.min_inclusive, NOT_1, 1, false, true, false},
        {t.max_exclusive, b.min_exclusive, NOT_1, 1, false, true, false},
        {t.min_exclusive, t.max_inclusive, NOT_MINUS_1, -1, false, false, false},
        {t.min_exclusive, b.min_exclusive, IS_MINUS_1, 1, true, true, true},
        {t.min_exclusive, b.max_inclusive, IS_1, -1, true, true, false},
        {t.min_exclusive, b.min_inclusive, IS_MINUS_1, 1, true, true, false},
        {t.min_exclusive, b.max_exclusive, NOT_MINUS_1, -1, false, true, false},
        {t.min_inclusive, t.max_exclusive, NOT_MINUS_1, -1, false, false, false},
        {t.min_inclusive, b.min_inclusive, IS_MINUS_1, 1, true, true, true},
        {t.min_inclusive, b.max_inclusive, IS_1, -1, true, true, false},
        {t.min_inclusive, b.min_exclusive, NOT_1, 1, false, true, false},
        {t.min_inclusive, b.max_exclusive, NOT_MINUS_1, -1, false, true, false},
        {t.total_digits, b.total_digits, IS_1, -1, true, true, true},
        {t.fraction_digits, b.fraction_digits, IS_1, -1, true, true, true},
        {frac, tot, IS_1, -1, true, false, false},
    };
    for (const Row& row : rows) {
        if (row.mine == 0 || row.other == 0) continue;
        int r = compared(ctxt, row.mine, row.other);
        if (r == 3) return true;
        if (fails(row.when, r))
            derive_facet_err(ctxt, row.mine, row.other, row.relation, row.or_equal, row.of_base);
        if (row.fixed_check && at_id(s.facets, row.other).fixed && r != 0)
            facet_restr_fixed_err(ctxt, row.mine);
    }
    // Inheritance of the base's facets that T does not override.
    std::vector<std::uint32_t> set = s.type(type).facet_set;
    for (std::uint32_t bf : s.type(base).facet_set) {
        const SchemaFacet& bfr = at_id(s.facets, bf);
        if (bfr.kind == FACET_PATTERN || bfr.kind == FACET_ENUMERATION) continue;
        std::uint32_t found = 0;
        for (std::uint32_t tf : set)
            if (at_id(s.facets, tf).kind == bfr.kind) {
                found = tf;
                break;
            }
        if (found == 0) {
            set.push_back(bf);
            continue;
        }
        if (bfr.kind == FACET_WHITESPACE) {
            const SchemaFacet& tfr = at_id(s.facets, found);
            if (tfr.whitespace < bfr.whitespace)
                facet_report(ctxt, found,
                             "The 'whitespace' value has to be equal to or stronger than the "
                             "'whitespace' value of the base type");
            if (tfr.whitespace != bfr.whitespace && bfr.fixed) facet_restr_fixed_err(ctxt, found);
        }
    }
    s.type(type).facet_set = std::move(set);
    return false;
}

}  // namespace tovik_xsd::schema_processor::check_facets
