// Attribute groups (expansion of references, ag-props-correct) and the
// circularity of attribute groups and model group definitions.
#include "schema_processor/components.hpp"
#include "schema_processor/fixup.hpp"
#include "schema_processor/perror.hpp"
#include "tovik_xsd/schema_processor/report.hpp"

namespace tovik_xsd::schema_processor::fixup_groups {

using perror::NO_ITEM;

namespace {

std::vector<SchemaItemRef>& list_of(Schema& s, SchemaItemRef owner) {
    return owner.kind == ITEM_TYPE ? s.type(owner.id).attribute_uses
                                   : at_id(s.attribute_groups, owner.id).attribute_uses;
}
std::uint32_t& wildcard_of(Schema& s, SchemaItemRef owner) {
    return owner.kind == ITEM_TYPE ? s.type(owner.id).attribute_wildcard
                                   : at_id(s.attribute_groups, owner.id).attribute_wildcard;
}
NodeRef node_of(const Schema& s, SchemaItemRef owner) {
    return owner.kind == ITEM_TYPE ? s.type(owner.id).node
                                   : at_id(s.attribute_groups, owner.id).node;
}

bool same_name(const Name& a, const Name& b) {
    return static_cast<bool>(a) == static_cast<bool>(b) && a.view() == b.view();
}

}  // namespace

Outcome expand_attribute_group_refs(SchemaParserCtxt& ctxt, SchemaItemRef owner,
                                    bool collect_prohibs) {
    Schema& s = ctxt.schema();
    if (ctxt.depth > ctxt::MAX_NESTING) {
        error::internal_err(ctxt, "expand_attribute_group_refs",
                            "attribute groups are nested deeper than 256 levels");
        return Outcome::Failure;
    }
    struct Depth {
        SchemaParserCtxt& c;
        explicit Depth(SchemaParserCtxt& cc) : c(cc) { ++c.depth; }
        ~Depth() { --c.depth; }
    } depth(ctxt);
    std::uint32_t complete = wildcard_of(s, owner);
    bool owned = complete != 0;
    if (collect_prohibs) ctxt.prohibs.clear();
    std::vector<SchemaItemRef> out;
    const std::vector<SchemaItemRef> in = list_of(s, owner);
    for (const SchemaItemRef& e : in) {
        if (e.kind == ITEM_ATTRIBUTE_USE_PROHIB) {
            if (!collect_prohibs) {
                error::internal_err(ctxt, "expand_attribute_group_refs",
                                    "unexpected attr prohibition found");
                return Outcome::Failure;
            }
            ctxt.prohibs.push_back(e.id);
            continue;
        }
        if (e.kind == ITEM_QNAME_REF &&
            at_id(s.qname_refs, e.id).item_type == TYPE_ATTRIBUTE_GROUP) {
            SchemaItemRef g = at_id(s.qname_refs, e.id).resolved;
            if (g.kind != ITEM_ATTRIBUTE_GROUP) return Outcome::Failure;
            SchemaAttributeGroup& grp = at_id(s.attribute_groups, g.id);
            if (!(grp.flags & ATTR_GROUP_EXPANDED) && !grp.attribute_uses.empty()) {
                grp.flags |= ATTR_GROUP_EXPANDED;
                if (expand_attribute_group_refs(ctxt, g, false) != Outcome::Success)
                    return Outcome::Failure;
            }
            std::uint32_t gw = at_id(s.attribute_groups, g.id).attribute_wildcard;
            if (gw != 0) {
                if (complete == 0) {
                    complete = gw;
                } else {
                    if (!owned) {
                        NodeRef n = node_of(s, owner);
                        std::uint32_t nw =
                            components::add_wildcard(ctxt, TYPE_ANY_ATTRIBUTE, n.doc, n.node);
                        wildcard::clone_ns_constraints(s, nw, complete);
                        at_id(s.wildcards, nw).process_contents =
                            at_id(s.wildcards, complete).process_contents;
                        complete = nw;
                        owned = true;
                    }
                    wildcard::intersect_wildcards(ctxt, complete, gw);
                }
            }
            const std::vector<SchemaItemRef>& gl = at_id(s.attribute_groups, g.id).attribute_uses;
            out.insert(out.end(), gl.begin(), gl.end());
            continue;
        }
        out.push_back(e);
    }
    list_of(s, owner) = std::move(out);
    wildcard_of(s, owner) = complete;
    if (collect_prohibs && !ctxt.prohibs.empty()) {
        for (std::size_t i = ctxt.prohibs.size(); i-- > 0;) {
            const SchemaAttributeUseProhib& p = at_id(s.attribute_use_prohibs, ctxt.prohibs[i]);
            bool pointless = false;
            for (const SchemaItemRef& e : list_of(s, owner)) {
                if (e.kind != ITEM_ATTRIBUTE_USE) continue;
                SchemaItemRef d = at_id(s.attribute_uses, e.id).attr_decl;
                if (d.kind != ITEM_ATTRIBUTE) continue;
                const SchemaAttribute& a = at_id(s.attributes, d.id);
                if (same_name(a.name, p.name) && same_name(a.target_ns, p.target_ns)) {
                    pointless = true;
                    break;
                }
            }
            if (!pointless) continue;
            error::custom_warning(ctxt, 3086, p.node,
                                  "Skipping pointless attribute use prohibition '{}', since a "
                                  "corresponding attribute use exists already in the type "
                                  "definition",
                                  report::format_qname(p.target_ns, p.name));
            ctxt.prohibs.erase(ctxt.prohibs.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return Outcome::Success;
}

void check_ag_props_correct(SchemaParserCtxt& ctxt, std::uint32_t group) {
    Schema& s = ctxt.schema();
    std::vector<SchemaItemRef> list = at_id(s.attribute_groups, group).attribute_uses;
    check_complex::check_attr_list_duplicates(ctxt, list, at_id(s.attribute_groups, group).node,
                                              {ITEM_ATTRIBUTE_GROUP, group});
    at_id(s.attribute_groups, group).attribute_uses = std::move(list);
}

void check_group_def_circular(SchemaParserCtxt& ctxt, std::uint32_t def) {
    Schema& s = ctxt.schema();
    std::uint32_t mg = at_id(s.model_group_defs, def).model_group;
    if (mg == 0) return;
    // Depth-first over groups; each frame walks one group's particles. A definition stays
    // marked once entered: what it reaches was searched, so groups referring twice to the same
    // group on every level cost one visit each, not one per path.
    struct Frame {
        std::vector<std::uint32_t> particles;
        std::size_t pos = 0;
    };
    std::vector<Frame> stack;
    std::vector<std::uint32_t> marked;
    stack.push_back({queries::group_particles(s, mg), 0});
    std::uint32_t hit = 0;
    while (!stack.empty() && hit == 0) {
        Frame& f = stack.back();
        if (f.pos >= f.particles.size()) {
            stack.pop_back();
            continue;
        }
        std::uint32_t p = f.particles[f.pos++];
        SchemaItemRef term = at_id(s.particles, p).term;
        if (term.kind == ITEM_MODEL_GROUP) {
            if (stack.size() > 100000) break;
            stack.push_back({queries::group_particles(s, term.id), 0});
        } else if (term.kind == ITEM_MODEL_GROUP_DEF) {
            if (term.id == def) {
                hit = p;
                break;
            }
            auto& d = at_id(s.model_group_defs, term.id);
            if (!(d.flags & GROUP_MARKED) && d.model_group != 0) {
                d.flags |= GROUP_MARKED;
                marked.push_back(term.id);
                stack.push_back({queries::group_particles(s, d.model_group), 0});
            }
        }
    }
    for (std::uint32_t m : marked) at_id(s.model_group_defs, m).flags &= ~GROUP_MARKED;
    if (hit == 0) return;
    const SchemaModelGroupDef& d = at_id(s.model_group_defs, def);
    NodeRef n = at_id(s.particles, hit).node;
    perror::p_custom_err(ctxt, 3075, NO_ITEM, n.doc, n.node,
                         error::fill("Circular reference to the model group definition '{}' "
                                     "defined",
                                     report::format_qname(d.target_ns, d.name)));
    at_id(s.particles, hit).term = {};
}

void check_attr_group_circular(SchemaParserCtxt& ctxt, std::uint32_t group) {
    Schema& s = ctxt.schema();
    const SchemaAttributeGroup& g = at_id(s.attribute_groups, group);
    if (g.attribute_uses.empty() || !(g.flags & ATTR_GROUP_HAS_REFS)) return;
    struct Frame {
        std::vector<SchemaItemRef> list;
        std::size_t pos = 0;
        std::uint32_t marked = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({g.attribute_uses, 0, 0});
    std::uint32_t hit = 0;
    while (!stack.empty() && hit == 0) {
        Frame& f = stack.back();
        if (f.pos >= f.list.size()) {
            if (f.marked) at_id(s.attribute_groups, f.marked).flags &= ~ATTR_GROUP_MARKED;
            stack.pop_back();
            continue;
        }
        SchemaItemRef e = f.list[f.pos++];
        if (e.kind != ITEM_QNAME_REF) continue;
        SchemaItemRef r = at_id(s.qname_refs, e.id).resolved;
        if (r.kind != ITEM_ATTRIBUTE_GROUP) continue;
        if (r.id == group) {
            hit = e.id;
            break;
        }
        auto& og = at_id(s.attribute_groups, r.id);
        if (!(og.flags & ATTR_GROUP_MARKED) && (og.flags & ATTR_GROUP_HAS_REFS) &&
            !og.attribute_uses.empty()) {
            og.flags |= ATTR_GROUP_MARKED;
            stack.push_back({og.attribute_uses, 0, r.id});
        }
    }
    for (const Frame& f : stack)
        if (f.marked) at_id(s.attribute_groups, f.marked).flags &= ~ATTR_GROUP_MARKED;
    if (hit == 0) return;
    const SchemaAttributeGroup& gg = at_id(s.attribute_groups, group);
    NodeRef n = at_id(s.qname_refs, hit).node;
    perror::p_custom_err(ctxt, 3073, NO_ITEM, n.doc, n.node,
                         error::fill("Circular reference to the attribute group '{}' defined",
                                     report::format_qname(gg.target_ns, gg.name)));
    at_id(s.qname_refs, hit).resolved = {};
}

}  // namespace tovik_xsd::schema_processor::fixup_groups
