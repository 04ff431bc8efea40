#include "tovik_xsd/xmlschemas/error.hpp"

#include <tovik_common/fatal.hpp>

#include "tovik_xsd/xmlschemas/report.hpp"

namespace tovik_xsd::xmlschemas::error {

namespace tree = tovik_xml::tree;

std::string fill(std::string_view tmpl, OptText a1, OptText a2, OptText a3) {
    OptText args[3] = {a1, a2, a3};
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        if (tmpl[i] == '{' && i + 1 < tmpl.size() && tmpl[i + 1] == '}') {
            OptText a = next < 3 ? args[next] : std::nullopt;
            ++next;
            out.append(a ? *a : std::string_view("(null)"));
            ++i;
        } else {
            out.push_back(tmpl[i]);
        }
    }
    return out;
}

std::string format_node_for_error(AbstractCtxt& ctxt, NodeRef node) {
    if (node.is_none() || node.node == 0) return ctxt.format_current_node();
    const tree::Document* doc = ctxt.err_doc(node);
    if (!doc) return {};
    const auto& n = doc->node(node.node);
    if (n.kind == tree::ELEMENT_NODE)
        return "Element '" + report::format_qname_ns(*doc, n.ns, n.name) + "': ";
    if (n.kind == tree::ATTRIBUTE_NODE) {
        if (n.parent == 0) tovik_common::fatal("an attribute has an element");
        const auto& e = doc->node(n.parent);
        return "Element '" + report::format_qname_ns(*doc, e.ns, e.name) + "', attribute '" +
               report::format_qname_ns(*doc, n.ns, n.name) + "': ";
    }
    return {};
}

void custom_err(AbstractCtxt& ctxt, std::uint32_t code, NodeRef node, SchemaItemRef item,
                std::string_view message, OptText a1, OptText a2) {
    std::string text;
    if (ctxt.ctxt_kind() == 0 && !item.is_none() && node.is_none()) {
        auto at = report::get_component_node(ctxt.schema(), item);
        if (at) node = *at;
        auto desc = report::format_item_for_report(ctxt.schema(), std::nullopt, item, nullptr, 0);
        if (desc) text = report::unescape_format_string(*desc);
        text += ": ";
    } else {
        text = format_node_for_error(ctxt, node);
    }
    text += fill(message, a1, a2);
    text += ".\n";
    StrArgs args;
    if (a1) args.a1 = std::string(*a1);
    if (a2) args.a2 = std::string(*a2);
    ctxt.err4line(2, code, node, 0, std::move(text), std::move(args));
}

void custom_warning(AbstractCtxt& ctxt, std::uint32_t code, NodeRef node, std::string_view message,
                    OptText a1, OptText a2, OptText a3) {
    std::string text = format_node_for_error(ctxt, node) + fill(message, a1, a2, a3) + ".\n";
    StrArgs args;
    if (a1) args.a1 = std::string(*a1);
    if (a2) args.a2 = std::string(*a2);
    if (a3) args.a3 = std::string(*a3);
    ctxt.err4line(1, code, node, 0, std::move(text), std::move(args));
}

void internal_err(AbstractCtxt& ctxt, std::string_view function, std::string_view text) {
    std::uint32_t code = ctxt.ctxt_kind() == 0 ? 3069 : 1818;
    StrArgs args;
    args.a1 = std::string(function);
    ctxt.err4line(2, code, NodeRef{}, 0, fill("Internal error: {}, {}.\n", function, text),
                  std::move(args));
}

}  // namespace tovik_xsd::xmlschemas::error
