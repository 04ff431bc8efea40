#include <zandor_xmp/rdf.hpp>

#include <fmt/format.h>

#include <tovik_common/expected.hpp>
#include <zandor_xmp/namespaces.hpp>

namespace zandor_xmp::rdf {

using tovik_xmltree::Node;
using tovik_xmltree::NodeType;

namespace {

XmpError rdf_error(std::string text) { return XmpError{XmpError::Kind::Rdf, std::move(text)}; }

constexpr const char* NOT_FOUND = "kein x:xmpmeta/rdf:RDF gefunden";

bool is_rdf(Node n, std::string_view local) {
    return n.is_element() && n.namespace_uri() == ns::RDF && n.local_name() == local;
}

std::optional<std::string> lang_of(Node element) {
    if (auto l = element.attribute(ns::XML, "lang")) return std::string(*l);
    return std::nullopt;
}

// The next node in document order within the subtree of `root`.
Node next_in_order(Node n, Node root) {
    if (Node c = n.first_child()) return c;
    while (n && !(n == root)) {
        if (Node s = n.next_sibling()) return s;
        n = n.parent();
    }
    return Node();
}

std::vector<Node> child_elements(Node n) {
    std::vector<Node> out;
    for (Node c : n.children())
        if (c.is_element()) out.push_back(c);
    return out;
}

}  // namespace

std::string prefix_for(Node element, std::optional<std::string_view> namespace_uri) {
    if (!namespace_uri || !element.is_element()) return {};
    for (const auto& b : element.namespaces())
        if (b.uri == *namespace_uri) return std::string(b.prefix);
    return {};
}

XmpNode collapse_rdf_value(XmpNode node) {
    if (auto s = std::get_if<XmpStruct>(&node.value)) {
        for (auto& f : s->fields) {
            if (f.namespace_uri == ns::RDF && f.name == "value") {
                XmpValue v = std::move(f.value);
                node.value = std::move(v);
                break;
            }
        }
    }
    return node;
}

std::expected<XmpNode, XmpError> property_element(Node e, int depth) {
    if (depth >= MAX_PROPERTY_DEPTH)
        return std::unexpected(rdf_error("Property-Element zu tief verschachtelt"));
    if (e.namespace_uri().empty())
        return std::unexpected(
            rdf_error(fmt::format("Property-Element '{}' ohne Namespace", e.local_name())));
    XmpNode node;
    node.namespace_uri = std::string(e.namespace_uri());
    node.name = std::string(e.local_name());
    node.prefix = prefix_for(e, e.namespace_uri());
    node.lang = lang_of(e);

    if (auto pt = e.attribute(ns::RDF, "parseType"); pt && *pt == "Resource") {
        XmpStruct s;
        for (Node c : child_elements(e))
            s.fields.push_back(TOVIK_TRY(property_element(c, depth + 1)));
        node.value = std::move(s);
        return collapse_rdf_value(std::move(node));
    }

    const std::vector<Node> children = child_elements(e);
    if (children.empty()) {
        if (auto res = e.attribute(ns::RDF, "resource")) {
            node.value = XmpUri{std::string(*res)};
            return node;
        }
        XmpStruct attrs;
        for (const auto& a : e.attributes()) {
            if (a.namespace_uri.empty() || a.namespace_uri == ns::XML || a.namespace_uri == ns::RDF)
                continue;
            XmpNode f;
            f.namespace_uri = std::string(a.namespace_uri);
            f.prefix = prefix_for(e, a.namespace_uri);
            f.name = std::string(a.local_name);
            f.value = XmpSimple{std::string(a.value)};
            attrs.fields.push_back(std::move(f));
        }
        if (attrs.fields.empty()) {
            std::string text;
            for (Node c : e.children())
                if (c.is_text()) text += c.text();
            node.value = XmpSimple{std::move(text)};
            return node;
        }
        node.value = std::move(attrs);
        return collapse_rdf_value(std::move(node));
    }

    if (children.size() == 1 && children[0].namespace_uri() == ns::RDF) {
        const Node k = children[0];
        const std::string_view kn = k.local_name();
        if (kn == "Seq" || kn == "Bag" || kn == "Alt") {
            XmpArray arr;
            arr.kind = kn == "Seq" ? ArrayKind::Seq : kn == "Bag" ? ArrayKind::Bag : ArrayKind::Alt;
            for (Node li : child_elements(k))
                if (is_rdf(li, "li"))
                    arr.items.push_back(TOVIK_TRY(property_element(li, depth + 1)));
            node.value = std::move(arr);
            return node;
        }
        if (kn == "Description") {
            XmpStruct s;
            TOVIK_TRY_VOID(collect_description(k, s.fields, depth + 1));
            node.value = std::move(s);
            return collapse_rdf_value(std::move(node));
        }
    }
    XmpStruct s;
    for (Node c : children) s.fields.push_back(TOVIK_TRY(property_element(c, depth + 1)));
    node.value = std::move(s);
    return collapse_rdf_value(std::move(node));
}

std::expected<void, XmpError> collect_description(Node d, std::vector<XmpNode>& out, int depth) {
    if (depth >= MAX_PROPERTY_DEPTH)
        return std::unexpected(rdf_error("Property-Element zu tief verschachtelt"));
    const std::optional<std::string> lang = lang_of(d);
    for (const auto& a : d.attributes()) {
        if (a.namespace_uri.empty() || a.namespace_uri == ns::XML || a.namespace_uri == ns::RDF)
            continue;
        XmpNode n;
        n.namespace_uri = std::string(a.namespace_uri);
        n.prefix = prefix_for(d, a.namespace_uri);
        n.name = std::string(a.local_name);
        n.lang = lang;
        n.value = XmpSimple{std::string(a.value)};
        out.push_back(std::move(n));
    }
    for (Node c : child_elements(d)) out.push_back(TOVIK_TRY(property_element(c, depth + 1)));
    return {};
}

std::expected<Built, XmpError> build(const tovik_xmltree::Document& document) {
    const Node root = document.document_node();
    if (!root.first_child()) return std::unexpected(rdf_error(NOT_FOUND));
    Built built;
    Node rdf;
    for (Node n = root.first_child(); n; n = next_in_order(n, root)) {
        if (n.type() == NodeType::ProcessingInstruction) {
            if (n.pi_target() == "xpacket") {
                if (n.text().empty())
                    built.packet_header.reset();
                else
                    built.packet_header = std::string(n.text());
            }
            continue;
        }
        if (!n.is_element()) continue;
        if (n.namespace_uri() == ns::X &&
            (n.local_name() == "xmpmeta" || n.local_name() == "xapmeta")) {
            for (Node m = n.first_child(); m; m = next_in_order(m, n))
                if (is_rdf(m, "RDF")) {
                    rdf = m;
                    break;
                }
            if (!rdf) return std::unexpected(rdf_error(NOT_FOUND));
            break;
        }
        if (is_rdf(n, "RDF")) {
            rdf = n;
            break;
        }
    }
    if (!rdf) return std::unexpected(rdf_error(NOT_FOUND));
    for (Node c : child_elements(rdf))
        if (is_rdf(c, "Description")) TOVIK_TRY_VOID(collect_description(c, built.properties));
    return built;
}

}  // namespace zandor_xmp::rdf
