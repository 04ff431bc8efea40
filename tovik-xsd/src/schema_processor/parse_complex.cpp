#include "schema_processor/attrs.hpp"
#include "schema_processor/components.hpp"
#include "schema_processor/perror.hpp"
#include "schema_processor/readers.hpp"
#include "tovik_xsd/datatypes.hpp"
#include "tovik_xsd/schema_processor/report.hpp"

namespace tovik_xsd::schema_processor::parse_complex {

using namespace schemas_internals;
using namespace components;
using parse_decl::skip_annotation;
using namespace datatypes;

namespace {

constexpr std::string_view DERIVATION_CONTENT = "(annotation?, (restriction | extension))";

SchemaType& current(SchemaParserCtxt& ctxt) { return ctxt.schema().type(ctxt.ctxt_type); }

// An optional compositor or group reference: (the child, what was read), or none.
std::optional<std::pair<NodeId, SchemaItemRef>> parse_content_model(SchemaParserCtxt& ctxt,
                                                                    std::uint32_t doc,
                                                                    NodeId child) {
    if (child == 0) return std::nullopt;
    const Document& d = ctxt.doc(doc);
    std::uint32_t comp = is_schema(d, child, "all")        ? TYPE_ALL
                         : is_schema(d, child, "choice")   ? TYPE_CHOICE
                         : is_schema(d, child, "sequence") ? TYPE_SEQUENCE
                                                           : 0;
    if (comp != 0)
        return std::make_pair(child, parse_group::parse_model_group(ctxt, doc, child, comp, true));
    if (is_schema(d, child, "group")) {
        std::uint32_t p = parse_group::parse_model_group_def_ref(ctxt, doc, child);
        return std::make_pair(child, p != 0 ? SchemaItemRef{ITEM_PARTICLE, p} : SchemaItemRef{});
    }
    return std::nullopt;
}

NodeId parse_attribute_uses(SchemaParserCtxt& ctxt, std::uint32_t type, std::uint32_t doc,
                            NodeId child, std::uint32_t derivation) {
    std::vector<SchemaItemRef> uses = std::move(ctxt.schema().type(type).attribute_uses);
    auto [rest, has_refs] = parse_attr::parse_local_attributes(ctxt, doc, child, uses, derivation);
    (void)has_refs;
    ctxt.schema().type(type).attribute_uses = std::move(uses);
    if (rest != 0 && is_schema(ctxt.doc(doc), rest, "anyAttribute")) {
        std::uint32_t w = parse_attr::parse_any_attribute(ctxt, doc, rest);
        ctxt.schema().type(type).attribute_wildcard = w;
        return ctxt.doc(doc).node(rest).next;
    }
    return rest;
}

bool derivation_attr(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId attr, std::uint32_t type,
                     std::uint32_t ext, std::uint32_t restr, std::string_view expected) {
    std::string v = ctxt.doc(doc).node_content(attr);
    std::uint32_t flags = ctxt.schema().type(type).flags;
    int bad = attrs::p_val_attr_block_final(v, flags, 0, ext, restr, 0, 0, 0);
    ctxt.schema().type(type).flags = flags;
    if (bad == 0) return true;
    perror::p_simple_type_err(ctxt, 3037, doc, attr, 0, expected, v, std::nullopt);
    return false;
}

// Reads `base`; false only for an invalid value.
bool parse_base(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, std::uint32_t type) {
    auto q = attrs::p_val_attr_qname(ctxt, doc, node, "base");
    SchemaType& t = ctxt.schema().type(type);
    t.base_name = q.local;
    t.base_ns = q.ns;
    return q.kind != attrs::QNameResult::Kind::Invalid;
}

}  // namespace

std::uint32_t parse_complex_type(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, bool top) {
    Name name;
    if (top) {
        NodeId a = attrs::find_attr(ctxt.doc(doc), node, "name");
        if (a == 0) {
            perror::p_missing_attr_err(ctxt, 3036, perror::NO_ITEM, doc, node, "name",
                                       std::nullopt);
            return 0;
        }
        auto v = attrs::p_val_attr_node(ctxt, doc, a, ctxt.schema().builtin(XS_NCNAME));
        if (v.invalid) return 0;
        name = v.value;
    }
    if (!enter_nesting(ctxt, doc, node)) return 0;
    std::uint32_t id = add_type(ctxt, TYPE_COMPLEX, name, ctxt.target_ns, doc, node, top);
    auto T = [&]() -> SchemaType& { return ctxt.schema().type(id); };
    if (top) T().flags |= TYPE_FLAG_GLOBAL;
    bool final_set = false, block_set = false;
    {
        const Document& d = ctxt.doc(doc);
        for (NodeId a = d.node(node).first_attr; a != 0; a = d.node(a).next) {
            const auto& n = d.node(a);
            if (n.ns != 0 && d.ns(n.ns).uri) {
                if (d.ns(n.ns).uri.view() == XSD_NS) perror::p_illegal_attr_err(ctxt, 3035, doc, a);
                continue;
            }
            std::string_view nm = n.name.view();
            if (nm == "id") {
                attrs::p_val_attr_node_id(ctxt, doc, a);
            } else if (nm == "mixed") {
                if (attrs::p_get_bool_node_value(ctxt, doc, a)) T().flags |= TYPE_FLAG_MIXED;
            } else if (top && nm == "name") {
            } else if (top && nm == "final") {
                final_set = derivation_attr(ctxt, doc, a, id, TYPE_FLAG_FINAL_EXTENSION,
                                            TYPE_FLAG_FINAL_RESTRICTION,
                                            "(#all | List of (extension | restriction))");
            } else if (top && nm == "block") {
                block_set = derivation_attr(ctxt, doc, a, id, TYPE_FLAG_BLOCK_EXTENSION,
                                            TYPE_FLAG_BLOCK_RESTRICTION,
                                            "(#all | List of (extension | restriction)) ");
            } else if (top && nm == "abstract") {
                if (attrs::p_get_bool_node_value(ctxt, doc, a)) T().flags |= TYPE_FLAG_ABSTRACT;
            } else {
                perror::p_illegal_attr_err(ctxt, 3035, doc, a);
            }
        }
    }
    std::uint32_t sf = ctxt.schema().flags;
    if (!block_set) {
        if (sf & SCHEMA_BLOCK_DEFAULT_RESTRICTION) T().flags |= TYPE_FLAG_BLOCK_RESTRICTION;
        if (sf & SCHEMA_BLOCK_DEFAULT_EXTENSION) T().flags |= TYPE_FLAG_BLOCK_EXTENSION;
    }
    if (!final_set) {
        if (sf & SCHEMA_FINAL_DEFAULT_RESTRICTION) T().flags |= TYPE_FLAG_FINAL_RESTRICTION;
        if (sf & SCHEMA_FINAL_DEFAULT_EXTENSION) T().flags |= TYPE_FLAG_FINAL_EXTENSION;
    }
    NodeId c = skip_annotation(ctxt, doc, node);
    std::uint32_t saved = ctxt.ctxt_type;
    ctxt.ctxt_type = id;
    bool derivation_read = false;
    NodeId leftover = 0;
    if (c != 0 && is_schema(ctxt.doc(doc), c, "simpleContent")) {
        T().flags &= ~TYPE_FLAG_MIXED;
        T().content_type = CONTENT_SIMPLE;
        illegal_attrs(ctxt, doc, c, {"id"});
        attrs::p_val_attr_id(ctxt, doc, c, "id");
        derivation_read = parse_derivation(ctxt, doc, c, ParentKind::SimpleContent);
        leftover = ctxt.doc(doc).node(c).next;
    } else if (c != 0 && is_schema(ctxt.doc(doc), c, "complexContent")) {
        T().content_type = CONTENT_EMPTY;
        derivation_read = parse_complex_content(ctxt, doc, c);
        leftover = ctxt.doc(doc).node(c).next;
    } else {
        T().base_type = {ITEM_TYPE, ctxt.schema().builtin(XS_ANYTYPE)};
        T().flags |= TYPE_FLAG_DERIVED_RESTRICTION;
        if (auto cm = parse_content_model(ctxt, doc, c)) {
            T().content = cm->second;
            c = ctxt.doc(doc).node(cm->first).next;
        }
        leftover = parse_attribute_uses(ctxt, id, doc, c, TYPE_RESTRICTION);
    }
    if (leftover != 0)
        perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, leftover, std::nullopt,
                              "(annotation?, (simpleContent | complexContent | ((group | all | "
                              "choice | sequence)?, ((attribute | attributeGroup)*, "
                              "anyAttribute?))))");
    if (top && ctxt.is_redefine && !derivation_read)
        perror::p_custom_err(ctxt, 3081, perror::NO_ITEM, doc, node,
                             "This is a redefinition, thus the <complexType> must have a "
                             "<restriction> or <extension> grand-child");
    ctxt.ctxt_type = saved;
    leave_nesting(ctxt);
    return id;
}

bool parse_complex_content(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    if (ctxt.ctxt_type == 0) return false;
    illegal_attrs(ctxt, doc, node, {"id", "mixed"});
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    if (attrs::get_boolean_prop(ctxt, doc, node, "mixed", false))
        current(ctxt).flags |= TYPE_FLAG_MIXED;
    return parse_derivation(ctxt, doc, node, ParentKind::ComplexContent);
}

bool parse_derivation(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, ParentKind kind) {
    NodeId c = skip_annotation(ctxt, doc, node);
    if (c == 0) {
        perror::p_content_err(ctxt, 3034, perror::NO_ITEM, doc, node, 0, 0, std::nullopt,
                              DERIVATION_CONTENT);
        return false;
    }
    const Document& d = ctxt.doc(doc);
    if (is_schema(d, c, "restriction")) {
        parse_restriction(ctxt, doc, c, kind);
    } else if (is_schema(d, c, "extension")) {
        parse_extension(ctxt, doc, c, kind);
    } else {
        perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, c, std::nullopt,
                              DERIVATION_CONTENT);
        return false;
    }
    NodeId after = ctxt.doc(doc).node(c).next;
    if (after != 0)
        perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, after, std::nullopt,
                              DERIVATION_CONTENT);
    return true;
}

void parse_extension(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, ParentKind kind) {
    std::uint32_t type = ctxt.ctxt_type;
    if (type == 0) return;
    ctxt.schema().type(type).flags |= TYPE_FLAG_DERIVED_EXTENSION;
    illegal_attrs(ctxt, doc, node, {"id", "base"});
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    if (parse_base(ctxt, doc, node, type) && !ctxt.schema().type(type).base_name)
        perror::p_missing_attr_err(ctxt, 3036, perror::NO_ITEM, doc, node, "base", std::nullopt);
    NodeId c = skip_annotation(ctxt, doc, node);
    if (kind == ParentKind::ComplexContent) {
        if (auto cm = parse_content_model(ctxt, doc, c)) {
            ctxt.schema().type(type).content = cm->second;
            c = ctxt.doc(doc).node(cm->first).next;
        }
    }
    if (c != 0) {
        c = parse_attribute_uses(ctxt, type, doc, c, TYPE_EXTENSION);
        if (c != 0)
            perror::p_content_err(
                ctxt, 3033, perror::NO_ITEM, doc, node, doc, c, std::nullopt,
                kind == ParentKind::ComplexContent
                    ? "(annotation?, ((group | all | choice | sequence)?, ((attribute | "
                      "attributeGroup)*, anyAttribute?)))"
                    : "(annotation?, ((attribute | attributeGroup)*, anyAttribute?))");
    }
}

void parse_restriction(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, ParentKind parent) {
    std::uint32_t type = ctxt.ctxt_type;
    if (type == 0) return;
    auto T = [&]() -> SchemaType& { return ctxt.schema().type(type); };
    T().flags |= TYPE_FLAG_DERIVED_RESTRICTION;
    illegal_attrs(ctxt, doc, node, {"id", "base"});
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    if (parse_base(ctxt, doc, node, type)) {
        if (T().kind == TYPE_COMPLEX && !T().base_name) {
            perror::p_missing_attr_err(ctxt, 3036, perror::NO_ITEM, doc, node, "base",
                                       std::nullopt);
        } else if (ctxt.is_redefine && (T().flags & TYPE_FLAG_GLOBAL)) {
            if (!T().base_name) {
                perror::p_missing_attr_err(ctxt, 3036, perror::NO_ITEM, doc, node, "base",
                                           std::nullopt);
            } else if (T().base_name != T().name || T().base_ns != T().target_ns) {
                perror::p_custom_err(
                    ctxt, 3081, perror::NO_ITEM, doc, node,
                    error::fill("This is a redefinition, but the QName value '{}' of the 'base' "
                                "attribute does not match the type's designation '{}'",
                                report::format_qname(T().base_ns, T().base_name),
                                report::format_qname(T().target_ns, T().name)));
                T().base_name = Name();
                T().base_ns = Name();
            }
        }
    }
    NodeId c = skip_annotation(ctxt, doc, node);
    bool facets = false;
    if (parent == ParentKind::ComplexContent) {
        if (auto cm = parse_content_model(ctxt, doc, c)) {
            T().content = cm->second;
            c = ctxt.doc(doc).node(cm->first).next;
        }
    } else if (parent == ParentKind::SimpleContent) {
        if (c != 0 && is_schema(ctxt.doc(doc), c, "simpleType")) {
            std::uint32_t t = parse_simple::parse_simple_type(ctxt, doc, c, false);
            if (t == 0) return;
            T().content_type_def = t;
            c = ctxt.doc(doc).node(c).next;
        }
        facets = true;
    } else {
        if (c != 0 && is_schema(ctxt.doc(doc), c, "simpleType")) {
            if (T().base_name) {
                perror::p_content_err(ctxt, 3005, perror::NO_ITEM, doc, node, doc, c,
                                      "The attribute 'base' and the <simpleType> child are "
                                      "mutually exclusive",
                                      std::nullopt);
            } else {
                std::uint32_t t = parse_simple::parse_simple_type(ctxt, doc, c, false);
                T().base_type = t != 0 ? SchemaItemRef{ITEM_TYPE, t} : SchemaItemRef{};
            }
            c = ctxt.doc(doc).node(c).next;
        } else if (!T().base_name) {
            perror::p_content_err(ctxt, 3005, perror::NO_ITEM, doc, node, c != 0 ? doc : 0, c,
                                  "Either the attribute 'base' or a <simpleType> child must be "
                                  "present",
                                  std::nullopt);
        }
        facets = true;
    }
    if (facets) {
        std::vector<std::uint32_t> list;
        while (c != 0) {
            const Document& d = ctxt.doc(doc);
            const auto& n = d.node(c);
            if (!is_schema(d, c, n.name.view()) || !parse_simple::is_facet_name(n.name.view()))
                break;
            std::uint32_t f = parse_simple::parse_facet(ctxt, doc, c);
            if (f != 0) list.push_back(f);
            c = ctxt.doc(doc).node(c).next;
        }
        if (!list.empty()) {
            T().facets = list;
            T().facet_set = std::move(list);
        }
    }
    if (parent != ParentKind::SimpleType)
        c = parse_attribute_uses(ctxt, type, doc, c, TYPE_RESTRICTION);
    if (c != 0) {
        std::string_view expected =
            parent == ParentKind::ComplexContent
                ? "annotation?, (group | all | choice | sequence)?, ((attribute | "
                  "attributeGroup)*, anyAttribute?))"
            : parent == ParentKind::SimpleContent
                ? "(annotation?, (simpleType?, (minExclusive | minInclusive | maxExclusive | "
                  "maxInclusive | totalDigits | fractionDigits | length | minLength | maxLength | "
                  "enumeration | whiteSpace | pattern)*)?, ((attribute | attributeGroup)*, "
                  "anyAttribute?))"
                : "(annotation?, (simpleType?, (minExclusive | minInclusive | maxExclusive | "
                  "maxInclusive | totalDigits | fractionDigits | length | minLength | maxLength | "
                  "enumeration | whiteSpace | pattern)*))";
        perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, c, std::nullopt,
                              expected);
    }
}

}  // namespace tovik_xsd::schema_processor::parse_complex
