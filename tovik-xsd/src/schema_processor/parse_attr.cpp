#include "schema_processor/attrs.hpp"
#include "schema_processor/components.hpp"
#include "schema_processor/perror.hpp"
#include "schema_processor/readers.hpp"
#include "tovik_xsd/datatypes.hpp"
#include "tovik_xsd/schema_processor/report.hpp"

namespace tovik_xsd::schema_processor::parse_attr {

using namespace schemas_internals;
using namespace components;
using datatypes::XS_NCNAME;
using parse_decl::only_annotation;
using parse_decl::skip_annotation;

namespace {

void no_xsi_err(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    error::custom_err(ctxt, 3057, {doc, node}, {}, "The target namespace must not match '{}'",
                      XSI_NS);
}

// Checks `name` of an attribute declaration; none when missing, invalid or "xmlns".
std::optional<Name> declaration_name(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    NodeId a = attrs::find_attr(ctxt.doc(doc), node, "name");
    if (a == 0) {
        perror::p_missing_attr_err(ctxt, 3036, perror::NO_ITEM, doc, node, "name", std::nullopt);
        return std::nullopt;
    }
    auto v = attrs::p_val_attr_node(ctxt, doc, a, ctxt.schema().builtin(XS_NCNAME));
    if (v.invalid) return std::nullopt;
    if (v.value.view() == "xmlns") {
        perror::p_simple_type_err(ctxt, 3056, doc, a, ctxt.schema().builtin(XS_NCNAME),
                                  std::nullopt, std::nullopt,
                                  "The value of the attribute must not match 'xmlns'");
        return std::nullopt;
    }
    return v.value;
}

// A leading annotation, then an optional simpleType giving the declaration's type.
void declaration_children(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                          std::uint32_t decl) {
    const Document& d = ctxt.doc(doc);
    NodeId c = parse_decl::skip_annotation(ctxt, doc, node);
    if (c != 0 && is_schema(d, c, "simpleType")) {
        if (at_id(ctxt.schema().attributes, decl).type_name) {
            perror::p_content_err(ctxt, 3055, perror::NO_ITEM, doc, node, doc, c,
                                  "The attribute 'type' and the <simpleType> child are mutually "
                                  "exclusive",
                                  std::nullopt);
        } else {
            std::uint32_t t = parse_simple::parse_simple_type(ctxt, doc, c, false);
            at_id(ctxt.schema().attributes, decl).type_def = t;
        }
        c = ctxt.doc(doc).node(c).next;
    }
    if (c != 0)
        perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, c, std::nullopt,
                              "(annotation?, simpleType?)");
}

}  // namespace

std::uint32_t parse_global_attribute(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    auto name = declaration_name(ctxt, doc, node);
    if (!name) return 0;
    if (ctxt.target_ns && ctxt.target_ns.view() == XSI_NS) no_xsi_err(ctxt, doc, node);
    std::uint32_t id = add_attribute(ctxt, *name, ctxt.target_ns, doc, node, true);
    at_id(ctxt.schema().attributes, id).flags |= ATTR_GLOBAL;
    illegal_attrs(ctxt, doc, node, {"id", "default", "fixed", "name", "type"});
    auto q = attrs::p_val_attr_qname(ctxt, doc, node, "type");
    if (q.kind != attrs::QNameResult::Kind::Absent) {
        at_id(ctxt.schema().attributes, id).type_name = q.local;
        at_id(ctxt.schema().attributes, id).type_ns = q.ns;
    }
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    auto fixed = ctxt.doc(doc).get_no_ns_prop(node, "fixed");
    if (fixed) {
        auto& a = at_id(ctxt.schema().attributes, id);
        a.value = ctxt.dict->intern(*fixed);
        a.flags |= ATTR_FIXED;
        NodeId def = attrs::find_attr(ctxt.doc(doc), node, "default");
        if (def != 0)
            perror::p_mutual_excl_attr_err(ctxt, 3051, {ITEM_ATTRIBUTE, id}, doc, def, "default",
                                           "fixed");
    } else if (auto def = ctxt.doc(doc).get_no_ns_prop(node, "default")) {
        at_id(ctxt.schema().attributes, id).value = ctxt.dict->intern(*def);
    }
    declaration_children(ctxt, doc, node, id);
    return id;
}

SchemaItemRef parse_local_attribute(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                                    const std::vector<SchemaItemRef>& uses,
                                    std::uint32_t parent_kind) {
    Document& d0 = ctxt.doc(doc);
    NodeId ref_attr = attrs::find_attr(d0, node, "ref");
    bool is_ref = ref_attr != 0;
    attrs::QNameResult ref;
    if (is_ref) {
        ref = attrs::p_val_attr_node_qname(ctxt, doc, ref_attr);
        if (ref.kind != attrs::QNameResult::Kind::Valid) return {};
        if (attrs::check_reference(ctxt, doc, node, ref_attr, ref.ns)) return {};
    }
    std::uint32_t before = ctxt.nberrors;
    struct Props {
        std::optional<std::pair<Name, bool>> value;  // (text, fixed)
        Name ns;
        std::optional<std::pair<Name, Name>> type;  // (ns, local)
        std::uint32_t use = USE_OPTIONAL;
        bool form_seen = false;
    } p;
    {
        const Document& d = ctxt.doc(doc);
        for (NodeId a = d.node(node).first_attr; a != 0; a = d.node(a).next) {
            const auto& n = d.node(a);
            bool has_ns = n.ns != 0 && d.ns(n.ns).uri;
            if (has_ns) {
                if (d.ns(n.ns).uri.view() == XSD_NS) perror::p_illegal_attr_err(ctxt, 3035, doc, a);
                continue;
            }
            std::string_view nm = n.name.view();
            if (nm == "id") {
                attrs::p_val_attr_node_id(ctxt, doc, a);
            } else if (nm == "use") {
                std::string v = d.node_content(a);
                if (v == "optional")
                    p.use = USE_OPTIONAL;
                else if (v == "required")
                    p.use = USE_REQUIRED;
                else if (v == "prohibited")
                    p.use = USE_PROHIBITED;
                else
                    perror::p_simple_type_err(ctxt, 1774, doc, a, 0,
                                              "(optional | prohibited | required)", v,
                                              std::nullopt);
            } else if (nm == "ref" && is_ref) {
            } else if ((nm == "name" || nm == "type" || nm == "form") && !is_ref) {
                if (nm == "type") {
                    auto q = attrs::p_val_attr_node_qname(ctxt, doc, a);
                    p.type = std::make_pair(q.ns, q.local);
                } else if (nm == "form") {
                    p.form_seen = true;
                    std::string v = d.node_content(a);
                    if (v == "qualified")
                        p.ns = ctxt.target_ns;
                    else if (v == "unqualified")
                        p.ns = Name();
                    else
                        perror::p_simple_type_err(ctxt, 3037, doc, a, 0,
                                                  "(qualified | unqualified)", v, std::nullopt);
                }
            } else if (nm == "default" || nm == "fixed") {
                if (p.value)
                    perror::p_mutual_excl_attr_err(ctxt, 3051, perror::NO_ITEM, doc, a, "default",
                                                   "fixed");
                else
                    p.value = std::make_pair(ctxt.dict->intern(d.node_content(a)), nm == "fixed");
            } else {
                perror::p_illegal_attr_err(ctxt, 3035, doc, a);
            }
        }
    }
    if (p.value && !p.value->second && p.use != USE_OPTIONAL)
        perror::p_simple_type_err(ctxt, 3052, doc, node, 0, "(optional | prohibited | required)",
                                  std::nullopt,
                                  "The value of the attribute 'use' must be 'optional' if the "
                                  "attribute 'default' is present");
    if (ctxt.nberrors != before) return {};
    Name name, ns;
    std::uint32_t use_id = 0;
    if (!is_ref) {
        ns = p.form_seen ? p.ns
                         : ((ctxt.schema().flags & SCHEMA_QUALIF_ATTR) ? ctxt.target_ns : Name());
        if (ns && ns.view() == XSI_NS) no_xsi_err(ctxt, doc, node);
        auto nm = declaration_name(ctxt, doc, node);
        if (!nm) return {};
        name = *nm;
        if (p.use != USE_PROHIBITED) {
            use_id = add_attribute_use(ctxt, doc, node);
            at_id(ctxt.schema().attribute_uses, use_id).use = p.use;
            std::uint32_t decl = add_attribute(ctxt, name, ns, doc, node, false);
            auto& a = at_id(ctxt.schema().attributes, decl);
            if (p.type) {
                a.type_ns = p.type->first;
                a.type_name = p.type->second;
            }
            if (p.value) {
                a.value = p.value->first;
                if (p.value->second) a.flags |= ATTR_FIXED;
            }
            at_id(ctxt.schema().attribute_uses, use_id).attr_decl = {ITEM_ATTRIBUTE, decl};
            declaration_children(ctxt, doc, node, decl);
            return {ITEM_ATTRIBUTE_USE, use_id};
        }
    } else {
        name = ref.local;
        ns = ref.ns;
        if (p.use != USE_PROHIBITED) {
            use_id = add_attribute_use(ctxt, doc, node);
            ctxt.constructor.pending.push_back({ITEM_ATTRIBUTE_USE, use_id});
            std::uint32_t q = new_qname_ref(ctxt, TYPE_ATTRIBUTE, name, ns);
            auto& u = at_id(ctxt.schema().attribute_uses, use_id);
            u.use = p.use;
            u.attr_decl = {ITEM_QNAME_REF, q};
            if (p.value) {
                u.value = p.value->first;
                if (p.value->second) u.flags |= ATTR_USE_FIXED;
            }
            NodeId c = skip_annotation(ctxt, doc, node);
            if (c != 0)
                perror::p_content_err(ctxt, is_schema(ctxt.doc(doc), c, "simpleType") ? 3054 : 3033,
                                      perror::NO_ITEM, doc, node, doc, c, std::nullopt,
                                      "(annotation?)");
            return {ITEM_ATTRIBUTE_USE, use_id};
        }
    }
    // A prohibited use.
    only_annotation(ctxt, doc, node);
    if (parent_kind == TYPE_EXTENSION) {
        error::custom_warning(ctxt, 3086, {doc, node},
                              "Skipping attribute use prohibition, since it is pointless when "
                              "extending a type");
        return {};
    }
    if (parent_kind == TYPE_ATTRIBUTE_GROUP) {
        error::custom_warning(ctxt, 3086, {doc, node},
                              "Skipping attribute use prohibition, since it is pointless inside "
                              "an <attributeGroup>");
        return {};
    }
    for (const SchemaItemRef& u : uses) {
        if (u.kind != ITEM_ATTRIBUTE_USE_PROHIB) continue;
        const auto& pr = at_id(ctxt.schema().attribute_use_prohibs, u.id);
        if (pr.name == name && pr.target_ns == ns) {
            std::string q = report::format_qname(ns, name);
            error::custom_warning(ctxt, 3086, {doc, node},
                                  "Skipping duplicate attribute use prohibition '{}'", q);
            return {};
        }
    }
    std::uint32_t pid = add_attribute_use_prohib(ctxt);
    auto& pr = at_id(ctxt.schema().attribute_use_prohibs, pid);
    pr.node = {doc, node};
    pr.name = name;
    pr.target_ns = ns;
    if (is_ref) ctxt.constructor.pending.push_back({ITEM_ATTRIBUTE_USE_PROHIB, pid});
    return {ITEM_ATTRIBUTE_USE_PROHIB, pid};
}

std::pair<NodeId, bool> parse_local_attributes(SchemaParserCtxt& ctxt, std::uint32_t doc,
                                               NodeId child, std::vector<SchemaItemRef>& uses,
                                               std::uint32_t parent_kind) {
    bool has_refs = false;
    while (child != 0) {
        const Document& d = ctxt.doc(doc);
        if (is_schema(d, child, "attribute")) {
            SchemaItemRef r = parse_local_attribute(ctxt, doc, child, uses, parent_kind);
            if (!r.is_none()) uses.push_back(r);
        } else if (is_schema(d, child, "attributeGroup")) {
            std::uint32_t q = parse_attribute_group_ref(ctxt, doc, child);
            if (q != 0) {
                uses.push_back({ITEM_QNAME_REF, q});
                has_refs = true;
            }
        } else {
            break;
        }
        child = ctxt.doc(doc).node(child).next;
    }
    return {child, has_refs};
}

std::uint32_t parse_attribute_group_definition(SchemaParserCtxt& ctxt, std::uint32_t doc,
                                               NodeId node) {
    NodeId a = attrs::find_attr(ctxt.doc(doc), node, "name");
    if (a == 0) {
        perror::p_missing_attr_err(ctxt, 3036, perror::NO_ITEM, doc, node, "name", std::nullopt);
        return 0;
    }
    auto v = attrs::p_val_attr_node(ctxt, doc, a, ctxt.schema().builtin(XS_NCNAME));
    if (v.invalid) return 0;
    std::uint32_t id = add_attribute_group_definition(ctxt, v.value, ctxt.target_ns, doc, node);
    illegal_attrs(ctxt, doc, node, {"name", "id"});
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    NodeId c = skip_annotation(ctxt, doc, node);
    std::vector<SchemaItemRef> uses;
    auto [rest, has_refs] = parse_local_attributes(ctxt, doc, c, uses, TYPE_ATTRIBUTE_GROUP);
    auto& g = at_id(ctxt.schema().attribute_groups, id);
    g.attribute_uses = std::move(uses);
    if (has_refs) g.flags |= ATTR_GROUP_HAS_REFS;
    c = rest;
    if (c != 0 && is_schema(ctxt.doc(doc), c, "anyAttribute")) {
        std::uint32_t w = parse_any_attribute(ctxt, doc, c);
        at_id(ctxt.schema().attribute_groups, id).attribute_wildcard = w;
        c = ctxt.doc(doc).node(c).next;
    }
    if (c != 0)
        perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, c, std::nullopt,
                              "(annotation?, ((attribute | attributeGroup)*, anyAttribute?))");
    return id;
}

std::uint32_t parse_attribute_group_ref(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    NodeId a = attrs::find_attr(ctxt.doc(doc), node, "ref");
    if (a == 0) {
        perror::p_missing_attr_err(ctxt, 3036, perror::NO_ITEM, doc, node, "ref", std::nullopt);
        return 0;
    }
    auto q = attrs::p_val_attr_node_qname(ctxt, doc, a);
    if (attrs::check_reference(ctxt, doc, node, a, q.ns)) return 0;
    illegal_attrs(ctxt, doc, node, {"ref", "id"});
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    only_annotation(ctxt, doc, node);
    bool self_ref = false;
    if (ctxt.is_redefine && ctxt.redef != 0) {
        const SchemaRedef& r = at_id(ctxt.constructor.redefs, ctxt.redef);
        if (r.item.kind == ITEM_ATTRIBUTE_GROUP && r.ref_name == q.local && r.ref_ns == q.ns) {
            if (ctxt.redef_counter == 0) {
                ctxt.redef_counter = 1;
                self_ref = true;
            } else {
                error::custom_err(ctxt, 3081, {doc, node}, {},
                                  "The redefining attribute group definition '{}' must not "
                                  "contain more than one reference to the redefined definition",
                                  report::format_qname(q.ns, q.local));
                return 0;
            }
        }
    }
    std::uint32_t id = new_qname_ref(ctxt, TYPE_ATTRIBUTE_GROUP, q.local, q.ns);
    at_id(ctxt.schema().qname_refs, id).node = {doc, node};
    if (self_ref)
        at_id(ctxt.constructor.redefs, ctxt.redef).reference = {ITEM_QNAME_REF, id};
    else
        ctxt.constructor.pending.push_back({ITEM_QNAME_REF, id});
    return id;
}

std::uint32_t parse_any_attribute(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    std::uint32_t w = add_wildcard(ctxt, TYPE_ANY_ATTRIBUTE, doc, node);
    illegal_attrs(ctxt, doc, node, {"id", "namespace", "processContents"});
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    if (parse_group::parse_wildcard_ns(ctxt, w, doc, node)) return 0;
    only_annotation(ctxt, doc, node);
    return w;
}

std::uint32_t parse_notation(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    auto name = ctxt.doc(doc).get_no_ns_prop(node, "name");
    if (!name) {
        ctxt::p_err_full(ctxt, {doc, node}, 1723, 2, std::nullopt, 0, 0, "Notation has no name\n");
        return 0;
    }
    std::uint32_t id = add_notation(ctxt, ctxt.dict->intern(*name), ctxt.target_ns);
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    only_annotation(ctxt, doc, node);
    return id;
}

}  // namespace tovik_xsd::schema_processor::parse_attr
