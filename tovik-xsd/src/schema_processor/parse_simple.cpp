#include <array>

#include "schema_processor/attrs.hpp"
#include "schema_processor/components.hpp"
#include "schema_processor/perror.hpp"
#include "schema_processor/readers.hpp"
#include "tovik_xsd/datatypes.hpp"

namespace tovik_xsd::schema_processor::parse_simple {

using namespace schemas_internals;
using namespace components;
using parse_decl::skip_annotation;
using namespace datatypes;

namespace {

struct FacetName {
    std::string_view name;
    std::uint32_t kind;
};
constexpr std::array<FacetName, 12> FACETS{{
    {"minInclusive", FACET_MIN_INCLUSIVE},
    {"minExclusive", FACET_MIN_EXCLUSIVE},
    {"maxInclusive", FACET_MAX_INCLUSIVE},
    {"maxExclusive", FACET_MAX_EXCLUSIVE},
    {"totalDigits", FACET_TOTAL_DIGITS},
    {"fractionDigits", FACET_FRACTION_DIGITS},
    {"pattern", FACET_PATTERN},
    {"enumeration", FACET_ENUMERATION},
    {"whiteSpace", FACET_WHITESPACE},
    {"length", FACET_LENGTH},
    {"maxLength", FACET_MAX_LENGTH},
    {"minLength", FACET_MIN_LENGTH},
}};

constexpr std::string_view SIMPLE_TYPE_CONTENT = "(annotation?, (restriction | list | union))";

}  // namespace

bool is_facet_name(std::string_view name) {
    for (const auto& f : FACETS)
        if (f.name == name) return true;
    return false;
}

std::uint32_t parse_simple_type(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, bool top) {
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
        if (ctxt.is_s4s) {
            if (ctxt.is_redefine) {
                perror::p_custom_err(ctxt, 3081, perror::NO_ITEM, doc, node,
                                     "Redefinition of built-in simple types is not supported");
                return 0;
            }
            if (std::uint32_t b = get_predefined_type(ctxt.schema(), name.view(), XSD_NS)) return b;
        }
    }
    if (!enter_nesting(ctxt, doc, node)) return 0;
    std::uint32_t id = add_type(ctxt, TYPE_SIMPLE, name, ctxt.target_ns, doc, node, top);
    auto T = [&]() -> SchemaType& { return ctxt.schema().type(id); };
    T().content_type = CONTENT_SIMPLE;
    if (top) {
        T().flags |= TYPE_FLAG_GLOBAL;
        illegal_attrs(ctxt, doc, node, {"id", "name", "final"});
        NodeId fa = attrs::find_attr(ctxt.doc(doc), node, "final");
        if (fa == 0) {
            std::uint32_t f = ctxt.schema().flags;
            if (f & SCHEMA_FINAL_DEFAULT_RESTRICTION) T().flags |= TYPE_FLAG_FINAL_RESTRICTION;
            if (f & SCHEMA_FINAL_DEFAULT_LIST) T().flags |= TYPE_FLAG_FINAL_LIST;
            if (f & SCHEMA_FINAL_DEFAULT_UNION) T().flags |= TYPE_FLAG_FINAL_UNION;
        } else {
            std::string v = ctxt.doc(doc).node_content(fa);
            std::uint32_t flags = T().flags;
            int bad = attrs::p_val_attr_block_final(v, flags, 0, 0, TYPE_FLAG_FINAL_RESTRICTION, 0,
                                                    TYPE_FLAG_FINAL_LIST, TYPE_FLAG_FINAL_UNION);
            T().flags = flags;
            if (bad != 0)
                perror::p_simple_type_err(ctxt, 3037, doc, fa, 0,
                                          "(#all | List of (list | union | restriction)", v,
                                          std::nullopt);
        }
    } else {
        illegal_attrs(ctxt, doc, node, {"id"});
    }
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    std::uint32_t saved = ctxt.ctxt_type;
    ctxt.ctxt_type = id;
    NodeId c = skip_annotation(ctxt, doc, node);
    bool restriction = false;
    if (c == 0) {
        perror::p_content_err(ctxt, 3034, perror::NO_ITEM, doc, node, 0, 0, std::nullopt,
                              SIMPLE_TYPE_CONTENT);
    } else {
        const Document& d = ctxt.doc(doc);
        bool known = true;
        if (is_schema(d, c, "restriction")) {
            restriction = true;
            parse_complex::parse_restriction(ctxt, doc, c, parse_complex::ParentKind::SimpleType);
        } else if (is_schema(d, c, "list")) {
            parse_list(ctxt, doc, c);
        } else if (is_schema(d, c, "union")) {
            parse_union(ctxt, doc, c);
        } else {
            known = false;
            perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, c, std::nullopt,
                                  SIMPLE_TYPE_CONTENT);
        }
        NodeId after = ctxt.doc(doc).node(c).next;
        if (known && after != 0)
            perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, after, std::nullopt,
                                  SIMPLE_TYPE_CONTENT);
    }
    if (!restriction && top && ctxt.is_redefine)
        perror::p_custom_err(ctxt, 3081, perror::NO_ITEM, doc, node,
                             "This is a redefinition, thus the <simpleType> must have a "
                             "<restriction> child");
    ctxt.ctxt_type = saved;
    leave_nesting(ctxt);
    return id;
}

void parse_list(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    std::uint32_t id = ctxt.ctxt_type;
    if (id == 0) return;
    auto T = [&]() -> SchemaType& { return ctxt.schema().type(id); };
    T().flags |= TYPE_FLAG_VARIETY_LIST;
    T().base_type = {ITEM_TYPE, ctxt.schema().builtin(XS_ANYSIMPLETYPE)};
    illegal_attrs(ctxt, doc, node, {"id", "itemType"});
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    auto q = attrs::p_val_attr_qname(ctxt, doc, node, "itemType");
    if (q.kind != attrs::QNameResult::Kind::Absent) {
        T().base_name = q.local;
        T().base_ns = q.ns;
    }
    constexpr std::string_view EITHER =
        "Either the attribute 'itemType' or the <simpleType> child must be present";
    NodeId c = skip_annotation(ctxt, doc, node);
    if (c != 0 && is_schema(ctxt.doc(doc), c, "simpleType")) {
        if (T().base_name) {
            perror::p_custom_err(ctxt, 3000, perror::NO_ITEM, doc, node,
                                 "The attribute 'itemType' and the <simpleType> child are "
                                 "mutually exclusive");
        } else {
            std::uint32_t item = parse_simple_type(ctxt, doc, c, false);
            T().content = item != 0 ? SchemaItemRef{ITEM_TYPE, item} : SchemaItemRef{};
        }
        c = ctxt.doc(doc).node(c).next;
    } else if (!T().base_name) {
        perror::p_custom_err(ctxt, 3000, perror::NO_ITEM, doc, node, EITHER);
    }
    if (c != 0)
        perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, c, std::nullopt,
                              "(annotation?, simpleType?)");
    if (!T().base_name && T().content.is_none() &&
        attrs::find_attr(ctxt.doc(doc), node, "itemType") == 0)
        perror::p_custom_err(ctxt, 3000, perror::NO_ITEM, doc, node, EITHER);
}

void parse_union(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    std::uint32_t id = ctxt.ctxt_type;
    if (id == 0) return;
    auto T = [&]() -> SchemaType& { return ctxt.schema().type(id); };
    T().flags |= TYPE_FLAG_VARIETY_UNION;
    T().base_type = {ITEM_TYPE, ctxt.schema().builtin(XS_ANYSIMPLETYPE)};
    illegal_attrs(ctxt, doc, node, {"id", "memberTypes"});
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    NodeId mt = attrs::find_attr(ctxt.doc(doc), node, "memberTypes");
    if (mt != 0) {
        std::string v = ctxt.doc(doc).node_content(mt);
        T().base_name = ctxt.dict->intern(v);
        std::size_t i = 0;
        while (i < v.size()) {
            while (i < v.size() && is_blank_char(v[i])) ++i;
            std::size_t s = i;
            while (i < v.size() && !is_blank_char(v[i])) ++i;
            if (i == s) break;
            auto q = attrs::p_val_attr_node_qname_value(ctxt, doc, mt,
                                                        std::string_view(v).substr(s, i - s));
            if (q.kind != attrs::QNameResult::Kind::Valid) continue;
            std::uint32_t ref = new_qname_ref(ctxt, TYPE_SIMPLE, q.local, q.ns);
            T().member_types.push_back({ITEM_QNAME_REF, ref});
        }
    }
    NodeId c = skip_annotation(ctxt, doc, node);
    while (c != 0) {
        if (!is_schema(ctxt.doc(doc), c, "simpleType")) {
            perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, c, std::nullopt,
                                  "(annotation?, simpleType*)");
            break;
        }
        std::uint32_t member = parse_simple_type(ctxt, doc, c, false);
        if (member != 0) {
            T().member_types.push_back({ITEM_TYPE, member});
            if (T().content.is_none()) T().content = {ITEM_TYPE, member};
        }
        c = ctxt.doc(doc).node(c).next;
    }
    if (mt == 0 && T().content.is_none())
        perror::p_custom_err(ctxt, 3007, perror::NO_ITEM, doc, node,
                             "Either the attribute 'memberTypes' or at least one <simpleType> "
                             "child must be present");
}

std::uint32_t parse_facet(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    const Document& d = ctxt.doc(doc);
    std::string name = d.node(node).name.str();
    auto value = d.get_no_ns_prop(node, "value");
    if (!value) {
        ctxt::p_err_full(ctxt, {doc, node}, 1708, 2, std::nullopt, 0, 0,
                         error::fill("Facet {} has no value\n", name),
                         {name, std::nullopt, std::nullopt});
        return 0;
    }
    std::uint32_t kind = 0;
    for (const auto& f : FACETS)
        if (is_schema(d, node, f.name)) kind = f.kind;
    if (kind == 0) {
        ctxt::p_err_full(ctxt, {doc, node}, 1741, 2, std::nullopt, 0, 0,
                         error::fill("Unknown facet type {}\n", name),
                         {name, std::nullopt, std::nullopt});
        return 0;
    }
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    std::uint32_t id = new_facet(ctxt, kind);
    {
        SchemaFacet& f = at_id(ctxt.schema().facets, id);
        f.node = {doc, node};
        f.value = ctxt.dict->intern(*value);
        if (kind != FACET_PATTERN && kind != FACET_ENUMERATION) {
            Name fixed = get_prop(*ctxt.dict, d, node, "fixed");
            f.fixed = fixed && fixed.view() == "true";
        }
    }
    NodeId c = d.node(node).first_child;
    if (c != 0 && schema_child(ctxt, doc, c, "annotation")) {
        parse_decl::parse_annotation(ctxt, doc, c);
        c = ctxt.doc(doc).node(c).next;
    }
    if (c != 0)
        ctxt::p_err2(ctxt, {doc, node}, {doc, c}, 1740, "Facet {} has unexpected child content\n",
                     name);
    return id;
}

}  // namespace tovik_xsd::schema_processor::parse_simple
