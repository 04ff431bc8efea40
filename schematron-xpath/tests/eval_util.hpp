#pragma once

// Helpers of the evaluator tests: a small fixture document, compiling with
// a few prefixes bound, and a compact text form of results and errors.

#include <gtest/gtest.h>

#include <schematron_xml/document.hpp>
#include <schematron_xpath/context.hpp>
#include <schematron_xpath/eval.hpp>
#include <schematron_xpath/pattern.hpp>
#include <schematron_xpath/xpath.hpp>

#include <string>

namespace eval_test {

namespace sx = schematron_xpath;
namespace sv = schematron_xpath::value;

inline const char* const FIXTURE =
    R"(<a xmlns:p="urn:p" xml:lang="de-AT"><b id="1">x</b><b id="2" xml:id="k"><c>y</c><c>z</c></b>)"
    R"(<p:d p:q="v">5</p:d><!--note--><?pi data?><e>10</e><e>20</e><e>3.5</e></a>)";

inline sx::parser::StaticContext static_context() {
    sx::parser::StaticContext context;
    context.prefixes["p"] = "urn:p";
    context.prefixes["xsl"] = "http://www.w3.org/1999/XSL/Transform";
    context.prefixes["my"] = "urn:my";
    return context;
}

inline schematron_xml::Document parse_doc(std::string_view xml) {
    auto doc = schematron_xml::Document::parse(xml);
    if (!doc) ADD_FAILURE() << doc.error().display();
    return std::move(*doc);
}

// A node as its path without the empty namespace braces: /a[1]/b[2]/@id
inline std::string node_text(const schematron_xml::Document& doc, sv::NodeId id) {
    std::string path = doc.location(id);
    std::string out;
    for (std::size_t i = 0; i < path.size();) {
        if (path.compare(i, 3, "Q{}") == 0) {
            i += 3;
        } else {
            out += path[i++];
        }
    }
    return out;
}

inline std::string items_text(const schematron_xml::Document& doc, const sx::Sequence& items) {
    std::string out;
    for (const sv::XItem& item : items) {
        if (!out.empty()) out += ", ";
        if (item.is_node()) {
            out += node_text(doc, item.node_id());
        } else {
            const sv::Atomic& a = item.atomic_value();
            out += std::string(a.type_name()) + "(" + a.to_xpath_string() + ")";
        }
    }
    return out;
}

inline std::string result_text(const schematron_xml::Document& doc,
                               const sv::Result<sx::Sequence>& r) {
    if (!r) return "ERR " + r.error().display();
    return items_text(doc, *r);
}

// Evaluates with the root element (or the given item) as context item.
inline std::string eval_text(const schematron_xml::Document& doc, std::string_view expr,
                             std::optional<sv::XItem> item = std::nullopt,
                             const sx::EvalContext* base = nullptr) {
    auto xpath = sx::XPath::compile(expr, static_context());
    if (!xpath) return "COMPILE " + xpath.error().display();
    sx::EvalContext context =
        base ? *base
             : sx::EvalContext::with_item(doc, item ? *item : sv::XItem::node(*doc.root_element()));
    return result_text(doc, xpath->eval(context));
}

}  // namespace eval_test
