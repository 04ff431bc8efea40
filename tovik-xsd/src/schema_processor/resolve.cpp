// Reference resolution (src-resolve) and the property checks of attribute and
// element declarations with the substitution groups.
#include <tovik_common/fatal.hpp>

#include "schema_processor/components.hpp"
#include "schema_processor/fixup.hpp"
#include "schema_processor/perror.hpp"
#include "tovik_xsd/schema_processor/report.hpp"
#include "tovik_xsd/schema_processor/validate_simple.hpp"

namespace tovik_xsd::schema_processor::resolve {

using namespace datatypes;
using perror::NO_ITEM;
using OptText = std::optional<std::string_view>;

namespace {

OptText opt(const Name& n) { return n ? OptText(n.view()) : std::nullopt; }

constexpr std::uint32_t SRC_RESOLVE = 3004;

void unresolved(SchemaParserCtxt& ctxt, SchemaItemRef owner, NodeRef node, std::string_view attr,
                const Name& name, const Name& ns, std::uint32_t kind, OptText kind_text) {
    perror::p_res_comp_attr_err(ctxt, SRC_RESOLVE, owner, node.doc, node.node, attr, opt(name),
                                opt(ns), kind, kind_text);
}

std::uint32_t lookup_type(SchemaParserCtxt& ctxt, const Name& name, const Name& ns) {
    if (!name) return 0;
    return ctxt.schema().get_type(name.view(), opt(ns));
}

std::string qname_of(const Name& ns, const Name& name) { return report::format_qname(ns, name); }

bool derives_from_id(const Schema& s, std::uint32_t type) {
    return queries::is_derived_from_builtin_type(s, type, XS_ID);
}

}  // namespace

void resolve_type_references(SchemaParserCtxt& ctxt, std::uint32_t type) {
    Schema& s = ctxt.schema();
    SchemaType& t = s.type(type);
    if (t.base_type.is_none() || t.base_type.id == 0) {
        std::uint32_t b = lookup_type(ctxt, t.base_name, t.base_ns);
        if (b == 0) {
            SchemaType& tt = s.type(type);
            unresolved(ctxt, {ITEM_TYPE, type}, tt.node, "base", tt.base_name, tt.base_ns,
                       TYPE_SIMPLE, "simple type definition");
            return;
        }
        s.type(type).base_type = {ITEM_TYPE, b};
    }
    if (queries::is_simple(s, type)) {
        SchemaType& st = s.type(type);
        if (st.flags & TYPE_FLAG_VARIETY_UNION) {
            resolve_union_member_types(ctxt, type);
        } else if ((st.flags & TYPE_FLAG_VARIETY_LIST) && st.content.is_none() && st.base_name) {
            std::uint32_t item = lookup_type(ctxt, st.base_name, st.base_ns);
            if (item != 0 && queries::is_simple(s, item)) {
                s.type(type).content = {ITEM_TYPE, item};
            } else {
                SchemaType& tt = s.type(type);
                unresolved(ctxt, {ITEM_TYPE, type}, tt.node, "itemType", tt.base_name, tt.base_ns,
                           TYPE_SIMPLE, "simple type definition");
            }
        }
        return;
    }
    // Complex: a content particle whose term is a model group reference.
    SchemaItemRef content = s.type(type).content;
    if (content.kind != ITEM_PARTICLE) return;
    SchemaParticle& p = at_id(s.particles, content.id);
    if (p.term.kind != ITEM_QNAME_REF) return;
    const SchemaQNameRef q = at_id(s.qname_refs, p.term.id);
    p.term = {};
    if (q.item_type == TYPE_GROUP && q.name) {
        std::uint32_t def = s.get_group(q.name.view(), opt(q.ns));
        if (def != 0) {
            std::uint32_t group = at_id(s.model_group_defs, def).model_group;
            if (group == 0) {
                s.type(type).content = {};
                return;
            }
            at_id(s.particles, content.id).term = {ITEM_MODEL_GROUP, group};
            if (at_id(s.model_groups, group).compositor == TYPE_ALL &&
                at_id(s.particles, content.id).max_occurs != 1)
                error::custom_err(ctxt, 3091, at_id(s.particles, content.id).node, NO_ITEM,
                                  "The particle's {max occurs} must be 1, since the reference "
                                  "resolves to an 'all' model group");
            return;
        }
    }
    unresolved(ctxt, NO_ITEM, at_id(s.particles, content.id).node, "ref", q.name, q.ns, q.item_type,
               std::nullopt);
    s.type(type).content = {};
}

void resolve_union_member_types(SchemaParserCtxt& ctxt, std::uint32_t type) {
    Schema& s = ctxt.schema();
    std::vector<SchemaItemRef> old = s.type(type).member_types;
    std::vector<SchemaItemRef> out;
    for (const SchemaItemRef& m : old) {
        if (m.kind != ITEM_QNAME_REF) {
            out.push_back(m);
            continue;
        }
        const SchemaQNameRef q = at_id(s.qname_refs, m.id);
        std::uint32_t t = lookup_type(ctxt, q.name, q.ns);
        if (t != 0 && queries::is_simple(s, t)) {
            out.push_back({ITEM_TYPE, t});
        } else {
            unresolved(ctxt, {ITEM_TYPE, type}, s.type(type).node, "memberTypes", q.name, q.ns,
                       TYPE_SIMPLE, "simple type definition");
        }
    }
    s.type(type).member_types = std::move(out);
}

void resolve_element_references(SchemaParserCtxt& ctxt, std::uint32_t elem) {
    Schema& s = ctxt.schema();
    // Heads are resolved before their members; the resolved mark ends cycles. The chain is
    // walked iteratively: first down to the first resolved head, then back up.
    std::vector<std::uint32_t> chain;
    std::uint32_t cur = elem;
    while (cur != 0) {
        SchemaElement& e = at_id(s.elements, cur);
        if (e.flags & ELEM_RESOLVED) break;
        e.flags |= ELEM_RESOLVED;
        chain.push_back(cur);
        if (e.type_def == 0 && e.type_name) {
            std::uint32_t t = lookup_type(ctxt, e.type_name, e.type_ns);
            if (t != 0) {
                at_id(s.elements, cur).type_def = t;
            } else {
                const SchemaElement& ee = at_id(s.elements, cur);
                unresolved(ctxt, {ITEM_ELEMENT, cur}, ee.node, "type", ee.type_name, ee.type_ns,
                           TYPE_COMPLEX, "type definition");
            }
        }
        const SchemaElement& ee = at_id(s.elements, cur);
        std::uint32_t next = 0;
        if (ee.subst_group) {
            std::uint32_t head = s.get_elem(ee.subst_group.view(), opt(ee.subst_group_ns));
            if (head == 0)
                unresolved(ctxt, {ITEM_ELEMENT, cur}, NodeRef{}, "substitutionGroup",
                           ee.subst_group, ee.subst_group_ns, TYPE_ELEMENT, "element declaration");
            else
                next = head;
        }
        at_id(s.elements, cur).subst_group_head = next;  // provisional: set again below
        cur = next;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        SchemaElement& e = at_id(s.elements, *it);
        std::uint32_t head = e.subst_group_head;
        if (head != 0) {
            if (e.type_def == 0 && !e.type_name) {
                std::uint32_t ht = at_id(s.elements, head).type_def;
                at_id(s.elements, *it).type_def = ht != 0 ? ht : s.builtin(XS_ANYTYPE);
            }
        } else if (e.type_def == 0 && !e.type_name && !e.subst_group) {
            e.type_def = s.builtin(XS_ANYTYPE);
        }
    }
}

bool resolve_attr_type_references(SchemaParserCtxt& ctxt, std::uint32_t attr) {
    Schema& s = ctxt.schema();
    SchemaAttribute& a = at_id(s.attributes, attr);
    if (a.flags & ATTR_RESOLVED) return false;
    a.flags |= ATTR_RESOLVED;
    if (a.type_def != 0) return false;
    if (!a.type_name) {
        a.type_def = s.builtin(XS_ANYSIMPLETYPE);
        return false;
    }
    std::uint32_t t = lookup_type(ctxt, a.type_name, a.type_ns);
    if (t != 0 && queries::is_simple(s, t)) {
        at_id(s.attributes, attr).type_def = t;
        return false;
    }
    const SchemaAttribute& aa = at_id(s.attributes, attr);
    unresolved(ctxt, {ITEM_ATTRIBUTE, attr}, aa.node, "type", aa.type_name, aa.type_ns, TYPE_SIMPLE,
               "simple type definition");
    return true;
}

bool resolve_attr_use_references(SchemaParserCtxt& ctxt, std::uint32_t use) {
    Schema& s = ctxt.schema();
    SchemaAttributeUse& u = at_id(s.attribute_uses, use);
    if (u.attr_decl.kind != ITEM_QNAME_REF) return false;
    const SchemaQNameRef q = at_id(s.qname_refs, u.attr_decl.id);
    std::uint32_t a = q.name ? s.get_attribute_decl(q.name.view(), opt(q.ns)) : 0;
    if (a != 0) {
        at_id(s.attribute_uses, use).attr_decl = {ITEM_ATTRIBUTE, a};
        return false;
    }
    at_id(s.attribute_uses, use).attr_decl = {};
    unresolved(ctxt, {ITEM_ATTRIBUTE_USE, use}, at_id(s.attribute_uses, use).node, "ref", q.name,
               q.ns, TYPE_ATTRIBUTE, "attribute declaration");
    return true;
}

bool resolve_attr_use_prohib_references(SchemaParserCtxt& ctxt, std::uint32_t prohib) {
    Schema& s = ctxt.schema();
    const SchemaAttributeUseProhib p = at_id(s.attribute_use_prohibs, prohib);
    if (p.name && s.get_attribute_decl(p.name.view(), opt(p.target_ns)) != 0) return false;
    unresolved(ctxt, NO_ITEM, p.node, "ref", p.name, p.target_ns, TYPE_ATTRIBUTE,
               "attribute declaration");
    return true;
}

bool resolve_attr_group_references(SchemaParserCtxt& ctxt, std::uint32_t qref) {
    Schema& s = ctxt.schema();
    const SchemaQNameRef q = at_id(s.qname_refs, qref);
    if (!q.resolved.is_none()) return false;
    std::uint32_t g = q.name ? s.get_attribute_group(q.name.view(), opt(q.ns)) : 0;
    if (g != 0) {
        at_id(s.qname_refs, qref).resolved = {ITEM_ATTRIBUTE_GROUP, g};
        return false;
    }
    unresolved(ctxt, NO_ITEM, q.node, "ref", q.name, q.ns, q.item_type, std::nullopt);
    return true;
}

void resolve_model_group_particle_references(SchemaParserCtxt& ctxt, std::uint32_t group) {
    Schema& s = ctxt.schema();
    for (std::uint32_t p : queries::group_particles(s, group)) {
        SchemaParticle& part = at_id(s.particles, p);
        if (part.term.kind != ITEM_QNAME_REF) continue;
        const SchemaQNameRef q = at_id(s.qname_refs, part.term.id);
        part.term = {};
        NodeRef node = part.node;
        if (q.item_type == TYPE_GROUP && q.name) {
            std::uint32_t def = s.get_group(q.name.view(), opt(q.ns));
            if (def == 0) {
                unresolved(ctxt, NO_ITEM, node, "ref", q.name, q.ns, q.item_type, std::nullopt);
                continue;
            }
            std::uint32_t mg = at_id(s.model_group_defs, def).model_group;
            if (mg == 0) continue;
            if (at_id(s.model_groups, mg).compositor == TYPE_ALL) {
                error::custom_err(ctxt, 3091, node, NO_ITEM,
                                  "A model group definition is referenced, but it contains an "
                                  "'all' model group, which cannot be contained by model groups");
                continue;
            }
            at_id(s.particles, p).term = {ITEM_MODEL_GROUP_DEF, def};
        } else if (q.item_type == TYPE_ELEMENT && q.name) {
            std::uint32_t e = s.get_elem(q.name.view(), opt(q.ns));
            if (e != 0)
                at_id(s.particles, p).term = {ITEM_ELEMENT, e};
            else
                unresolved(ctxt, NO_ITEM, node, "ref", q.name, q.ns, q.item_type, std::nullopt);
        } else {
            unresolved(ctxt, NO_ITEM, node, "ref", q.name, q.ns, q.item_type, std::nullopt);
        }
    }
}

void resolve_idc_key_references(SchemaParserCtxt& ctxt, std::uint32_t idc) {
    Schema& s = ctxt.schema();
    const SchemaIdc& k = at_id(s.idcs, idc);
    if (k.kind != TYPE_IDC_KEYREF || k.refer == 0) return;
    std::uint32_t refer = k.refer;
    const SchemaQNameRef q = at_id(s.qname_refs, refer);
    if (!q.name) return;
    std::uint32_t target = s.get_idc(q.name.view(), opt(q.ns));
    if (target == 0) {
        unresolved(ctxt, {ITEM_IDC, idc}, k.node, "refer", q.name, q.ns, TYPE_IDC_KEY,
                   "key identity-constraint");
        return;
    }
    at_id(s.qname_refs, refer).resolved = {ITEM_IDC, target};
    const SchemaIdc& t = at_id(s.idcs, target);
    if (t.kind == TYPE_IDC_KEYREF) {
        error::custom_err(ctxt, 3080, NodeRef{}, {ITEM_IDC, idc}, "The keyref references a keyref");
        at_id(s.qname_refs, refer).resolved = {};
    } else if (t.fields.size() != at_id(s.idcs, idc).fields.size()) {
        std::string qn = qname_of(t.target_ns, t.name);
        error::custom_err(ctxt, 3080, NodeRef{}, {ITEM_IDC, idc},
                          "The cardinality of the keyref differs from the cardinality of the "
                          "referenced key/unique '{}'",
                          qn);
    }
}

// --- Declaration property checks ---

bool check_attr_props_correct(SchemaParserCtxt& ctxt, std::uint32_t attr) {
    Schema& s = ctxt.schema();
    const SchemaAttribute& a = at_id(s.attributes, attr);
    if (a.type_def == 0 || !a.value) return false;
    if (derives_from_id(s, a.type_def)) {
        error::custom_err(ctxt, 3090, NodeRef{}, {ITEM_ATTRIBUTE, attr},
                          "Value constraints are not allowed if the type definition is or is "
                          "derived from xs:ID");
        return true;
    }
    Name value = a.value;
    auto r = validate_simple::vcheck_cvc_simple_type(ctxt, a.node, a.type_def, value.view(), true,
                                                     true, true, false);
    if (!r) {
        if (r.error().code == validate_simple::INTERNAL)
            error::internal_err(ctxt, "check_attr_props_correct",
                                "calling vcheck_cvc_simple_type()");
        else
            error::custom_err(ctxt, 3079, NodeRef{}, {ITEM_ATTRIBUTE, attr},
                              "The value of the value constraint is not valid");
        return true;
    }
    at_id(s.attributes, attr).computed =
        std::make_shared<ValueList>(r->has_value() ? std::move(**r) : ValueList{});
    return false;
}

bool check_attr_use_props_correct(SchemaParserCtxt& ctxt, std::uint32_t use) {
    Schema& s = ctxt.schema();
    const SchemaAttributeUse& u = at_id(s.attribute_uses, use);
    if (!u.value || u.attr_decl.kind != ITEM_ATTRIBUTE) return ctxt.err != 0;
    const SchemaAttribute& a = at_id(s.attributes, u.attr_decl.id);
    SchemaItemRef self{ITEM_ATTRIBUTE_USE, use};
    if (a.value && (a.flags & ATTR_FIXED) && !(u.flags & ATTR_USE_FIXED)) {
        perror::p_custom_err(ctxt, 3078, self, 0, 0,
                             "The attribute declaration has a 'fixed' value constraint , thus the "
                             "attribute use must also have a 'fixed' value constraint");
        return ctxt.err != 0;
    }
    if (a.type_def != 0) {
        if (derives_from_id(s, a.type_def)) {
            error::custom_err(ctxt, 3089, NodeRef{}, self,
                              "Value constraints are not allowed if the type definition is or is "
                              "derived from xs:ID");
            return ctxt.err != 0;
        }
        Name value = u.value;
        auto r = validate_simple::vcheck_cvc_simple_type(ctxt, u.node, a.type_def, value.view(),
                                                         true, true, true, false);
        if (!r) {
            if (r.error().code == validate_simple::INTERNAL)
                error::internal_err(ctxt, "check_attr_use_props_correct",
                                    "calling vcheck_cvc_simple_type()");
            else
                error::custom_err(ctxt, 3089, NodeRef{}, self,
                                  "The value of the value constraint is not valid");
            return ctxt.err != 0;
        }
        at_id(s.attribute_uses, use).computed =
            std::make_shared<ValueList>(r->has_value() ? std::move(**r) : ValueList{});
    }
    const SchemaAttribute& decl = at_id(s.attributes, at_id(s.attribute_uses, use).attr_decl.id);
    const SchemaAttributeUse& uu = at_id(s.attribute_uses, use);
    if ((decl.flags & ATTR_FIXED) && decl.computed && uu.computed) {
        auto eq = validate_simple::are_values_equal(s, *uu.computed, *decl.computed);
        if (eq == validate_simple::Equality::NotEqual)
            perror::p_custom_err(ctxt, 3078, self, 0, 0,
                                 error::fill("The 'fixed' value constraint of the attribute use "
                                             "must match the attribute declaration's value "
                                             "constraint '{}'",
                                             decl.value.view()));
    }
    return ctxt.err != 0;
}

std::uint32_t check_subst_group_circular(Schema& s, std::uint32_t e, std::uint32_t a) {
    // Iterative: the chain of heads from A, with the circular marks set along the way.
    std::vector<std::uint32_t> marked;
    std::uint32_t answer = 0;
    while (true) {
        std::uint32_t head = at_id(s.elements, a).subst_group_head;
        if (head == 0) break;
        if (head == e) {
            answer = a;
            break;
        }
        if (at_id(s.elements, head).flags & ELEM_CIRCULAR) break;
        at_id(s.elements, head).flags |= ELEM_CIRCULAR;
        marked.push_back(head);
        a = head;
    }
    for (std::uint32_t m : marked) at_id(s.elements, m).flags &= ~ELEM_CIRCULAR;
    return answer;
}

namespace {

bool check_elem_props_one(SchemaParserCtxt& ctxt, std::uint32_t elem);

}  // namespace

bool check_elem_props_correct(SchemaParserCtxt& ctxt, std::uint32_t elem) {
    // Heads are checked before their members; the chain is handled from its far end.
    Schema& s = ctxt.schema();
    std::vector<std::uint32_t> chain{elem};
    for (std::uint32_t h = at_id(s.elements, elem).subst_group_head; h != 0;
         h = at_id(s.elements, h).subst_group_head) {
        if (at_id(s.elements, h).flags & ELEM_INTERNAL_CHECKED) break;
        at_id(s.elements, h).flags |= ELEM_INTERNAL_CHECKED;
        chain.push_back(h);
    }
    bool result = false;
    for (std::size_t i = chain.size(); i-- > 0;) {
        bool err = check_elem_props_one(ctxt, chain[i]);
        if (i == 0)
            result = err;
        else if (!err)
            check_elem_subst_group(ctxt, chain[i]);
    }
    return result;
}

namespace {

bool check_elem_props_one(SchemaParserCtxt& ctxt, std::uint32_t elem) {
    Schema& s = ctxt.schema();
    bool err = false;
    SchemaItemRef self{ITEM_ELEMENT, elem};
    const SchemaElement& e = at_id(s.elements, elem);
    std::uint32_t head = e.subst_group_head;
    if (head != 0) {
        if (!(e.flags & ELEM_GLOBAL)) {
            perror::p_custom_err(ctxt, 3046, self, 0, 0,
                                 "Only global element declarations can have a substitution group "
                                 "affiliation");
            err = true;
        }
        std::uint32_t circ = 0;
        if (head == elem)
            circ = elem;
        else if (at_id(s.elements, head).subst_group_head != 0)
            circ = check_subst_group_circular(s, head, head);
        if (circ != 0) {
            const SchemaElement& c = at_id(s.elements, circ);
            const SchemaElement& h = at_id(s.elements, head);
            perror::p_custom_err(
                ctxt, 3049, {ITEM_ELEMENT, circ}, 0, 0,
                error::fill("The element declaration '{}' defines a circular substitution group "
                            "to element declaration '{}'",
                            qname_of(c.target_ns, c.name), qname_of(h.target_ns, h.name)));
            err = true;
        }
        const SchemaElement& ee = at_id(s.elements, elem);
        const SchemaElement& h = at_id(s.elements, head);
        if (ee.type_def != 0 && h.type_def != 0 && ee.type_def != h.type_def) {
            std::uint32_t subset = 0;
            if (h.flags & ELEM_FINAL_EXTENSION) subset |= SUBSET_EXTENSION;
            if (h.flags & ELEM_FINAL_RESTRICTION) subset |= SUBSET_RESTRICTION;
            if (check_complex::check_cos_derived_ok(ctxt, ee.type_def, h.type_def, subset) != 0) {
                const SchemaType& et = s.type(ee.type_def);
                const SchemaType& ht = s.type(h.type_def);
                perror::p_custom_err(
                    ctxt, 3047, self, 0, 0,
                    error::fill("The type definition '{}' was either rejected by the substitution "
                                "group affiliation '{}', or not validly derived from its type "
                                "definition '{}'",
                                qname_of(et.target_ns, et.name), qname_of(h.target_ns, h.name),
                                qname_of(ht.target_ns, ht.name)));
                err = true;
            }
        }
    }
    const SchemaElement& ee = at_id(s.elements, elem);
    if (ee.value) {
        if (ee.type_def == 0) {
            ctxt::p_err_full(ctxt, ee.node, 3069, 2, std::nullopt, 0, 0,
                             "Internal error: check_elem_props_correct, type is missing... "
                             "skipping validation of the value constraint");
            return true;
        }
        std::uint32_t t = ee.type_def;
        const SchemaType& ty = s.type(t);
        bool id = false;
        if (queries::is_simple(s, t))
            id = derives_from_id(s, t);
        else if (queries::is_complex(s, t) &&
                 (ty.content_type == CONTENT_SIMPLE || ty.content_type == CONTENT_BASIC) &&
                 ty.content_type_def != 0)
            id = derives_from_id(s, ty.content_type_def);
        if (id) {
            perror::p_custom_err(ctxt, 3048, self, 0, 0,
                                 "The type definition (or type definition's content type) is or "
                                 "is derived from ID; value constraints are not allowed in "
                                 "conjunction with such a type definition");
            return true;
        }
        NodeRef at{};
        if (!ee.node.is_none()) {
            const auto& d = s.doc(ee.node.doc);
            std::string_view want = (ee.flags & ELEM_FIXED) ? "fixed" : "default";
            for (auto a = d.node(ee.node.node).first_attr; a != 0; a = d.node(a).next)
                if (d.node(a).name.view() == want) {
                    at = {ee.node.doc, a};
                    break;
                }
        }
        Name value = ee.value;
        auto r = check_complex::parse_check_cos_valid_default(ctxt, at, t, value.view());
        if (r.code != 0) {
            if (r.code == validate_simple::INTERNAL)
                error::internal_err(ctxt, "check_elem_value_constraint",
                                    "failed to validate the value constraint of an element "
                                    "declaration");
            err = true;
        }
    }
    return err;
}

}  // namespace

void check_elem_subst_group(SchemaParserCtxt& ctxt, std::uint32_t elem) {
    Schema& s = ctxt.schema();
    const SchemaElement& x = at_id(s.elements, elem);
    if (x.subst_group_head == 0 || (x.flags & ELEM_ABSTRACT)) return;
    std::uint32_t xt = x.type_def;
    std::uint32_t guard = 0;
    for (std::uint32_t h = x.subst_group_head; h != 0 && guard < s.elements.size() + 1;
         h = at_id(s.elements, h).subst_group_head, ++guard) {
        const SchemaElement& he = at_id(s.elements, h);
        if (he.flags & ELEM_BLOCK_SUBSTITUTION) continue;
        bool add = false;
        if (xt == he.type_def) {
            add = true;
        } else {
            std::uint32_t methods = 0;
            std::uint32_t n = 0;
            for (std::uint32_t t = xt; t != 0 && t != he.type_def && n < 100000; ++n) {
                const SchemaType& ty = s.type(t);
                if (ty.flags & TYPE_FLAG_DERIVED_EXTENSION) methods |= SUBSET_EXTENSION;
                if (ty.flags & TYPE_FLAG_DERIVED_RESTRICTION) methods |= SUBSET_RESTRICTION;
                std::uint32_t b = queries::base_of(s, t);
                if (b == t) break;
                t = b;
            }
            std::uint32_t block = 0;
            if (he.flags & ELEM_BLOCK_EXTENSION) block |= SUBSET_EXTENSION;
            if (he.flags & ELEM_BLOCK_RESTRICTION) block |= SUBSET_RESTRICTION;
            n = 0;
            for (std::uint32_t t = xt != 0 ? queries::base_of(s, xt) : 0;
                 t != 0 && queries::is_complex(s, t) && n < 100000; ++n) {
                const SchemaType& ty = s.type(t);
                if (ty.flags & TYPE_FLAG_BLOCK_EXTENSION) block |= SUBSET_EXTENSION;
                if (ty.flags & TYPE_FLAG_BLOCK_RESTRICTION) block |= SUBSET_RESTRICTION;
                if (t == he.type_def) break;
                std::uint32_t b = queries::base_of(s, t);
                if (b == t) break;
                t = b;
            }
            add = (block & methods) == 0;
        }
        if (!add) continue;
        SchemaSubstGroup* g = components::subst_group_add(ctxt, h);
        if (!g) continue;
        g->members.push_back(elem);
        at_id(s.elements, h).flags |= ELEM_SUBST_GROUP_HEAD;
    }
}

}  // namespace tovik_xsd::schema_processor::resolve
