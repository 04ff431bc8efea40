// Location paths and XML text of nodes.

#include <schematron_xml/document.hpp>

#include <fmt/format.h>
#include <tovik_common/xml_text.hpp>

#include <algorithm>

namespace schematron_xml {
namespace {

// "Q{uri}local", "Q{}local" without namespace.
std::string expanded_form(std::uint32_t name_id) {
    intern::NameParts parts = intern::name_parts(name_id);
    return fmt::format("Q{{{}}}{}", parts.ns.value_or(""), parts.local);
}

bool has_binding(std::span<const NamespaceBinding> list, std::string_view prefix,
                 std::string_view uri) {
    return std::any_of(list.begin(), list.end(), [&](const NamespaceBinding& b) {
        return b.prefix == prefix && b.uri == uri;
    });
}

bool has_prefix(std::span<const NamespaceBinding> list, std::string_view prefix) {
    return std::any_of(list.begin(), list.end(),
                       [&](const NamespaceBinding& b) { return b.prefix == prefix; });
}

}  // namespace

namespace {

void append_lexical(std::string& out, std::uint32_t name_id, std::uint32_t prefix_id) {
    if (prefix_id != intern::NO_NAME) {
        out += intern::name_parts(prefix_id).local;
        out += ':';
    }
    out += intern::name_parts(name_id).local;
}

}  // namespace

std::string lexical_of(std::uint32_t name_id, std::uint32_t prefix_id) {
    std::string out;
    append_lexical(out, name_id, prefix_id);
    return out;
}

std::string escape_text(std::string_view text) { return tovik_common::xml_text::escape_text(text); }

std::string escape_attr(std::string_view text) { return tovik_common::xml_text::escape_attr(text); }

std::string Document::location(NodeId id) const {
    check(id);
    std::vector<std::string> steps;
    std::optional<NodeId> cur = id;
    while (cur && nodes_[*cur].kind != NodeKind::Document) {
        const NodeData& n = nodes_[*cur];
        // 1 + the earlier siblings that the step would also match.
        std::size_t position = 1;
        if (n.parent && n.kind != NodeKind::Attribute) position = position_of(*cur);
        switch (n.kind) {
            case NodeKind::Element:
                steps.push_back(fmt::format("{}[{}]", expanded_form(n.name), position));
                break;
            case NodeKind::Attribute:
                steps.push_back("@" + expanded_form(n.name));
                break;
            case NodeKind::Text:
                steps.push_back(fmt::format("text()[{}]", position));
                break;
            case NodeKind::Comment:
                steps.push_back(fmt::format("comment()[{}]", position));
                break;
            case NodeKind::ProcessingInstruction:
                steps.push_back(
                    fmt::format("processing-instruction(\"{}\")[{}]", n.target(), position));
                break;
            case NodeKind::Document:
                break;
        }
        cur = n.parent;
    }
    if (steps.empty()) return "/";
    std::string joined;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (!joined.empty()) joined += '/';
        joined += *it;
    }
    return fmt::format("/{}", joined);
}

void Document::ser(NodeId id, std::optional<std::span<const NamespaceBinding>> parent_bindings,
                   std::string& out) const {
    const NodeData& n = node(id);
    switch (n.kind) {
        case NodeKind::Document:
            for (NodeId child : children(id)) ser(child, std::nullopt, out);
            return;
        case NodeKind::Text:
            tovik_common::xml_text::append_text(out, n.text);
            return;
        case NodeKind::Comment:
            out += fmt::format("<!--{}-->", n.text);
            return;
        case NodeKind::ProcessingInstruction:
            if (n.text.empty()) {
                out += fmt::format("<?{}?>", n.target());
            } else {
                out += fmt::format("<?{} {}?>", n.target(), n.text);
            }
            return;
        case NodeKind::Attribute:
            return;
        case NodeKind::Element:
            break;
    }

    // Elements, iteratively: each frame is an open element and its next child.
    struct Frame {
        NodeId element;
        std::uint32_t next_child = 0;
    };
    auto open = [&](NodeId element, std::optional<std::span<const NamespaceBinding>> parent) {
        const NodeData& e = nodes_[element];
        out += '<';
        append_lexical(out, e.name, e.prefix);
        std::span<const NamespaceBinding> own = namespaces(element);
        for (const NamespaceBinding& b : own) {
            if (b.prefix == "xml") continue;
            if (parent && has_binding(*parent, b.prefix, b.uri)) continue;
            out += " xmlns";
            if (!b.prefix.empty()) {
                out += ':';
                out += b.prefix;
            }
            out += "=\"";
            tovik_common::xml_text::append_attr(out, b.uri);
            out += '"';
        }
        if (parent && !has_prefix(own, "")) {
            bool parent_has_default =
                std::any_of(parent->begin(), parent->end(),
                            [](const auto& b) { return b.prefix.empty() && !b.uri.empty(); });
            if (parent_has_default) out += " xmlns=\"\"";
        }
        for (NodeId a : attributes(element)) {
            out += ' ';
            append_lexical(out, nodes_[a].name, nodes_[a].prefix);
            out += "=\"";
            tovik_common::xml_text::append_attr(out, nodes_[a].text);
            out += '"';
        }
        if (children(element).empty()) {
            out += "/>";
            return false;
        }
        out += '>';
        return true;
    };

    std::vector<Frame> stack;
    if (open(id, parent_bindings)) stack.push_back(Frame{id});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        auto kids = children(frame.element);
        if (frame.next_child == kids.size()) {
            const NodeData& e = nodes_[frame.element];
            out += "</";
            append_lexical(out, e.name, e.prefix);
            out += '>';
            stack.pop_back();
            continue;
        }
        NodeId child = kids[frame.next_child++];
        if (nodes_[child].kind == NodeKind::Element) {
            NodeId parent = frame.element;
            if (open(child, namespaces(parent))) stack.push_back(Frame{child});
        } else {
            ser(child, std::nullopt, out);
        }
    }
}

std::string Document::serialize_node(NodeId id) const {
    std::string out;
    ser(id, std::nullopt, out);
    return out;
}

std::string Document::serialize_node_standalone(NodeId element) const {
    const NodeData& n = node(element);
    // Bindings in scope from the ancestors, outermost first; a later binding
    // of a prefix replaces an earlier one in place.
    std::vector<NodeId> ancestors;
    for (std::optional<NodeId> cur = n.parent; cur && nodes_[*cur].kind == NodeKind::Element;
         cur = nodes_[*cur].parent) {
        ancestors.push_back(*cur);
    }
    std::vector<std::pair<std::string_view, std::string_view>> in_scope;
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        for (const NamespaceBinding& b : namespaces(*it)) {
            if (b.prefix == "xml") continue;
            auto found = std::find_if(in_scope.begin(), in_scope.end(),
                                      [&](const auto& p) { return p.first == b.prefix; });
            if (found != in_scope.end()) {
                found->second = b.uri;
            } else {
                in_scope.emplace_back(b.prefix, b.uri);
            }
        }
    }
    std::span<const NamespaceBinding> own = namespaces(element);
    std::optional<std::string_view> own_ns;
    if (n.kind == NodeKind::Element) own_ns = intern::name_parts(n.name).ns;
    std::string extra;
    for (const auto& [prefix, uri] : in_scope) {
        if (has_prefix(own, prefix)) continue;
        if (!prefix.empty()) {
            extra += fmt::format(" xmlns:{}=\"{}\"", prefix, escape_attr(uri));
        } else if (own_ns && *own_ns == uri) {
            extra += fmt::format(" xmlns=\"{}\"", escape_attr(uri));
        }
    }
    if (n.kind == NodeKind::Element && !own_ns && !has_prefix(own, "")) extra += " xmlns=\"\"";

    std::string text = serialize_node(element);
    if (extra.empty()) return text;
    // Just after the element name.
    std::size_t at = text.size();
    for (std::size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/') {
            at = i;
            break;
        }
    }
    text.insert(at, extra);
    return text;
}

}  // namespace schematron_xml
