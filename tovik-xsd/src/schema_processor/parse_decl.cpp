#include <tovik_xml/parser/attr_walks.hpp>

#include "schema_processor/attrs.hpp"
#include "schema_processor/components.hpp"
#include "schema_processor/idc_paths.hpp"
#include "schema_processor/perror.hpp"
#include "schema_processor/readers.hpp"
#include "tovik_xsd/datatypes.hpp"

namespace tovik_xsd::schema_processor {

bool enter_nesting(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    if (ctxt.depth >= ctxt::MAX_NESTING) {
        perror::p_custom_err(ctxt, ctxt::ERR_INTERNAL, perror::NO_ITEM, doc, node,
                             "Schema components are nested deeper than 256 levels; the content "
                             "of this element is not read");
        return false;
    }
    ++ctxt.depth;
    return true;
}

void leave_nesting(SchemaParserCtxt& ctxt) { --ctxt.depth; }

}  // namespace tovik_xsd::schema_processor

namespace tovik_xsd::schema_processor::parse_decl {

using namespace schemas_internals;
using namespace components;
using datatypes::XS_ANYURI;
using datatypes::XS_LANGUAGE;
using datatypes::XS_NCNAME;
namespace tree = tovik_xml::tree;

namespace {

constexpr std::string_view NON_NEG = "xs:nonNegativeInteger";
constexpr std::string_view NON_NEG_UNBOUNDED = "(xs:nonNegativeInteger | unbounded)";

void annotation_attrs(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                      const std::vector<std::string>& allowed, bool lang_rule) {
    const Document& d = ctxt.doc(doc);
    std::vector<NodeId> bad;
    for (NodeId a = d.node(node).first_attr; a != 0; a = d.node(a).next) {
        const auto& n = d.node(a);
        bool has_ns = n.ns != 0 && d.ns(n.ns).uri;
        if (!has_ns) {
            bool ok = false;
            for (const auto& name : allowed)
                if (n.name && n.name.view() == name) ok = true;
            if (!ok) bad.push_back(a);
            continue;
        }
        std::string_view uri = d.ns(n.ns).uri.view();
        if (uri == XSD_NS)
            bad.push_back(a);
        else if (lang_rule && n.name.view() == "lang" && uri != XML_NS)
            bad.push_back(a);
    }
    for (NodeId a : bad) perror::p_illegal_attr_err(ctxt, 3035, doc, a);
}

// Reads `block` or `final`; without the attribute the document defaults apply.
void block_final_attr(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, std::uint32_t elem,
                      std::string_view name, std::uint32_t ext, std::uint32_t restr,
                      std::uint32_t subst, std::string_view expected,
                      const std::vector<std::pair<std::uint32_t, std::uint32_t>>& defaults) {
    SchemaElement& e = at_id(ctxt.schema().elements, elem);
    NodeId a = attrs::find_attr(ctxt.doc(doc), node, name);
    if (a != 0) {
        std::string v = ctxt.doc(doc).node_content(a);
        std::uint32_t flags = e.flags;
        int bad = attrs::p_val_attr_block_final(v, flags, 0, ext, restr, subst, 0, 0);
        at_id(ctxt.schema().elements, elem).flags = flags;
        if (bad != 0) perror::p_simple_type_err(ctxt, 3037, doc, a, 0, expected, v, std::nullopt);
        return;
    }
    for (auto [def, flag] : defaults)
        if (ctxt.schema().flags & def) e.flags |= flag;
}

// The clash with `type` is the declaration's fault, so it is reported at the
// xs:element rather than at its type child.
void anonymous_type(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, NodeId child,
                    std::uint32_t elem, bool complex) {
    if (at_id(ctxt.schema().elements, elem).type_name) {
        perror::p_content_err(ctxt, 3041, perror::NO_ITEM, doc, node, 0, 0,
                              error::fill("The attribute 'type' and the <{}> child are mutually "
                                          "exclusive",
                                          complex ? "complexType" : "simpleType"),
                              std::nullopt);
        return;
    }
    std::uint32_t t = complex ? parse_complex::parse_complex_type(ctxt, doc, child, false)
                              : parse_simple::parse_simple_type(ctxt, doc, child, false);
    at_id(ctxt.schema().elements, elem).type_def = t;
}

SchemaIdcSelect parse_idc_selector_and_field(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                                             bool field) {
    SchemaIdcSelect sel;
    illegal_attrs(ctxt, doc, node, {"id", "xpath"});
    NodeId xp = attrs::find_attr(ctxt.doc(doc), node, "xpath");
    if (xp == 0) {
        perror::p_missing_attr_err(ctxt, 3036, perror::NO_ITEM, doc, node, "xpath", std::nullopt);
    } else {
        Document& d = ctxt.doc(doc);
        sel.xpath = ctxt.dict->intern(d.node_content(xp));
        auto pairs = tovik_xml::parser::attr_walks::namespace_pairs(d, d.ns_list(node));
        auto compiled = idc_paths::compile_idc_path(sel.xpath.view(), field, pairs);
        if (compiled)
            sel.pattern = std::move(*compiled);
        else
            error::custom_err(ctxt, 3037, {doc, xp}, {},
                              "The XPath expression '{}' could not be compiled", sel.xpath.view());
    }
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    only_annotation(ctxt, doc, node);
    return sel;
}

void parse_idc(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, std::uint32_t kind,
               std::uint32_t elem) {
    if (kind == TYPE_IDC_KEYREF)
        illegal_attrs(ctxt, doc, node, {"id", "name", "refer"});
    else
        illegal_attrs(ctxt, doc, node, {"id", "name"});
    NodeId name_attr = attrs::find_attr(ctxt.doc(doc), node, "name");
    if (name_attr == 0) {
        perror::p_missing_attr_err(ctxt, 3036, perror::NO_ITEM, doc, node, "name", std::nullopt);
        return;
    }
    auto nm = attrs::p_val_attr_node(ctxt, doc, name_attr, ctxt.schema().builtin(XS_NCNAME));
    if (nm.invalid) return;
    Name ns = at_id(ctxt.schema().elements, elem).target_ns;
    std::uint32_t id = add_idc(ctxt, nm.value, ns, kind, doc, node);
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    if (kind == TYPE_IDC_KEYREF) {
        NodeId refer = attrs::find_attr(ctxt.doc(doc), node, "refer");
        if (refer == 0) {
            perror::p_missing_attr_err(ctxt, 3036, perror::NO_ITEM, doc, node, "refer",
                                       std::nullopt);
        } else {
            auto q = attrs::p_val_attr_node_qname(ctxt, doc, refer);
            std::uint32_t ref = new_qname_ref(ctxt, TYPE_IDC_KEY, q.local, q.ns);
            at_id(ctxt.schema().idcs, id).refer = ref;
            attrs::check_reference(ctxt, doc, node, refer, q.ns);
        }
    }
    constexpr std::string_view EXPECTED = "(annotation?, (selector, field+))";
    const Document& d = ctxt.doc(doc);
    NodeId c = skip_annotation(ctxt, doc, node);
    if (c == 0) {
        perror::p_content_err(ctxt, 3034, perror::NO_ITEM, doc, node, 0, 0,
                              "A child element is missing", EXPECTED);
    } else if (!is_schema(d, c, "selector")) {
        perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, c, std::nullopt,
                              EXPECTED);
    } else {
        auto sel = parse_idc_selector_and_field(ctxt, doc, c, false);
        at_id(ctxt.schema().idcs, id).selector = std::move(sel);
        c = ctxt.doc(doc).node(c).next;
        if (c == 0 || !is_schema(ctxt.doc(doc), c, "field")) {
            perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, c != 0 ? doc : 0, c,
                                  std::nullopt, EXPECTED);
        }
        std::int32_t index = 0;
        while (c != 0 && is_schema(ctxt.doc(doc), c, "field")) {
            auto f = parse_idc_selector_and_field(ctxt, doc, c, true);
            f.index = index++;
            at_id(ctxt.schema().idcs, id).fields.push_back(std::move(f));
            c = ctxt.doc(doc).node(c).next;
        }
        if (c != 0)
            perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, c, std::nullopt,
                                  EXPECTED);
    }
    at_id(ctxt.schema().elements, elem).idcs.push_back(id);
}

}  // namespace

void parse_annotation(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    annotation_attrs(ctxt, doc, node, {"id"}, false);
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    bool reported = false;
    for (NodeId c = ctxt.doc(doc).node(node).first_child; c != 0; c = ctxt.doc(doc).node(c).next) {
        const Document& d = ctxt.doc(doc);
        if (is_schema(d, c, "appinfo")) {
            annotation_attrs(ctxt, doc, c, {"source"}, false);
            attrs::p_val_attr(ctxt, doc, c, "source", ctxt.schema().builtin(XS_ANYURI));
        } else if (is_schema(d, c, "documentation")) {
            annotation_attrs(ctxt, doc, c, {"source"}, true);
            NodeId lang = get_prop_node_ns(d, c, XML_NS, "lang");
            if (lang != 0)
                attrs::p_val_attr_node(ctxt, doc, lang, ctxt.schema().builtin(XS_LANGUAGE));
        } else if (!reported) {
            reported = true;
            perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, c, std::nullopt,
                                  "(appinfo | documentation)*");
        }
    }
}

NodeId skip_annotation(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    const Document& d = ctxt.doc(doc);
    NodeId c = d.node(node).first_child;
    if (c != 0 && is_schema(d, c, "annotation")) {
        parse_annotation(ctxt, doc, c);
        c = d.node(c).next;
    }
    return c;
}

void only_annotation(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    NodeId c = skip_annotation(ctxt, doc, node);
    if (c != 0)
        perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, c, std::nullopt,
                              "(annotation?)");
}

ElementResult parse_element(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, bool top) {
    Document& d0 = ctxt.doc(doc);
    NodeId name_attr = attrs::find_attr(d0, node, "name");
    NodeId ref_attr = attrs::find_attr(d0, node, "ref");
    bool is_ref = !top && ref_attr != 0;
    if (!is_ref && name_attr == 0) {
        perror::p_missing_attr_err(ctxt, 3036, perror::NO_ITEM, doc, node, "name", std::nullopt);
        return {};
    }
    if (!top && !enter_nesting(ctxt, doc, node)) return {std::nullopt, is_ref};
    struct Leave {
        SchemaParserCtxt& c;
        bool active;
        ~Leave() {
            if (active) leave_nesting(c);
        }
    } leave{ctxt, !top};
    NodeId id_attr = attrs::find_attr(d0, node, "id");
    if (id_attr != 0) attrs::p_val_attr_node_id(ctxt, doc, id_attr);
    NodeId c = skip_annotation(ctxt, doc, node);
    std::int32_t min = 1, max = 1;
    std::uint32_t particle = 0;
    if (!top) {
        min = attrs::get_min_occurs(ctxt, doc, node, 0, -1, 1, NON_NEG);
        max = attrs::get_max_occurs(ctxt, doc, node, 0, UNBOUNDED, 1, NON_NEG_UNBOUNDED);
        parse_group::p_check_particle_correct_2(ctxt, doc, node, min, max);
        particle = add_particle(ctxt, doc, node, min, max);
    }
    if (is_ref) {
        auto q = attrs::p_val_attr_node_qname(ctxt, doc, ref_attr);
        attrs::check_reference(ctxt, doc, node, ref_attr, q.ns);
        if (name_attr != 0)
            perror::p_mutual_excl_attr_err(ctxt, 3039, perror::NO_ITEM, doc, name_attr, "ref",
                                           "name");
        const Document& d = ctxt.doc(doc);
        for (NodeId a = d.node(node).first_attr; a != 0; a = d.node(a).next) {
            const auto& n = d.node(a);
            bool has_ns = n.ns != 0 && d.ns(n.ns).uri;
            if (!has_ns) {
                std::string_view nm = n.name.view();
                if (nm != "ref" && nm != "name" && nm != "id" && nm != "maxOccurs" &&
                    nm != "minOccurs") {
                    perror::p_custom_attr_err(ctxt, 3040, std::nullopt, perror::NO_ITEM, doc, a,
                                              "Only the attributes 'minOccurs', 'maxOccurs' and "
                                              "'id' are allowed in addition to 'ref'");
                    break;
                }
            } else if (d.ns(n.ns).uri.view() == XSD_NS) {
                perror::p_illegal_attr_err(ctxt, 3035, doc, a);
            }
        }
        if (c != 0)
            perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, c, std::nullopt,
                                  "(annotation?)");
        if (min == 0 && max == 0) return {std::nullopt, true};
        std::uint32_t ref = new_qname_ref(ctxt, TYPE_ELEMENT, q.local, q.ns);
        at_id(ctxt.schema().particles, particle).term = {ITEM_QNAME_REF, ref};
        ctxt.constructor.pending.push_back({ITEM_PARTICLE, particle});
        return {SchemaItemRef{ITEM_PARTICLE, particle}, true};
    }
    auto nm = attrs::p_val_attr_node(ctxt, doc, name_attr, ctxt.schema().builtin(XS_NCNAME));
    if (nm.invalid) return {};
    Name ns;
    if (top) {
        ns = ctxt.target_ns;
    } else {
        NodeId form = attrs::find_attr(ctxt.doc(doc), node, "form");
        if (form != 0) {
            std::string v = ctxt.doc(doc).node_content(form);
            if (v == "qualified")
                ns = ctxt.target_ns;
            else if (v != "unqualified")
                perror::p_simple_type_err(ctxt, 3037, doc, form, 0, "(qualified | unqualified)", v,
                                          std::nullopt);
        } else if (ctxt.schema().flags & SCHEMA_QUALIF_ELEM) {
            ns = ctxt.target_ns;
        }
    }
    std::uint32_t elem = add_element(ctxt, nm.value, ns, doc, node, top);
    if (top)
        illegal_attrs(ctxt, doc, node,
                      {"name", "type", "id", "default", "fixed", "block", "nillable", "final",
                       "abstract", "substitutionGroup"});
    else
        illegal_attrs(ctxt, doc, node,
                      {"name", "type", "id", "default", "fixed", "block", "nillable", "maxOccurs",
                       "minOccurs", "form"});
    auto E = [&]() -> SchemaElement& { return at_id(ctxt.schema().elements, elem); };
    if (top) {
        E().flags |= ELEM_GLOBAL;
        NodeId sg = attrs::find_attr(ctxt.doc(doc), node, "substitutionGroup");
        if (sg != 0) {
            auto q = attrs::p_val_attr_node_qname(ctxt, doc, sg);
            E().subst_group = q.local;
            E().subst_group_ns = q.ns;
        }
        if (attrs::get_boolean_prop(ctxt, doc, node, "abstract", false)) E().flags |= ELEM_ABSTRACT;
        block_final_attr(ctxt, doc, node, elem, "final", ELEM_FINAL_EXTENSION,
                         ELEM_FINAL_RESTRICTION, 0, "(#all | List of (extension | restriction))",
                         {{SCHEMA_FINAL_DEFAULT_EXTENSION, ELEM_FINAL_EXTENSION},
                          {SCHEMA_FINAL_DEFAULT_RESTRICTION, ELEM_FINAL_RESTRICTION}});
    }
    block_final_attr(ctxt, doc, node, elem, "block", ELEM_BLOCK_EXTENSION, ELEM_BLOCK_RESTRICTION,
                     ELEM_BLOCK_SUBSTITUTION,
                     "(#all | List of (extension | restriction | substitution))",
                     {{SCHEMA_BLOCK_DEFAULT_RESTRICTION, ELEM_BLOCK_RESTRICTION},
                      {SCHEMA_BLOCK_DEFAULT_EXTENSION, ELEM_BLOCK_EXTENSION},
                      {SCHEMA_BLOCK_DEFAULT_SUBSTITUTION, ELEM_BLOCK_SUBSTITUTION}});
    if (attrs::get_boolean_prop(ctxt, doc, node, "nillable", false)) E().flags |= ELEM_NILLABLE;
    NodeId type_attr = attrs::find_attr(ctxt.doc(doc), node, "type");
    if (type_attr != 0) {
        auto q = attrs::p_val_attr_node_qname(ctxt, doc, type_attr);
        E().type_name = q.local;
        E().type_ns = q.ns;
        attrs::check_reference(ctxt, doc, node, type_attr, q.ns);
    }
    auto def = ctxt.doc(doc).get_no_ns_prop(node, "default");
    NodeId fixed = attrs::find_attr(ctxt.doc(doc), node, "fixed");
    if (def) {
        E().value = ctxt.dict->intern(*def);
        if (fixed != 0)
            perror::p_mutual_excl_attr_err(ctxt, 3038, perror::NO_ITEM, doc, fixed, "default",
                                           "fixed");
    } else if (auto fv = ctxt.doc(doc).get_no_ns_prop(node, "fixed")) {
        E().value = ctxt.dict->intern(*fv);
        E().flags |= ELEM_FIXED;
    }
    if (c != 0 && is_schema(ctxt.doc(doc), c, "complexType")) {
        anonymous_type(ctxt, doc, node, c, elem, true);
        c = ctxt.doc(doc).node(c).next;
    } else if (c != 0 && is_schema(ctxt.doc(doc), c, "simpleType")) {
        anonymous_type(ctxt, doc, node, c, elem, false);
        c = ctxt.doc(doc).node(c).next;
    }
    while (c != 0) {
        const Document& d = ctxt.doc(doc);
        std::uint32_t kind = is_schema(d, c, "unique")   ? TYPE_IDC_UNIQUE
                             : is_schema(d, c, "key")    ? TYPE_IDC_KEY
                             : is_schema(d, c, "keyref") ? TYPE_IDC_KEYREF
                                                         : 0;
        if (kind == 0) {
            perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, c, std::nullopt,
                                  "(annotation?, ((simpleType | complexType)?, (unique | key | "
                                  "keyref)*))");
            break;
        }
        parse_idc(ctxt, doc, c, kind, elem);
        c = ctxt.doc(doc).node(c).next;
    }
    if (top) return {SchemaItemRef{ITEM_ELEMENT, elem}, false};
    at_id(ctxt.schema().particles, particle).term = {ITEM_ELEMENT, elem};
    return {SchemaItemRef{ITEM_PARTICLE, particle}, false};
}

}  // namespace tovik_xsd::schema_processor::parse_decl
