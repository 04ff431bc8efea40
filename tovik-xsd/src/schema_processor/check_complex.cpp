// Constraints on complex type definitions: src-ct, ct-props-correct,
// cos-ct-extends, derivation-ok-restriction 1 and 5, cos-ct-derived-ok and
// cos-valid-default.
#include "schema_processor/fixup.hpp"
#include "schema_processor/perror.hpp"
#include "tovik_xsd/schema_processor/report.hpp"
#include "tovik_xsd/schema_processor/validate_simple.hpp"

namespace tovik_xsd::schema_processor::check_complex {

using namespace datatypes;
using perror::NO_ITEM;

namespace {

std::string qn(const Schema& s, std::uint32_t t) {
    const SchemaType& ty = s.type(t);
    return report::format_qname(ty.target_ns, ty.name);
}

bool simple_content(const SchemaType& t) {
    return t.content_type == CONTENT_SIMPLE || t.content_type == CONTENT_BASIC;
}

std::uint32_t particle_of(const SchemaType& t) {
    return t.content.kind == ITEM_PARTICLE ? t.content.id : 0;
}

bool has_decl(const Schema& s, const SchemaItemRef& e) {
    return e.kind == ITEM_ATTRIBUTE_USE &&
           at_id(s.attribute_uses, e.id).attr_decl.kind == ITEM_ATTRIBUTE;
}

}  // namespace

// ct-props-correct 4 and 5 (duplicates, more than one ID) over an attribute list; shared with
// ag-props-correct.
void check_attr_list_duplicates(SchemaParserCtxt& ctxt, std::vector<SchemaItemRef>& list,
                                NodeRef node, SchemaItemRef owner) {
    Schema& s = ctxt.schema();
    if (list.size() < 2) return;
    std::vector<SchemaItemRef> work = list;
    // Each use's declaration, looked up once (none where the use has none).
    std::vector<const SchemaAttribute*> decls(work.size(), nullptr);
    for (std::size_t i = 0; i < work.size(); ++i) {
        if (has_decl(s, work[i]))
            decls[i] = &at_id(s.attributes, at_id(s.attribute_uses, work[i].id).attr_decl.id);
    }
    const auto same_name = [](const SchemaAttribute& a, const SchemaAttribute& b) {
        return a.name.view() == b.name.view() && a.target_ns.view() == b.target_ns.view() &&
               static_cast<bool>(a.target_ns) == static_cast<bool>(b.target_ns);
    };
    bool id_met = false;
    for (std::size_t i = work.size(); i-- > 0;) {
        if (decls[i] == nullptr) continue;
        bool dup = false;
        for (std::size_t j = 0; j < i; ++j)
            if (decls[j] != nullptr && same_name(*decls[j], *decls[i])) {
                dup = true;
                break;
            }
        if (dup) {
            error::custom_err(ctxt, 3087, node, owner, "Duplicate {}",
                              report::get_component_designation(s, work[i]));
            work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
            decls.erase(decls.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        std::uint32_t decl = at_id(s.attribute_uses, work[i].id).attr_decl.id;
        std::uint32_t t = at_id(s.attributes, decl).type_def;
        if (t != 0 && queries::is_derived_from_builtin_type(s, t, XS_ID)) {
            if (id_met) {
                error::custom_err(ctxt, 3087, node, owner,
                                  "There must not exist more than one attribute declaration of "
                                  "type 'xs:ID' (or derived from 'xs:ID'). The {} violates this "
                                  "constraint",
                                  report::get_component_designation(s, work[i]));
                work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
                decls.erase(decls.begin() + static_cast<std::ptrdiff_t>(i));
            }
            id_met = true;
        }
    }
    list = std::move(work);
}

Outcome check_src_ct(SchemaParserCtxt& ctxt, std::uint32_t type) {
    Schema& s = ctxt.schema();
    std::uint32_t base = queries::base_of(s, type);
    if (base == 0) return Outcome::Failure;
    const SchemaType& t = s.type(type);
    SchemaItemRef self{ITEM_TYPE, type};
    bool restriction = t.flags & TYPE_FLAG_DERIVED_RESTRICTION;
    auto err = [&](std::string_view msg) {
        perror::p_custom_err(ctxt, 3076, self, 0, 0, error::fill(msg, qn(s, base)));
        return Outcome::Error;
    };
    if (simple_content(t)) {
        const SchemaType& bt = s.type(base);
        if (queries::is_simple(s, base)) {
            if (restriction)
                return err(
                    "If using <simpleContent> and <restriction>, the base type must be a "
                    "complex type. The base type '{}' is a simple type");
            return Outcome::Success;
        }
        if (queries::is_complex(s, base) && bt.content_type == CONTENT_MIXED && restriction &&
            queries::is_particle_emptiable(s, particle_of(bt))) {
            if (t.content_type_def == 0)
                return err(
                    "A <simpleType> is expected among the children of <restriction>, if "
                    "<simpleContent> is used and the base type '{}' is a complex type");
            return Outcome::Success;
        }
        if (queries::is_complex(s, base) && simple_content(bt)) {
            if (bt.content_type_def == 0) {
                perror::p_custom_err(
                    ctxt, ctxt::ERR_INTERNAL, self, 0, 0,
                    error::fill("Internal error: check_src_ct, '{}', base type has no "
                                "content type",
                                t.name ? t.name.view() : std::string_view()));
                return Outcome::Failure;
            }
            return Outcome::Success;
        }
        if (!restriction)
            return err(
                "If <simpleContent> and <extension> is used, the base type must be a "
                "simple type. The base type '{}' is a complex type");
        return err(
            "If <simpleContent> and <restriction> is used, the base type must be a simple "
            "type or a complex type with mixed content and particle emptiable. The base "
            "type '{}' is none of those");
    }
    if (queries::is_complex(s, base)) return Outcome::Success;
    perror::p_custom_err(ctxt, 3076, self, t.node.doc, t.node.node,
                         error::fill("If using <complexContent>, the base type is expected to be "
                                     "a complex type. The base type '{}' is a simple type",
                                     qn(s, base)));
    return Outcome::Error;
}

Outcome check_ct_component(SchemaParserCtxt& ctxt, std::uint32_t type) {
    Schema& s = ctxt.schema();
    SchemaItemRef self{ITEM_TYPE, type};
    std::uint32_t base = queries::base_of(s, type);
    NodeRef tnode = s.type(type).node;
    bool extension = s.type(type).flags & TYPE_FLAG_DERIVED_EXTENSION;
    if (base != 0 && queries::is_simple(s, base) && !extension) {
        error::custom_err(ctxt, 3076, NodeRef{}, self,
                          "If the base type is a simple type, the derivation method must be "
                          "'extension'");
        return Outcome::Error;
    }
    {
        std::vector<SchemaItemRef> list = s.type(type).attribute_uses;
        check_attr_list_duplicates(ctxt, list, NodeRef{}, self);
        s.type(type).attribute_uses = std::move(list);
    }
    auto c3063 = [&](std::string_view msg) {
        perror::p_custom_err(ctxt, 3063, self, 0, 0, msg);
        return Outcome::Error;
    };
    if (extension) {
        if (base == 0) return Outcome::Error;
        const SchemaType& t = s.type(type);
        const SchemaType& bt = s.type(base);
        if (queries::is_complex(s, base)) {
            if (bt.flags & TYPE_FLAG_FINAL_EXTENSION)
                return c3063("The 'final' of the base type definition contains 'extension'");
            if (t.content_type_def != 0 && t.content_type_def == bt.content_type_def)
                return Outcome::Success;
            if (t.content_type == CONTENT_EMPTY && bt.content_type == CONTENT_EMPTY)
                return Outcome::Success;
            if (particle_of(t) == 0) return c3063("The content type must specify a particle");
            if (bt.content_type == CONTENT_EMPTY) return Outcome::Success;
            if ((t.content_type == CONTENT_ELEMENTS || t.content_type == CONTENT_MIXED) &&
                t.content_type == bt.content_type)
                return Outcome::Success;
            return c3063(
                "The content type of both, the type and its base type, must either "
                "'mixed' or 'element-only'");
        }
        if (t.content_type_def != base)
            return c3063("The content type must be the simple base type");
        if (bt.flags & TYPE_FLAG_FINAL_EXTENSION)
            return c3063("The 'final' of the base type definition contains 'extension'");
        return Outcome::Success;
    }
    if (base == 0) return Outcome::Error;
    if (!queries::is_complex(s, base)) {
        error::custom_err(ctxt, 1787, tnode, self, "The base type must be a complex type");
        return Outcome::Error;
    }
    if (s.type(base).flags & TYPE_FLAG_FINAL_RESTRICTION) {
        error::custom_err(ctxt, 1787, tnode, self,
                          "The 'final' of the base type definition contains 'restriction'");
        return Outcome::Error;
    }
    attr_use::check_derivation_ok_restriction_2to4(ctxt, attr_use::Action::Derive, self,
                                                   {ITEM_TYPE, base});
    if (queries::is_anytype(s, base)) return Outcome::Success;
    const SchemaType& t = s.type(type);
    const SchemaType& bt = s.type(base);
    auto c1787 = [&](std::string_view msg) {
        perror::p_custom_err(ctxt, 1787, self, 0, 0, msg);
        return Outcome::Error;
    };
    bool base_emptiable = queries::is_particle_emptiable(s, particle_of(bt));
    switch (t.content_type) {
        case CONTENT_EMPTY:
            if (bt.content_type == CONTENT_EMPTY ||
                ((bt.content_type == CONTENT_ELEMENTS || bt.content_type == CONTENT_MIXED) &&
                 base_emptiable))
                return Outcome::Success;
            return c1787(
                "The content type of the base type must be either empty or 'mixed' (or "
                "'elements-only') and an emptiable particle");
        case CONTENT_ELEMENTS:
            return Outcome::Success;
        case CONTENT_MIXED:
            if (bt.content_type == CONTENT_MIXED) return Outcome::Success;
            return c1787(
                "If the content type is 'mixed', then the content type of the base type "
                "must also be 'mixed'");
        case CONTENT_SIMPLE:
        case CONTENT_BASIC:
            if (bt.content_type == CONTENT_MIXED && base_emptiable) return Outcome::Success;
            if (simple_content(bt)) {
                std::uint32_t a = t.content_type_def, b = bt.content_type_def;
                if (a == 0 && b == 0) return Outcome::Success;
                if (a != 0 && b != 0 && !check_simple::check_cos_st_derived_ok(ctxt, a, b, 0))
                    return Outcome::Success;
                std::string da = a ? report::get_component_designation(s, {ITEM_TYPE, a}) : "";
                std::string db = b ? report::get_component_designation(s, {ITEM_TYPE, b}) : "";
                error::custom_err(ctxt, 1787, NodeRef{}, self,
                                  "The {content type} {} is not validly derived from the base "
                                  "type's {content type} {}",
                                  da, db);
                return Outcome::Error;
            }
            return c1787(
                "The content type of the base type must be either a simple type or "
                "'mixed' and an emptiable particle");
        default:
            return c1787("The type is not a valid restriction of its base type");
    }
}

int check_cos_derived_ok(error::AbstractCtxt& ctxt, std::uint32_t d, std::uint32_t b,
                         std::uint32_t subset) {
    const Schema& s = ctxt.schema();
    if (queries::is_simple(s, d)) return check_simple::check_cos_st_derived_ok(ctxt, d, b, subset);
    if (d == b) return 0;
    std::uint32_t t = d;
    for (std::uint32_t n = 0; n < 100000; ++n) {
        const SchemaType& ty = s.type(t);
        if ((subset & SUBSET_EXTENSION) && (ty.flags & TYPE_FLAG_DERIVED_EXTENSION)) return 1;
        if ((subset & SUBSET_RESTRICTION) && (ty.flags & TYPE_FLAG_DERIVED_RESTRICTION)) return 1;
        std::uint32_t base = queries::base_of(s, t);
        if (base == 0 || base == t) return 1;
        if (base == b) return 0;
        if (queries::is_anytype(s, base)) return 1;
        if (queries::is_complex(s, base)) {
            t = base;
            continue;
        }
        return check_simple::check_cos_st_derived_ok(ctxt, base, b, subset) ? 1 : 0;
    }
    return 1;
}

DefaultResult parse_check_cos_valid_default(SchemaParserCtxt& ctxt, NodeRef node,
                                            std::uint32_t type, std::string_view value) {
    Schema& s = ctxt.schema();
    const SchemaType& t = s.type(type);
    std::uint32_t check = type;
    if (queries::is_complex(s, type)) {
        bool ok = simple_content(t) || (t.content_type == CONTENT_MIXED &&
                                        queries::is_particle_emptiable(s, particle_of(t)));
        if (!ok) {
            perror::p_custom_err(ctxt, 3059, {ITEM_TYPE, type}, t.node.doc, t.node.node,
                                 "For a string to be a valid default, the type definition must be "
                                 "a simple type or a complex type with mixed content and a "
                                 "particle emptiable");
            return {std::nullopt, 3059};
        }
        if (!simple_content(t)) return {std::nullopt, 0};
        if (t.content_type_def == 0) {
            error::internal_err(ctxt, "parse_check_cos_valid_default",
                                "the content type is missing");
            return {std::nullopt, validate_simple::INTERNAL};
        }
        check = t.content_type_def;
    }
    auto r =
        validate_simple::vcheck_cvc_simple_type(ctxt, node, check, value, true, true, true, false);
    if (!r) {
        if (r.error().code == validate_simple::INTERNAL)
            error::internal_err(ctxt, "parse_check_cos_valid_default",
                                "calling vcheck_cvc_simple_type()");
        return {std::nullopt, r.error().code};
    }
    return {std::move(*r), 0};
}

}  // namespace tovik_xsd::schema_processor::check_complex
