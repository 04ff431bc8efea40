// Constraints on simple type definitions: st-props-correct, cos-st-restricts,
// cos-st-derived-ok and the circularity of base chains and unions.
#include "schema_processor/fixup.hpp"
#include "schema_processor/perror.hpp"
#include "tovik_xsd/schema_processor/report.hpp"

namespace tovik_xsd::schema_processor::check_simple {

using namespace datatypes;
using perror::NO_ITEM;

namespace {

constexpr std::string_view RESTRICTS = "check_cos_st_restricts";

std::string qn(const Schema& s, std::uint32_t t) {
    const SchemaType& ty = s.type(t);
    return report::format_qname(ty.target_ns, ty.name);
}

Outcome err(SchemaParserCtxt& ctxt, std::uint32_t code, std::uint32_t type, std::string msg) {
    perror::p_custom_err(ctxt, code, {ITEM_TYPE, type}, 0, 0, msg);
    return Outcome::Error;
}

Outcome internal(SchemaParserCtxt& ctxt, std::string_view text) {
    error::internal_err(ctxt, RESTRICTS, text);
    return Outcome::Failure;
}

bool final_has(const Schema& s, std::uint32_t t, std::uint32_t flag) {
    return s.type(t).flags & flag;
}

bool is_atomic(const Schema& s, std::uint32_t t) {
    return s.type(t).flags & TYPE_FLAG_VARIETY_ATOMIC;
}
bool is_list(const Schema& s, std::uint32_t t) { return s.type(t).flags & TYPE_FLAG_VARIETY_LIST; }
bool is_union(const Schema& s, std::uint32_t t) {
    return s.type(t).flags & TYPE_FLAG_VARIETY_UNION;
}

// Facets allowed on atomic types, by primitive (clause 1.3.1).
bool facet_allowed(const Schema& s, std::uint32_t prim, std::uint32_t kind) {
    const SchemaType& p = s.type(prim);
    if (p.kind != TYPE_BASIC) return true;
    switch (p.builtin) {
        case XS_STRING:
        case XS_QNAME:
        case XS_NOTATION:
        case XS_ANYURI:
        case XS_HEXBINARY:
        case XS_BASE64BINARY:
            return kind == FACET_LENGTH || kind == FACET_MIN_LENGTH || kind == FACET_MAX_LENGTH ||
                   kind == FACET_PATTERN || kind == FACET_ENUMERATION || kind == FACET_WHITESPACE;
        case XS_DECIMAL:
            return (kind >= FACET_MIN_INCLUSIVE && kind <= FACET_FRACTION_DIGITS) ||
                   kind == FACET_PATTERN || kind == FACET_ENUMERATION || kind == FACET_WHITESPACE;
        case XS_TIME:
        case XS_GDAY:
        case XS_GMONTH:
        case XS_GMONTHDAY:
        case XS_GYEAR:
        case XS_GYEARMONTH:
        case XS_DATE:
        case XS_DATETIME:
        case XS_DURATION:
        case XS_FLOAT:
        case XS_DOUBLE:
            return (kind >= FACET_MIN_INCLUSIVE && kind <= FACET_MAX_EXCLUSIVE) ||
                   kind == FACET_PATTERN || kind == FACET_ENUMERATION || kind == FACET_WHITESPACE;
        case XS_BOOLEAN:
            return kind == FACET_PATTERN || kind == FACET_WHITESPACE;
        default:
            return false;
    }
}

Outcome list_of_ur_type(SchemaParserCtxt& ctxt, std::uint32_t type, std::uint32_t item) {
    Schema& s = ctxt.schema();
    if (final_has(s, item, TYPE_FLAG_FINAL_LIST))
        return err(
            ctxt, 3016, type,
            error::fill("The final of its item type '{}' must not contain 'list'", qn(s, item)));
    for (std::uint32_t f : s.type(type).facets)
        if (at_id(s.facets, f).kind != FACET_WHITESPACE) {
            perror::p_illegal_facet_list_union_err(ctxt, 3017, type, f);
            return Outcome::Error;
        }
    return Outcome::Success;
}

Outcome list_of_list(SchemaParserCtxt& ctxt, std::uint32_t type, std::uint32_t item,
                     std::uint32_t base) {
    Schema& s = ctxt.schema();
    if (!is_list(s, base))
        return err(ctxt, 3018, type,
                   error::fill("The base type '{}' must be a list type", qn(s, base)));
    if (final_has(s, base, TYPE_FLAG_FINAL_RESTRICTION))
        return err(ctxt, 3019, type,
                   error::fill("The 'final' of the base type '{}' must not contain 'restriction'",
                               qn(s, base)));
    SchemaItemRef bi = s.type(base).content;
    if (bi.kind != ITEM_TYPE || bi.id == 0 || !queries::is_simple(s, bi.id))
        return internal(ctxt, "failed to eval the item type of a base type");
    if (item != bi.id && check_cos_st_derived_ok(ctxt, item, bi.id, 0))
        return err(ctxt, 3020, type,
                   error::fill("The item type '{}' is not validly derived from the item type '{}' "
                               "of the base type '{}'",
                               qn(s, item), qn(s, bi.id), qn(s, base)));
    bool bad = false;
    for (std::uint32_t f : s.type(type).facets) {
        std::uint32_t k = at_id(s.facets, f).kind;
        if (k == FACET_LENGTH || k == FACET_MIN_LENGTH || k == FACET_MAX_LENGTH ||
            k == FACET_WHITESPACE || k == FACET_PATTERN || k == FACET_ENUMERATION)
            continue;
        perror::p_illegal_facet_list_union_err(ctxt, 3021, type, f);
        bad = true;
    }
    return bad ? Outcome::Error : Outcome::Success;
}

Outcome union_of_ur_type(SchemaParserCtxt& ctxt, std::uint32_t type) {
    Schema& s = ctxt.schema();
    for (const SchemaItemRef& m : s.type(type).member_types)
        if (m.kind == ITEM_TYPE && final_has(s, m.id, TYPE_FLAG_FINAL_UNION))
            return err(
                ctxt, 3024, type,
                error::fill("The 'final' of member type '{}' contains 'union'", qn(s, m.id)));
    if (!s.type(type).facet_set.empty()) return err(ctxt, 3025, type, "No facets allowed");
    return Outcome::Success;
}

Outcome union_of_union(SchemaParserCtxt& ctxt, std::uint32_t type, std::uint32_t base) {
    Schema& s = ctxt.schema();
    if (!is_union(s, base))
        return err(ctxt, 3027, type,
                   error::fill("The base type '{}' is not a union type", qn(s, base)));
    if (final_has(s, base, TYPE_FLAG_FINAL_RESTRICTION))
        return err(ctxt, 3026, type,
                   error::fill("The 'final' of its base type '{}' must not contain 'restriction'",
                               qn(s, base)));
    if (!s.type(type).member_types.empty()) {
        const std::vector<SchemaItemRef>* bm = queries::union_members(s, base);
        std::vector<SchemaItemRef> own = s.type(type).member_types;
        std::vector<SchemaItemRef> bl = bm ? *bm : std::vector<SchemaItemRef>{};
        for (std::size_t i = 0; i < own.size(); ++i) {
            if (i >= bl.size()) {
                internal(ctxt, "different number of member types in base");
                continue;
            }
            if (own[i] == bl[i] || own[i].kind != ITEM_TYPE || bl[i].kind != ITEM_TYPE) continue;
            if (check_cos_st_derived_ok(ctxt, own[i].id, bl[i].id, 0))
                return err(ctxt, 3028, type,
                           error::fill("The member type {} is not validly derived from its "
                                       "corresponding member type {} of the base type {}",
                                       qn(s, own[i].id), qn(s, bl[i].id), qn(s, base)));
        }
    }
    bool bad = false;
    for (std::uint32_t f : s.type(type).facets) {
        std::uint32_t k = at_id(s.facets, f).kind;
        if (k == FACET_PATTERN || k == FACET_ENUMERATION) continue;
        perror::p_illegal_facet_list_union_err(ctxt, 3029, type, f);
        bad = true;
    }
    return bad ? Outcome::Error : Outcome::Success;
}

}  // namespace

Outcome check_st_props_correct(SchemaParserCtxt& ctxt, std::uint32_t type) {
    Schema& s = ctxt.schema();
    std::uint32_t base = queries::base_of(s, type);
    if (base == 0) return err(ctxt, 3008, type, "No base type existent");
    if (!queries::is_simple(s, base))
        return err(ctxt, 3008, type,
                   error::fill("The base type '{}' is not a simple type", qn(s, base)));
    const SchemaType& t = s.type(type);
    if ((is_list(s, type) || is_union(s, type)) && !(t.flags & TYPE_FLAG_DERIVED_RESTRICTION) &&
        queries::is_builtin(s, base) && !queries::is_any_simple_type(s, base))
        return err(ctxt, 3008, type,
                   error::fill("A type, derived by list or union, must have the simple ur-type "
                               "definition as base type, not '{}'",
                               qn(s, base)));
    if (!is_atomic(s, type) && !is_list(s, type) && !is_union(s, type))
        return err(ctxt, 3008, type, "The variety is absent");
    if (final_has(s, base, TYPE_FLAG_FINAL_RESTRICTION))
        return err(ctxt, 3010, type,
                   error::fill("The 'final' of its base type '{}' must not contain 'restriction'",
                               qn(s, base)));
    return Outcome::Success;
}

Outcome check_cos_st_restricts(SchemaParserCtxt& ctxt, std::uint32_t type) {
    Schema& s = ctxt.schema();
    if (s.type(type).kind != TYPE_SIMPLE)
        return internal(ctxt, "given type is not a user-derived simpleType");
    std::uint32_t base = queries::base_of(s, type);
    if (is_atomic(s, type)) {
        if (base == 0) return Outcome::Failure;
        if (!is_atomic(s, base) && !queries::is_any_simple_type(s, base))
            return err(ctxt, 3011, type,
                       error::fill("The base type '{}' is not an atomic simple type", qn(s, base)));
        if (final_has(s, base, TYPE_FLAG_FINAL_RESTRICTION))
            return err(ctxt, 3012, type,
                       error::fill("The final of its base type '{}' must not contain "
                                   "'restriction'",
                                   qn(s, base)));
        if (s.type(type).facets.empty()) return Outcome::Success;
        std::uint32_t prim = queries::primitive_type(s, type);
        if (prim == 0) return internal(ctxt, "failed to get primitive type");
        bool bad = false;
        for (std::uint32_t f : s.type(type).facets)
            if (!facet_allowed(s, prim, at_id(s.facets, f).kind)) {
                perror::p_illegal_facet_atomic_err(ctxt, 3013, type, prim, f);
                bad = true;
            }
        return bad ? Outcome::Error : Outcome::Success;
    }
    if (is_list(s, type)) {
        SchemaItemRef it = s.type(type).content;
        if (it.kind != ITEM_TYPE || it.id == 0 || !queries::is_simple(s, it.id))
            return internal(ctxt, "failed to evaluate the item type");
        std::uint32_t item = it.id;
        if (!queries::is_builtin(s, item) && !(s.type(item).flags & TYPE_FLAG_INTERNAL_RESOLVED))
            fixup_types::type_fixup(ctxt, item);
        if (!is_atomic(s, item) && !is_union(s, item))
            return err(ctxt, 3015, type,
                       error::fill("The item type '{}' does not have a variety of atomic or "
                                   "union",
                                   qn(s, item)));
        if (is_union(s, item))
            for (const SchemaItemRef& m : s.type(item).member_types)
                if (m.kind == ITEM_TYPE && !is_atomic(s, m.id))
                    return err(ctxt, 3015, type,
                               error::fill("The item type is a union type, but the member type "
                                           "'{}' of this item type is not atomic",
                                           qn(s, m.id)));
        if (base == 0) return Outcome::Failure;
        if (queries::is_any_simple_type(s, base)) return list_of_ur_type(ctxt, type, item);
        return list_of_list(ctxt, type, item, base);
    }
    if (is_union(s, type)) {
        for (const SchemaItemRef& m : std::vector<SchemaItemRef>(s.type(type).member_types)) {
            if (m.kind != ITEM_TYPE) continue;
            if (!queries::is_builtin(s, m.id)) fixup_types::type_fixup(ctxt, m.id);
            if (!is_atomic(s, m.id) && !is_list(s, m.id))
                return err(ctxt, 3023, type,
                           error::fill("The member type '{}' is neither an atomic, nor a list "
                                       "type",
                                       qn(s, m.id)));
        }
        if (base == 0) return Outcome::Failure;
        if (queries::is_any_simple_type(s, base)) return union_of_ur_type(ctxt, type);
        return union_of_union(ctxt, type, base);
    }
    return Outcome::Success;
}

bool check_cos_st_derived_ok(error::AbstractCtxt& actxt, std::uint32_t d, std::uint32_t b,
                             std::uint32_t subset) {
    const Schema& s = actxt.schema();
    auto prepare = [&](std::uint32_t t) -> bool {  // false: not OK
        if (queries::is_builtin(s, t)) return true;
        bool done = s.type(t).kind == TYPE_COMPLEX
                        ? (s.type(t).flags & TYPE_FLAG_RESOLVED)
                        : (s.type(t).flags & TYPE_FLAG_INTERNAL_RESOLVED);
        if (done) return true;
        if (actxt.ctxt_kind() != 0) {
            actxt.err4line(2, 1818, NodeRef{}, 0,
                           error::fill("Internal error: {}, {}.\n", "type_fixup",
                                       "this function needs a parser context"),
                           {});
            return false;
        }
        return !fixup_types::type_fixup(static_cast<SchemaParserCtxt&>(actxt), t);
    };
    // Recursion follows D's base chain and B's members; a depth cap ends absurd chains.
    static thread_local std::uint32_t depth = 0;
    if (depth > ctxt::MAX_NESTING) return true;
    ++depth;
    struct Leave {
        ~Leave() { --depth; }
    } leave;
    {
        if (d == b) return false;
        if (!prepare(d) || !prepare(b)) return true;
        if (subset & SUBSET_RESTRICTION) return true;
        std::uint32_t base = queries::base_of(s, d);
        if (base == 0 || base == d) return true;
        if (s.type(base).flags & TYPE_FLAG_FINAL_RESTRICTION) return true;
        if (base == b) return false;
        if (!queries::is_anytype(s, base) && !check_cos_st_derived_ok(actxt, base, b, subset))
            return false;
        if (queries::is_any_simple_type(s, b) && (is_list(s, d) || is_union(s, d))) return false;
        if (is_union(s, b)) {
            for (const SchemaItemRef& m : std::vector<SchemaItemRef>(s.type(b).member_types)) {
                if (m.kind != ITEM_TYPE) continue;
                if (!prepare(m.id)) return true;
                if (!check_cos_st_derived_ok(actxt, d, m.id, subset)) return false;
            }
        }
        return true;
    }
}

bool check_type_def_circular_internal(SchemaParserCtxt& ctxt, std::uint32_t type,
                                      std::uint32_t ancestor) {
    Schema& s = ctxt.schema();
    std::vector<std::uint32_t> marked;
    bool circle = false;
    while (ancestor != 0 && !queries::is_builtin(s, ancestor)) {
        if (ancestor == type) {
            perror::p_custom_err(ctxt, 3009, {ITEM_TYPE, type}, 0, 0, "The definition is circular");
            circle = true;
            break;
        }
        if (s.type(ancestor).flags & TYPE_FLAG_MARKED) break;
        s.type(ancestor).flags |= TYPE_FLAG_MARKED;
        marked.push_back(ancestor);
        ancestor = queries::base_of(s, ancestor);
    }
    for (std::uint32_t m : marked) s.type(m).flags &= ~TYPE_FLAG_MARKED;
    return circle;
}

bool check_union_type_def_circular(SchemaParserCtxt& ctxt, std::uint32_t type) {
    Schema& s = ctxt.schema();
    std::vector<std::uint32_t> marked;
    // Work list of member lists still to walk, depth first.
    struct Frame {
        std::vector<SchemaItemRef> members;
        std::size_t pos = 0;
        std::uint32_t owner = 0;  // the union whose mark is cleared when the frame ends
    };
    std::vector<Frame> stack;
    stack.push_back({s.type(type).member_types, 0, 0});
    bool circle = false;
    while (!stack.empty() && !circle) {
        Frame& f = stack.back();
        if (f.pos >= f.members.size()) {
            if (f.owner != 0) s.type(f.owner).flags &= ~TYPE_FLAG_MARKED;
            stack.pop_back();
            continue;
        }
        SchemaItemRef m = f.members[f.pos++];
        if (m.kind != ITEM_TYPE) continue;
        for (std::uint32_t t = m.id, n = 0; t != 0 && !queries::is_builtin(s, t) && n < 100000;
             ++n) {
            if (t == type) {
                perror::p_custom_err(ctxt, 3003, {ITEM_TYPE, type}, 0, 0,
                                     "The union type definition is circular");
                circle = true;
                break;
            }
            if (is_union(s, t) && !(s.type(t).flags & TYPE_FLAG_MARKED)) {
                s.type(t).flags |= TYPE_FLAG_MARKED;
                const std::vector<SchemaItemRef>* mm = queries::union_members(s, t);
                stack.push_back({mm ? *mm : std::vector<SchemaItemRef>{}, 0, t});
                break;
            }
            std::uint32_t b = queries::base_of(s, t);
            if (b == t) break;
            t = b;
        }
    }
    for (const Frame& f : stack)
        if (f.owner != 0) s.type(f.owner).flags &= ~TYPE_FLAG_MARKED;
    return circle;
}

}  // namespace tovik_xsd::schema_processor::check_simple
