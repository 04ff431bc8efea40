// Fixup of simple types (variety, member flattening, whitespace, facet flags)
// and of complex types (content type, synthetic particles, simple content).
#include "schema_processor/components.hpp"
#include "schema_processor/fixup.hpp"
#include "schema_processor/perror.hpp"
#include "tovik_xsd/schema_processor/report.hpp"

namespace tovik_xsd::schema_processor::fixup_types {

using namespace datatypes;
using perror::NO_ITEM;

namespace {

Outcome internal(SchemaParserCtxt& ctxt, std::string_view function, std::string_view text) {
    error::internal_err(ctxt, function, text);
    return Outcome::Failure;
}

// Fixes a needed type up first (simple: the stage-two body, complex: the complex fixup).
Outcome fix_needed(SchemaParserCtxt& ctxt, std::uint32_t t) {
    Schema& s = ctxt.schema();
    if (queries::is_builtin(s, t)) return Outcome::Success;
    const SchemaType& ty = s.type(t);
    if (ty.kind == TYPE_COMPLEX) {
        if (ty.flags & TYPE_FLAG_RESOLVED) return Outcome::Success;
        return fixup_complex_type(ctxt, t);
    }
    if (ty.flags & TYPE_FLAG_INTERNAL_RESOLVED) return Outcome::Success;
    return stage_two_body(ctxt, t);
}

}  // namespace

Outcome fixup_simple_type_stage_one(SchemaParserCtxt& ctxt, std::uint32_t type) {
    Schema& s = ctxt.schema();
    // Restrictions inherit the variety of their base: walk down to the first base that is done.
    std::vector<std::uint32_t> chain;
    std::uint32_t t = type;
    while (true) {
        SchemaType& ty = s.type(t);
        if (ty.kind != TYPE_SIMPLE || (ty.flags & TYPE_FLAG_FIXUP_1)) break;
        ty.flags |= TYPE_FLAG_FIXUP_1;
        if (ty.flags & TYPE_FLAG_VARIETY_LIST) {
            if (ty.content.is_none())
                return internal(ctxt, "fixup_simple_type_stage_one",
                                "list type has no item-type assigned");
            break;
        }
        if (ty.flags & TYPE_FLAG_VARIETY_UNION) {
            if (ty.member_types.empty())
                return internal(ctxt, "fixup_simple_type_stage_one",
                                "union type has no member-types assigned");
            break;
        }
        std::uint32_t b = queries::base_of(s, t);
        if (b == 0)
            return internal(ctxt, "fixup_simple_type_stage_one", "type has no base-type assigned");
        chain.push_back(t);
        t = b;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        std::uint32_t b = queries::base_of(s, *it);
        const SchemaType& bt = s.type(b);
        SchemaType& ty = s.type(*it);
        if (bt.flags & TYPE_FLAG_VARIETY_ATOMIC) {
            ty.flags |= TYPE_FLAG_VARIETY_ATOMIC;
        } else if (bt.flags & TYPE_FLAG_VARIETY_LIST) {
            ty.flags |= TYPE_FLAG_VARIETY_LIST;
            ty.content = bt.content;
        } else if (bt.flags & TYPE_FLAG_VARIETY_UNION) {
            ty.flags |= TYPE_FLAG_VARIETY_UNION;
        }
    }
    return Outcome::Success;
}

Outcome fixup_simple_type_stage_two(SchemaParserCtxt& ctxt, std::uint32_t type) {
    Schema& s = ctxt.schema();
    if (s.type(type).kind != TYPE_SIMPLE) return Outcome::Failure;
    if (s.type(type).flags & TYPE_FLAG_INTERNAL_RESOLVED) return Outcome::Success;
    std::uint32_t before = ctxt.nberrors;
    Outcome r = stage_two_body(ctxt, type);
    if (r == Outcome::Failure) return r;
    return ctxt.nberrors == before ? Outcome::Success : Outcome::Error;
}

Outcome stage_two_body(SchemaParserCtxt& ctxt, std::uint32_t type) {
    Schema& s = ctxt.schema();
    if (ctxt.depth > ctxt::MAX_NESTING)
        return internal(ctxt, "fixup_simple_type_stage_two",
                        "type definitions are derived deeper than 256 levels");
    struct Depth {
        SchemaParserCtxt& c;
        explicit Depth(SchemaParserCtxt& cc) : c(cc) { ++c.depth; }
        ~Depth() { --c.depth; }
    } depth(ctxt);
    s.type(type).flags |= TYPE_FLAG_INTERNAL_RESOLVED;
    s.type(type).content_type = CONTENT_SIMPLE;
    std::uint32_t base = queries::base_of(s, type);
    if (base == 0) return internal(ctxt, "fixup_simple_type_stage_two", "missing baseType");
    fix_needed(ctxt, base);
    if (!s.type(type).member_types.empty()) {
        std::vector<SchemaItemRef> work = s.type(type).member_types;
        for (std::size_t i = 0; i < work.size(); ++i) {
            if (work[i].kind != ITEM_TYPE) continue;
            std::uint32_t m = work[i].id;
            if (fix_needed(ctxt, m) == Outcome::Failure && ctxt.err == ctxt::ERR_INTERNAL)
                return Outcome::Failure;
            if (!(s.type(m).flags & TYPE_FLAG_VARIETY_UNION)) continue;
            const std::vector<SchemaItemRef>* sub = queries::union_members(s, m);
            if (!sub || sub->empty()) continue;
            std::vector<SchemaItemRef> copy = *sub;
            work[i] = copy[0];
            work.insert(work.begin() + static_cast<std::ptrdiff_t>(i) + 1, copy.begin() + 1,
                        copy.end());
            if (work.size() > 100000) break;
        }
        s.type(type).member_types = std::move(work);
    }
    Outcome r = check_simple::check_st_props_correct(ctxt, type);
    if (r != Outcome::Success) return r;
    r = check_simple::check_cos_st_restricts(ctxt, type);
    if (r != Outcome::Success) return r;
    if (check_facets::check_facet_values(ctxt, type)) {
        if (ctxt.err == ctxt::ERR_INTERNAL) return Outcome::Failure;
        return Outcome::Error;
    }
    if (!s.type(type).facet_set.empty() || !s.type(base).facet_set.empty()) {
        if (check_facets::derive_and_validate_facets(ctxt, type)) return Outcome::Failure;
    }
    // Whitespace.
    SchemaType& ty = s.type(type);
    if (ty.flags & TYPE_FLAG_VARIETY_LIST) {
        ty.flags |= TYPE_FLAG_WS_COLLAPSE;
    } else if (!(ty.flags & TYPE_FLAG_VARIETY_UNION)) {
        std::uint32_t ws = 0;
        bool from_facet = false;
        for (std::uint32_t fid : ty.facet_set) {
            const SchemaFacet& f = at_id(s.facets, fid);
            if (f.kind != FACET_WHITESPACE) continue;
            if (f.whitespace < 1 || f.whitespace > 3) return Outcome::Failure;
            ws = f.whitespace;
            from_facet = true;
            break;
        }
        if (!from_facet) {
            std::uint32_t n = 0;
            for (std::uint32_t t = base; t != 0 && n < 100000; ++n) {
                if (queries::is_anytype(s, t)) break;
                if (queries::is_builtin(s, t)) {
                    std::uint32_t num = s.type(t).builtin;
                    ws = (num == XS_ANYSIMPLETYPE || num == XS_STRING) ? 1
                         : num == XS_NORMALIZED_STRING                 ? 2
                                                                       : 3;
                    break;
                }
                std::uint32_t b = queries::base_of(s, t);
                if (b == t) break;
                t = b;
            }
        }
        if (ws == 1) ty.flags |= TYPE_FLAG_WS_PRESERVE;
        if (ws == 2) ty.flags |= TYPE_FLAG_WS_REPLACE;
        if (ws == 3) ty.flags |= TYPE_FLAG_WS_COLLAPSE;
    }
    // Facet flags.
    {
        const SchemaType& bt = s.type(base);
        bool has = bt.flags & TYPE_FLAG_HAS_FACETS;
        bool need_val = has && (bt.flags & TYPE_FLAG_FACETS_NEED_VALUE);
        bool need_norm = has && (bt.flags & TYPE_FLAG_NORMVALUE_NEEDED);
        for (std::uint32_t fid : s.type(type).facets) {
            std::uint32_t k = at_id(s.facets, fid).kind;
            if (k == FACET_PATTERN) {
                has = need_norm = true;
            } else if (k == FACET_ENUMERATION) {
                has = need_norm = need_val = true;
            } else if (k != FACET_WHITESPACE) {
                has = true;
            }
        }
        SchemaType& t = s.type(type);
        if (need_norm) t.flags |= TYPE_FLAG_NORMVALUE_NEEDED;
        if (need_val) {
            t.flags |= TYPE_FLAG_FACETS_NEED_VALUE;
            if (has) t.flags |= TYPE_FLAG_HAS_FACETS;
        } else if (has) {
            t.flags |= TYPE_FLAG_HAS_FACETS;
            if (t.flags & TYPE_FLAG_VARIETY_ATOMIC) {
                std::uint32_t prim = queries::primitive_type(s, type);
                if (prim != 0 && !queries::is_any_simple_type(s, prim) &&
                    s.type(prim).builtin != XS_STRING)
                    s.type(type).flags |= TYPE_FLAG_FACETS_NEED_VALUE;
            }
        }
    }
    return Outcome::Success;
}

bool type_fixup(SchemaParserCtxt& ctxt, std::uint32_t type) {
    Schema& s = ctxt.schema();
    if (queries::is_builtin(s, type)) return false;
    if (s.type(type).kind == TYPE_COMPLEX) {
        if (s.type(type).flags & TYPE_FLAG_RESOLVED) return false;
        return fixup_complex_type(ctxt, type) == Outcome::Failure;
    }
    if (s.type(type).flags & TYPE_FLAG_INTERNAL_RESOLVED) return false;
    return stage_two_body(ctxt, type) == Outcome::Failure;
}

void internal_fixup_err(SchemaParserCtxt& ctxt, std::uint32_t type, std::string_view text) {
    const SchemaType& t = ctxt.schema().type(type);
    perror::p_custom_err(ctxt, ctxt::ERR_INTERNAL, {ITEM_TYPE, type}, 0, 0,
                         error::fill("Internal error: type_fixup, complex type '{}': {}",
                                     t.name ? t.name.view() : std::string_view(), text));
}

namespace {

std::uint32_t content_particle(const Schema& s, std::uint32_t type) {
    const SchemaType& t = s.type(type);
    return t.content.kind == ITEM_PARTICLE ? t.content.id : 0;
}

bool term_is_group(const Schema& s, std::uint32_t particle, std::uint32_t compositor) {
    if (particle == 0) return false;
    const SchemaParticle& p = at_id(s.particles, particle);
    return p.term.kind == ITEM_MODEL_GROUP &&
           at_id(s.model_groups, p.term.id).compositor == compositor;
}

std::uint32_t new_sequence_particle(SchemaParserCtxt& ctxt, NodeRef node) {
    std::uint32_t p = components::add_particle(ctxt, node.doc, node.node, 1, 1);
    std::uint32_t g =
        push_record(ctxt.schema().model_groups, SchemaModelGroup{TYPE_SEQUENCE, 0, node});
    at_id(ctxt.schema().particles, p).term = {ITEM_MODEL_GROUP, g};
    return p;
}

Outcome simple_content(SchemaParserCtxt& ctxt, std::uint32_t type, std::uint32_t base) {
    Schema& s = ctxt.schema();
    const SchemaType& t = s.type(type);
    const SchemaType& bt = s.type(base);
    bool restriction = t.flags & TYPE_FLAG_DERIVED_RESTRICTION;
    bool extension = t.flags & TYPE_FLAG_DERIVED_EXTENSION;
    if (queries::is_complex(s, base) && bt.content_type_def != 0 && restriction) {
        std::uint32_t content_base =
            t.content_type_def != 0 ? t.content_type_def : bt.content_type_def;
        s.type(type).content_type_def = 0;
        NodeRef node = s.type(type).node;
        Name tns = s.type(type).target_ns;
        std::uint32_t nt =
            components::add_type(ctxt, TYPE_SIMPLE, Name(), tns, node.doc, node.node, false);
        SchemaType& st = s.type(nt);
        st.base_type = {ITEM_TYPE, content_base};
        st.facets = std::move(s.type(type).facets);
        st.facet_set = std::move(s.type(type).facet_set);
        s.type(type).facets.clear();
        s.type(type).facet_set.clear();
        s.type(type).content_type_def = nt;
        if (fix_needed(ctxt, content_base) == Outcome::Failure) return Outcome::Failure;
        if (fixup_simple_type_stage_one(ctxt, nt) != Outcome::Success) return Outcome::Failure;
        return fixup_simple_type_stage_two(ctxt, nt);
    }
    if (queries::is_complex(s, base) && bt.content_type_def != 0 && extension) {
        s.type(type).content_type_def = bt.content_type_def;
        return Outcome::Success;
    }
    if (queries::is_complex(s, base) && restriction && bt.content_type == CONTENT_MIXED) {
        std::uint32_t ct = t.content_type_def;
        if (ct == 0 || queries::base_of(s, ct) == 0) {
            internal_fixup_err(ctxt, type,
                               "the <simpleContent><restriction> is missing a <simpleType> "
                               "child, but was not caught by check_src_ct()");
            return Outcome::Failure;
        }
        return Outcome::Success;
    }
    if (queries::is_complex(s, base) && extension) {
        internal_fixup_err(ctxt, type,
                           "the <extension>ed base type is a complex type with no simple "
                           "content type");
        return Outcome::Failure;
    }
    if (queries::is_simple(s, base) && extension) {
        s.type(type).content_type_def = base;
        return Outcome::Success;
    }
    internal_fixup_err(ctxt, type, "unhandled derivation case");
    return Outcome::Failure;
}

void complex_content(SchemaParserCtxt& ctxt, std::uint32_t type, std::uint32_t base) {
    Schema& s = ctxt.schema();
    bool mixed = s.type(type).flags & TYPE_FLAG_MIXED;
    std::uint32_t particle = content_particle(s, type);
    bool empty = true;
    if (particle != 0) {
        const SchemaParticle& p = at_id(s.particles, particle);
        empty = false;
        if (p.term.kind == ITEM_MODEL_GROUP) {
            const SchemaModelGroup& g = at_id(s.model_groups, p.term.id);
            if (g.first == 0 && (g.compositor == TYPE_SEQUENCE || g.compositor == TYPE_ALL ||
                                 (g.compositor == TYPE_CHOICE && p.min_occurs == 0)))
                empty = true;
        }
    }
    bool dummy = false;
    if (empty) {
        if (mixed) {
            if (!term_is_group(s, particle, TYPE_SEQUENCE)) {
                std::uint32_t np = new_sequence_particle(ctxt, s.type(type).node);
                s.type(type).content = {ITEM_PARTICLE, np};
            }
            dummy = true;
            s.type(type).content_type = CONTENT_ELEMENTS;
        } else {
            s.type(type).content_type = CONTENT_EMPTY;
        }
    } else {
        s.type(type).content_type = CONTENT_ELEMENTS;
    }
    SchemaType& t = s.type(type);
    if (t.flags & TYPE_FLAG_DERIVED_RESTRICTION) {
        if (t.content_type != CONTENT_EMPTY && mixed) t.content_type = CONTENT_MIXED;
        return;
    }
    const SchemaType& bt = s.type(base);
    if (t.content_type == CONTENT_EMPTY) {
        t.content_type = bt.content_type;
        t.content = bt.content;
        t.content_type_def = bt.content_type_def;
        return;
    }
    if (bt.content_type == CONTENT_EMPTY) {
        t.content_type = mixed ? CONTENT_MIXED : CONTENT_ELEMENTS;
        return;
    }
    if (mixed) t.content_type = CONTENT_MIXED;
    std::uint32_t own = content_particle(s, type);
    std::uint32_t bp = content_particle(s, base);
    if (term_is_group(s, own, TYPE_ALL)) {
        error::custom_err(ctxt, 3091, s.type(type).node, NO_ITEM,
                          "The type has an 'all' model group in its {content type} and thus "
                          "cannot be derived from a non-empty type, since this would produce a "
                          "'sequence' model group containing the 'all' model group; 'all' model "
                          "groups are not allowed to appear inside other model groups");
    } else if (term_is_group(s, bp, TYPE_ALL)) {
        error::custom_err(ctxt, 3091, s.type(type).node, NO_ITEM,
                          "A type cannot be derived by extension from a type which has an 'all' "
                          "model group in its {content type}, since this would produce a "
                          "'sequence' model group containing the 'all' model group; 'all' model "
                          "groups are not allowed to appear inside other model groups");
    } else if (!dummy && bp != 0) {
        NodeRef node = s.type(type).node;
        std::uint32_t p1 = new_sequence_particle(ctxt, node);
        std::uint32_t g = at_id(s.particles, p1).term.id;
        const SchemaParticle base_p = at_id(s.particles, bp);
        std::uint32_t p2 = components::add_particle(ctxt, node.doc, node.node, base_p.min_occurs,
                                                    base_p.max_occurs);
        at_id(s.particles, p2).term = base_p.term;
        at_id(s.model_groups, g).first = p2;
        at_id(s.particles, p2).next = own;
        s.type(type).content = {ITEM_PARTICLE, p1};
    } else if (own != 0 && at_id(s.particles, own).term.kind == ITEM_MODEL_GROUP) {
        at_id(s.model_groups, at_id(s.particles, own).term.id).first = bp;
    }
}

}  // namespace

Outcome fixup_complex_type(SchemaParserCtxt& ctxt, std::uint32_t type) {
    Schema& s = ctxt.schema();
    if (queries::is_builtin(s, type) || (s.type(type).flags & TYPE_FLAG_RESOLVED))
        return Outcome::Success;
    if (ctxt.depth > ctxt::MAX_NESTING)
        return internal(ctxt, "fixup_complex_type",
                        "type definitions are derived deeper than 256 levels");
    struct Depth {
        SchemaParserCtxt& c;
        explicit Depth(SchemaParserCtxt& cc) : c(cc) { ++c.depth; }
        ~Depth() { --c.depth; }
    } depth(ctxt);
    std::uint32_t before = ctxt.nberrors;
    s.type(type).flags |= TYPE_FLAG_RESOLVED;
    auto invalid = [&](Outcome o) {
        s.type(type).flags |= TYPE_FLAG_INVALID;
        return o;
    };
    std::uint32_t base = queries::base_of(s, type);
    if (base == 0) {
        error::internal_err(ctxt, "fixup_complex_type", "missing baseType");
        return invalid(Outcome::Failure);
    }
    if (!queries::is_builtin(s, base)) {
        fix_needed(ctxt, base);
        if (s.type(base).flags & TYPE_FLAG_INVALID) return Outcome::Success;
    }
    Outcome r = check_complex::check_src_ct(ctxt, type);
    if (r != Outcome::Success) return invalid(r);
    if (s.type(type).content_type == CONTENT_SIMPLE) {
        r = simple_content(ctxt, type, base);
        if (r != Outcome::Success) return invalid(r);
    } else {
        complex_content(ctxt, type, base);
    }
    r = attr_use::fixup_type_attribute_uses(ctxt, type);
    if (r != Outcome::Success) return invalid(Outcome::Failure);
    r = check_complex::check_ct_component(ctxt, type);
    if (r != Outcome::Success) return invalid(Outcome::Error);
    return ctxt.nberrors == before ? Outcome::Success : Outcome::Error;
}

}  // namespace tovik_xsd::schema_processor::fixup_types
