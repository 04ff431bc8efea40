#include "schema_processor/perror.hpp"

#include "tovik_xsd/schema_processor/report.hpp"

namespace tovik_xsd::schema_processor::perror {

using namespace schemas_internals;
namespace tree = tovik_xml::tree;

namespace {

std::string describe(SchemaParserCtxt& ctxt, SchemaItemRef item, std::uint32_t doc, NodeId node) {
    const tree::Document* d = doc != 0 ? &ctxt.doc(doc) : nullptr;
    return report::format_item_for_report(ctxt.schema(), std::nullopt, item, d, d ? node : 0)
        .value_or(std::string());
}

NodeRef at(std::uint32_t doc, NodeId node) { return doc != 0 ? NodeRef{doc, node} : NodeRef{}; }

void report(SchemaParserCtxt& ctxt, std::uint32_t code, NodeRef node, std::string message,
            error::StrArgs args = {}) {
    ctxt.err4line(2, code, node, 0, std::move(message), std::move(args));
}

std::string kind_text(std::uint32_t kind) {
    switch (kind) {
        case 1:
        case 4:
            return "simple type definition";
        case 2:
            return "wildcard (any)";
        case 5:
            return "complex type definition";
        case 6:
            return "model group (sequence)";
        case 7:
            return "model group (choice)";
        case 8:
            return "model group (all)";
        case 14:
            return "element declaration";
        case 15:
            return "attribute declaration";
        case 16:
            return "attribute group definition";
        case 17:
            return "model group definition";
        case 18:
            return "notation declaration";
        case 22:
            return "unique identity-constraint";
        case 23:
            return "key identity-constraint";
        case 24:
            return "keyref identity-constraint";
        case 25:
            return "particle";
        case 26:
            return "attribute use";
        case 2000:
            return "[helper component] QName reference";
        case 2001:
            return "[helper component] attribute use prohibition";
        default:
            return "Not a schema component";
    }
}

}  // namespace

std::string_view facet_name(std::uint32_t kind) {
    static constexpr std::string_view NAMES[] = {"minInclusive", "minExclusive", "maxInclusive",
                                                 "maxExclusive", "totalDigits",  "fractionDigits",
                                                 "pattern",      "enumeration",  "whiteSpace",
                                                 "length",       "maxLength",    "minLength"};
    if (kind >= FACET_MIN_INCLUSIVE && kind <= FACET_MIN_LENGTH)
        return NAMES[kind - FACET_MIN_INCLUSIVE];
    return "Internal Error";
}

void p_custom_err(SchemaParserCtxt& ctxt, std::uint32_t code, SchemaItemRef item, std::uint32_t doc,
                  NodeId node, std::string_view message) {
    std::string d = describe(ctxt, item, doc, node);
    NodeRef loc = at(doc, node);
    if (loc.is_none() && !item.is_none()) {
        auto n = report::get_component_node(ctxt.schema(), item);
        if (n) loc = *n;
    }
    report(ctxt, code, loc, d + ": " + std::string(message) + ".\n");
}

void p_content_err(SchemaParserCtxt& ctxt, std::uint32_t code, SchemaItemRef item,
                   std::uint32_t owner_doc, NodeId owner, std::uint32_t child_doc, NodeId child,
                   OptText message, OptText content) {
    std::string d = describe(ctxt, item, owner_doc, owner);
    std::string text;
    error::StrArgs args;
    args.a1 = d;
    if (message) {
        text = d + ": " + std::string(*message) + ".\n";
        args.a2 = std::string(*message);
    } else if (content) {
        text = d + ": The content is not valid. Expected is " + std::string(*content) + ".\n";
        args.a2 = std::string(*content);
    } else {
        text = d + ": The content is not valid.\n";
    }
    NodeRef loc = child_doc != 0 ? NodeRef{child_doc, child} : at(owner_doc, owner);
    report(ctxt, code, loc, std::move(text), std::move(args));
}

void p_attr_use_err(SchemaParserCtxt& ctxt, std::uint32_t code, std::uint32_t doc, NodeId node,
                    SchemaItemRef owner, std::uint32_t use, std::string_view message, OptText a1,
                    OptText a2) {
    std::string od = report::unescape_format_string(describe(ctxt, owner, 0, 0));
    std::string ud =
        report::unescape_format_string(describe(ctxt, {ITEM_ATTRIBUTE_USE, use}, 0, 0));
    error::StrArgs args;
    if (a1) args.a1 = std::string(*a1);
    if (a2) args.a2 = std::string(*a2);
    report(ctxt, code, at(doc, node), od + ", " + ud + ": " + std::string(message) + ".\n",
           std::move(args));
}

void p_custom_attr_err(SchemaParserCtxt& ctxt, std::uint32_t code, OptText owner_text,
                       SchemaItemRef item, std::uint32_t doc, NodeId attr,
                       std::string_view message) {
    std::string d;
    if (owner_text) {
        d = std::string(*owner_text);
    } else if (doc != 0 && attr != 0 && ctxt.doc(doc).node(attr).parent != 0) {
        d = describe(ctxt, item, doc, ctxt.doc(doc).node(attr).parent);
    } else {
        d = describe(ctxt, item, 0, 0);
    }
    std::string name = doc != 0 && attr != 0 ? ctxt.doc(doc).node(attr).name.str() : "Unknown";
    report(ctxt, code, doc != 0 && attr != 0 ? NodeRef{doc, attr} : NodeRef{},
           d + ", attribute '" + name + "': " + std::string(message) + ".\n");
}

void p_simple_type_err(SchemaParserCtxt& ctxt, std::uint32_t code, std::uint32_t doc, NodeId node,
                       std::uint32_t type, OptText expected, OptText value, OptText message) {
    NodeRef loc = at(doc, node);
    std::string text = error::format_node_for_error(ctxt, loc);
    bool is_attr = doc != 0 && ctxt.doc(doc).node(node).kind == tree::ATTRIBUTE_NODE;
    error::StrArgs args;
    if (message) {
        report(ctxt, code, loc, text + std::string(*message) + ".\n");
        return;
    }
    std::string v = value ? std::string(*value) : std::string();
    if (type != 0) {
        const SchemaType& t = ctxt.schema().type(type);
        if (is_attr)
            text += "'" + v + "' is not a valid value of ";
        else
            text += "The character content is not a valid value of ";
        bool global = t.kind == TYPE_BASIC || (t.flags & TYPE_FLAG_GLOBAL);
        text += global ? "the " : "the local ";
        if (t.flags & TYPE_FLAG_VARIETY_ATOMIC)
            text += "atomic type";
        else if (t.flags & TYPE_FLAG_VARIETY_LIST)
            text += "list type";
        else if (t.flags & TYPE_FLAG_VARIETY_UNION)
            text += "union type";
        if (global) {
            text += " '";
            text += t.kind == TYPE_BASIC ? "xs:" + t.name.str()
                                         : report::format_qname(t.target_ns, t.name);
            text += "'.";
        }
    } else {
        text +=
            is_attr ? "The value '" + v + "' is not valid." : "The character content is not valid.";
    }
    if (expected)
        text += " Expected is '" + std::string(*expected) + "'.\n";
    else
        text += "\n";
    if (is_attr) args.a1 = v;
    report(ctxt, code, loc, std::move(text), std::move(args));
}

void p_illegal_attr_err(SchemaParserCtxt& ctxt, std::uint32_t code, std::uint32_t doc,
                        NodeId attr) {
    const tree::Document& d = ctxt.doc(doc);
    const auto& a = d.node(attr);
    std::string prefix = error::format_node_for_error(ctxt, NodeRef{doc, a.parent});
    std::string qn = report::format_qname_ns(d, a.ns, a.name);
    error::StrArgs args;
    args.a1 = prefix;
    args.a2 = qn;
    report(ctxt, code, NodeRef{doc, attr}, prefix + "The attribute '" + qn + "' is not allowed.\n",
           std::move(args));
}

void p_missing_attr_err(SchemaParserCtxt& ctxt, std::uint32_t code, SchemaItemRef item,
                        std::uint32_t doc, NodeId node, std::string_view attr_name,
                        OptText message) {
    std::string d = describe(ctxt, item, doc, node);
    error::StrArgs args;
    args.a1 = d;
    std::string text;
    if (message) {
        text = d + ": " + std::string(*message) + ".\n";
        args.a2 = std::string(*message);
    } else {
        text = d + ": The attribute '" + std::string(attr_name) + "' is required but missing.\n";
        args.a2 = std::string(attr_name);
    }
    report(ctxt, code, at(doc, node), std::move(text), std::move(args));
}

void p_res_comp_attr_err(SchemaParserCtxt& ctxt, std::uint32_t code, SchemaItemRef item,
                         std::uint32_t doc, NodeId node, std::string_view attr_name,
                         OptText ref_name, OptText ref_ns, std::uint32_t ref_kind,
                         OptText ref_kind_text) {
    std::string d = describe(ctxt, item, doc, node);
    std::string qn = report::format_qname(ref_ns, ref_name);
    std::string kt = ref_kind_text ? std::string(*ref_kind_text) : kind_text(ref_kind);
    report(ctxt, code, at(doc, node),
           d + ", attribute '" + std::string(attr_name) + "': The QName value '" + qn +
               "' does not resolve to a(n) " + kt + ".\n");
}

void p_mutual_excl_attr_err(SchemaParserCtxt& ctxt, std::uint32_t code, SchemaItemRef item,
                            std::uint32_t doc, NodeId attr, std::string_view first,
                            std::string_view second) {
    NodeId parent = ctxt.doc(doc).node(attr).parent;
    std::string d = parent != 0 ? describe(ctxt, item, doc, parent) : describe(ctxt, item, 0, 0);
    report(ctxt, code, NodeRef{doc, attr},
           d + ": The attributes '" + std::string(first) + "' and '" + std::string(second) +
               "' are mutually exclusive.\n");
}

void p_illegal_facet_atomic_err(SchemaParserCtxt& ctxt, std::uint32_t code, std::uint32_t type,
                                std::uint32_t base, std::uint32_t facet) {
    const SchemaType& t = ctxt.schema().type(type);
    std::string d = describe(ctxt, {ITEM_TYPE, type}, t.node.doc, t.node.node);
    const SchemaType& b = ctxt.schema().type(base);
    std::string bd = report::format_qname(b.target_ns, b.name);
    report(ctxt, code, t.node,
           d + ": The facet '" + std::string(facet_name(at_id(ctxt.schema().facets, facet).kind)) +
               "' is not allowed on types derived from the type " + bd + ".\n");
}

void p_illegal_facet_list_union_err(SchemaParserCtxt& ctxt, std::uint32_t code, std::uint32_t type,
                                    std::uint32_t facet) {
    const SchemaType& t = ctxt.schema().type(type);
    std::string d = describe(ctxt, {ITEM_TYPE, type}, t.node.doc, t.node.node);
    std::string fname(facet_name(at_id(ctxt.schema().facets, facet).kind));
    error::StrArgs args;
    args.a1 = d;
    args.a2 = fname;
    report(ctxt, code, t.node, d + ": The facet '" + fname + "' is not allowed.\n",
           std::move(args));
}

}  // namespace tovik_xsd::schema_processor::perror
