// Attribute uses of complex types: inheritance from the base type, wildcards,
// and derivation-ok-restriction clauses 2 to 4.
#include "schema_processor/fixup.hpp"
#include "schema_processor/perror.hpp"
#include "tovik_xsd/schema_processor/report.hpp"

namespace tovik_xsd::schema_processor::attr_use {

using perror::NO_ITEM;

namespace {

bool same_name(const Name& a, const Name& b) {
    return static_cast<bool>(a) == static_cast<bool>(b) && a.view() == b.view();
}

const SchemaAttribute* decl_of(const Schema& s, const SchemaItemRef& e) {
    if (e.kind != ITEM_ATTRIBUTE_USE) return nullptr;
    SchemaItemRef d = at_id(s.attribute_uses, e.id).attr_decl;
    if (d.kind != ITEM_ATTRIBUTE) return nullptr;
    return &at_id(s.attributes, d.id);
}

bool same_decl(const SchemaAttribute* a, const SchemaAttribute* b) {
    return a && b && same_name(a->name, b->name) && same_name(a->target_ns, b->target_ns);
}

const std::vector<SchemaItemRef>& list_of(const Schema& s, SchemaItemRef owner) {
    return owner.kind == ITEM_TYPE ? s.type(owner.id).attribute_uses
                                   : at_id(s.attribute_groups, owner.id).attribute_uses;
}
std::uint32_t wildcard_of(const Schema& s, SchemaItemRef owner) {
    return owner.kind == ITEM_TYPE ? s.type(owner.id).attribute_wildcard
                                   : at_id(s.attribute_groups, owner.id).attribute_wildcard;
}
NodeRef node_of(const Schema& s, SchemaItemRef owner) {
    return owner.kind == ITEM_TYPE ? s.type(owner.id).node
                                   : at_id(s.attribute_groups, owner.id).node;
}

// The effective value constraint: the use's own, else its declaration's.
struct Constraint {
    Name value;
    bool fixed = false;
};
Constraint effective(const Schema& s, const SchemaItemRef& e) {
    const SchemaAttributeUse& u = at_id(s.attribute_uses, e.id);
    if (u.value) return {u.value, (u.flags & ATTR_USE_FIXED) != 0};
    if (const SchemaAttribute* a = decl_of(s, e)) return {a->value, (a->flags & ATTR_FIXED) != 0};
    return {};
}

}  // namespace

Outcome fixup_type_attribute_uses(SchemaParserCtxt& ctxt, std::uint32_t type) {
    Schema& s = ctxt.schema();
    std::uint32_t base = queries::base_of(s, type);
    if (base == 0) {
        error::internal_err(ctxt, "fixup_type_attribute_uses", "no base type");
        return Outcome::Failure;
    }
    if (!queries::is_builtin(s, base) && fixup_types::type_fixup(ctxt, base))
        return Outcome::Failure;
    bool restriction = s.type(type).flags & TYPE_FLAG_DERIVED_RESTRICTION;
    if (restriction) ctxt.prohibs.clear();
    if (!s.type(type).attribute_uses.empty()) {
        if (fixup_groups::expand_attribute_group_refs(ctxt, {ITEM_TYPE, type}, restriction) !=
            Outcome::Success) {
            error::internal_err(ctxt, "fixup_type_attribute_uses", "failed to expand attributes");
            return Outcome::Failure;
        }
    }
    const std::vector<SchemaItemRef> own = s.type(type).attribute_uses;
    std::vector<SchemaItemRef> inherited;
    for (const SchemaItemRef& e : s.type(base).attribute_uses) {
        const SchemaAttribute* d = decl_of(s, e);
        if (restriction && d) {
            bool drop = false;
            for (std::uint32_t pid : ctxt.prohibs) {
                const SchemaAttributeUseProhib& p = at_id(s.attribute_use_prohibs, pid);
                if (same_name(d->name, p.name) && same_name(d->target_ns, p.target_ns)) {
                    drop = true;
                    break;
                }
            }
            if (!drop)
                for (const SchemaItemRef& o : own)
                    if (same_decl(decl_of(s, o), d)) {
                        drop = true;
                        break;
                    }
            if (drop) continue;
        }
        inherited.push_back(e);
    }
    std::vector<SchemaItemRef>& list = s.type(type).attribute_uses;
    list.insert(list.end(), inherited.begin(), inherited.end());
    if (!restriction) {
        std::uint32_t bw = s.type(base).attribute_wildcard;
        if (bw != 0) {
            std::uint32_t w = s.type(type).attribute_wildcard;
            if (w != 0)
                wildcard::union_wildcards(ctxt, w, bw);
            else
                s.type(type).attribute_wildcard = bw;
        }
    }
    return Outcome::Success;
}

void check_derivation_ok_restriction_2to4(SchemaParserCtxt& ctxt, Action action, SchemaItemRef item,
                                          SchemaItemRef base) {
    Schema& s = ctxt.schema();
    std::string_view act = action == Action::Derive ? "base" : "redefined";
    std::string base_des = report::get_component_designation(s, base);
    NodeRef inode = node_of(s, item);
    const std::vector<SchemaItemRef> items = list_of(s, item);
    const std::vector<SchemaItemRef> bases = list_of(s, base);
    for (const SchemaItemRef& r : items) {
        if (r.kind != ITEM_ATTRIBUTE_USE) continue;
        const SchemaAttribute* rd = decl_of(s, r);
        const SchemaItemRef* found = nullptr;
        for (const SchemaItemRef& b : bases)
            if (b.kind == ITEM_ATTRIBUTE_USE && same_decl(rd, decl_of(s, b))) {
                found = &b;
                break;
            }
        auto report = [&](std::uint32_t code, std::string msg) {
            perror::p_attr_use_err(ctxt, code, inode.doc, inode.node, item, r.id, msg);
        };
        if (found) {
            const SchemaAttributeUse& ru = at_id(s.attribute_uses, r.id);
            const SchemaAttributeUse& bu = at_id(s.attribute_uses, found->id);
            const SchemaAttribute* bd = decl_of(s, *found);
            if (ru.use == USE_OPTIONAL && bu.use == USE_REQUIRED) {
                report(1788, error::fill("The 'optional' attribute use is inconsistent with the "
                                         "corresponding 'required' attribute use of the {} {}",
                                         act, base_des));
            } else if (rd->type_def != 0 && bd->type_def != 0 &&
                       check_simple::check_cos_st_derived_ok(ctxt, rd->type_def, bd->type_def, 0)) {
                std::string rt = report::get_component_designation(s, {ITEM_TYPE, rd->type_def});
                std::string bt = report::get_component_designation(s, {ITEM_TYPE, bd->type_def});
                std::string msg = "The attribute declaration's " + rt +
                                  " is not validly derived from the corresponding " + bt +
                                  " of the attribute declaration in the " + std::string(act) + " " +
                                  base_des;
                report(1789, msg);
            } else {
                Constraint bc = effective(s, *found);
                if (bc.value && bc.fixed) {
                    Constraint rc = effective(s, r);
                    if (!rc.fixed || !rc.value || rc.value.view() != bc.value.view())
                        report(3077, error::fill("The effective value constraint of the "
                                                 "attribute use is inconsistent with its "
                                                 "correspondent in the {} {}",
                                                 act, base_des));
                }
            }
        } else {
            std::uint32_t bw = wildcard_of(s, base);
            Name ns = rd ? rd->target_ns : Name();
            if (bw == 0 || !wildcard::check_cvc_wildcard_namespace(s, bw, ns))
                report(1790, error::fill("Neither a matching attribute use, nor a matching "
                                         "wildcard exists in the {} {}",
                                         act, base_des));
        }
    }
    for (const SchemaItemRef& b : bases) {
        if (b.kind != ITEM_ATTRIBUTE_USE || at_id(s.attribute_uses, b.id).use != USE_REQUIRED)
            continue;
        const SchemaAttribute* bd = decl_of(s, b);
        bool matched = false;
        for (const SchemaItemRef& r : items)
            if (r.kind == ITEM_ATTRIBUTE_USE && same_decl(decl_of(s, r), bd)) {
                matched = true;
                break;
            }
        if (!matched)
            error::custom_err_text(
                ctxt, 1791, NodeRef{}, item,
                error::fill("A matching attribute use for the 'required' {} of the "
                            "{} {} is missing",
                            report::get_component_designation(s, b), act, base_des));
    }
    std::uint32_t iw = wildcard_of(s, item);
    if (iw == 0) return;
    std::uint32_t bw = wildcard_of(s, base);
    std::string bkind = report::get_component_type_str(s, base);
    std::string bname = report::get_component_qname(s, base);
    if (bw == 0) {
        error::custom_err_text(ctxt, 1797, NodeRef{}, item,
                               "The " + report::get_component_type_str(s, item) +
                                   " has an attribute wildcard, but the " + std::string(act) + " " +
                                   bkind + " '" + bname + "' does not have one");
        return;
    }
    if (!at_id(s.wildcards, bw).any && !wildcard::check_cos_ns_subset(s, iw, bw)) {
        error::custom_err_text(ctxt, 1798, NodeRef{}, item,
                               error::fill("The attribute wildcard is not a valid subset of the "
                                           "wildcard in the {} {} '{}'",
                                           act, bkind, bname));
        return;
    }
    bool base_anytype = base.kind == ITEM_TYPE && queries::is_anytype(s, base.id);
    if (!base_anytype &&
        at_id(s.wildcards, iw).process_contents < at_id(s.wildcards, bw).process_contents)
        error::custom_err_text(
            ctxt, 1799, NodeRef{}, base,
            error::fill("The {process contents} of the attribute wildcard is weaker "
                        "than the one in the {} {} '{}'",
                        act, bkind, bname));
}

}  // namespace tovik_xsd::schema_processor::attr_use
