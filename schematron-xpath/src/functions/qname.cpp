// Making and taking apart expanded names; names of nodes.

#include "dispatch.hpp"

#include <schematron_xml/document.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include <unordered_set>

#include "text_util.hpp"

namespace schematron_xpath::functions {

using schematron_xml::NodeKind;

namespace {

bool name_start_ok(std::string_view part) {
    if (part.empty()) return false;
    char32_t c = text::decode(part.substr(0, std::min<std::size_t>(4, part.size())))[0];
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    return c >= 0xAA && text::is_alphabetic(c);
}

Result<Sequence> fn_qname(Call& c) {
    SharedText ns = TOVIK_TRY(conv_str_or_empty(c.doc(), c.arg(0), "fn:QName"));
    SharedText lexical = TOVIK_TRY(conv_str(c.doc(), c.arg(1), "fn:QName"));
    std::string_view text = *lexical;
    std::optional<std::string> prefix;
    std::string_view local = text;
    if (std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        prefix = std::string(text.substr(0, colon));
        local = text.substr(colon + 1);
    }
    auto invalid = [&] {
        return std::unexpected(Error("FOCA0002", fmt::format("invalid QName '{}'", text)));
    };
    if (!name_start_ok(local) || local.find(':') != std::string_view::npos) return invalid();
    if (prefix && !name_start_ok(*prefix)) return invalid();
    const bool has_ns = !ns->empty();
    if (prefix && !has_ns) {
        return std::unexpected(Error("FOCA0002", "prefixed QName requires a namespace uri"));
    }
    return one(Atomic::qname(has_ns ? std::optional<std::string>(*ns) : std::nullopt, prefix,
                             std::string(local)));
}

Result<Sequence> fn_resolve_qname(Call& c) {
    auto name = TOVIK_TRY(one_opt_atomic(c.doc(), c.arg(0)));
    if (!name) return Sequence{};
    NodeId element = TOVIK_TRY(one_node(c.arg(1)));
    std::string text = name->to_xpath_string();
    std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        auto ns = c.doc().lookup_namespace(element, "");
        std::optional<std::string> uri;
        if (ns && !ns->empty()) uri = std::string(*ns);
        return one(Atomic::qname(uri, std::nullopt, text));
    }
    std::string prefix = text.substr(0, colon);
    auto ns = c.doc().lookup_namespace(element, prefix);
    if (!ns) {
        return std::unexpected(
            Error("FONS0004", fmt::format("no namespace bound to prefix '{}'", prefix)));
    }
    return one(Atomic::qname(ns->empty() ? std::nullopt : std::optional<std::string>(*ns), prefix,
                             text.substr(colon + 1)));
}

Result<std::optional<value::QNameVal>> qname_arg(const Call& c) {
    auto a = TOVIK_TRY(one_opt_atomic(c.doc(), c.arg(0)));
    if (!a) return std::optional<value::QNameVal>();
    if (a->kind() != value::AtomicKind::QName)
        return std::unexpected(type_error("expected xs:QName"));
    return std::optional<value::QNameVal>(a->as_qname());
}

Result<Sequence> fn_prefix_from_qname(Call& c) {
    auto q = TOVIK_TRY(qname_arg(c));
    if (!q || !q->prefix) return Sequence{};
    return one_str(*q->prefix);
}

Result<Sequence> fn_local_name_from_qname(Call& c) {
    auto q = TOVIK_TRY(qname_arg(c));
    if (!q) return Sequence{};
    return one_str(q->local);
}

Result<Sequence> fn_namespace_uri_from_qname(Call& c) {
    auto q = TOVIK_TRY(qname_arg(c));
    if (!q) return Sequence{};
    return one(Atomic::any_uri(q->ns.value_or("")));
}

Result<Sequence> fn_namespace_uri_for_prefix(Call& c) {
    SharedText prefix_text =
        TOVIK_TRY(conv_str_or_empty(c.doc(), c.arg(0), "fn:namespace-uri-for-prefix"));
    const std::string& prefix = *prefix_text;
    NodeId element = TOVIK_TRY(one_node(c.arg(1)));
    if (c.doc().node(element).kind != NodeKind::Element) {
        return std::unexpected(type_error("namespace-uri-for-prefix requires an element"));
    }
    if (prefix == "xml") return one(Atomic::any_uri(schematron_xml::XML_NAMESPACE));
    for (std::optional<NodeId> at = element; at && c.doc().node(*at).kind == NodeKind::Element;
         at = c.doc().node(*at).parent) {
        for (const auto& b : c.doc().namespaces(*at)) {
            if (b.prefix == prefix) {
                if (b.uri.empty()) return Sequence{};
                return one(Atomic::any_uri(b.uri));
            }
        }
    }
    return Sequence{};
}

Result<Sequence> fn_in_scope_prefixes(Call& c) {
    const Sequence& arg = c.arg(0);
    if (arg.size() != 1 || !arg[0].is_node() ||
        c.doc().node(arg[0].node_id()).kind != NodeKind::Element) {
        return std::unexpected(type_error("in-scope-prefixes requires an element"));
    }
    std::unordered_set<std::string_view> seen;
    Sequence out;
    for (std::optional<NodeId> at = arg[0].node_id();
         at && c.doc().node(*at).kind == NodeKind::Element; at = c.doc().node(*at).parent) {
        for (const auto& b : c.doc().namespaces(*at)) {
            if (!seen.insert(b.prefix).second) continue;
            if (!b.prefix.empty() || !b.uri.empty())
                out.push_back(XItem::atomic(Atomic::string(b.prefix)));
        }
    }
    if (!seen.contains("xml")) out.push_back(XItem::atomic(Atomic::string("xml")));
    return out;
}

Result<Sequence> fn_node_name(Call& c) {
    auto node = TOVIK_TRY(node_arg_or_context(c.focus, c.arity() == 1 ? &c.args[0] : nullptr));
    if (!node) return Sequence{};
    auto name = c.doc().name(*node);
    if (!name) return Sequence{};
    return one(
        Atomic::qname(name->ns ? std::optional<std::string>(*name->ns) : std::nullopt,
                      name->prefix ? std::optional<std::string>(*name->prefix) : std::nullopt,
                      std::string(name->local)));
}

Result<Sequence> fn_name_part(Call& c) {
    std::optional<NodeId> node;
    if (c.arity() == 0) {
        node = TOVIK_TRY(context_node(c.focus));
    } else {
        node = TOVIK_TRY(one_opt_node(c.arg(0)));
    }
    if (!node) return one_str(std::string_view());
    return one_str(std::make_shared<const std::string>(node_name_part(c.doc(), *node, c.name)));
}

constexpr Entry ENTRIES[] = {
    {"QName", 2, 2, fn_qname},
    {"in-scope-prefixes", 1, 1, fn_in_scope_prefixes},
    {"local-name", 0, 1, fn_name_part},
    {"local-name-from-QName", 1, 1, fn_local_name_from_qname},
    {"name", 0, 1, fn_name_part},
    {"namespace-uri", 0, 1, fn_name_part},
    {"namespace-uri-for-prefix", 2, 2, fn_namespace_uri_for_prefix},
    {"namespace-uri-from-QName", 1, 1, fn_namespace_uri_from_qname},
    {"node-name", 0, 1, fn_node_name},
    {"prefix-from-QName", 1, 1, fn_prefix_from_qname},
    {"resolve-QName", 2, 2, fn_resolve_qname},
};

}  // namespace

std::span<const Entry> qname_entries() { return ENTRIES; }

std::string node_name_part(const Document& doc, NodeId node, std::string_view function) {
    const auto& d = doc.node(node);
    if (d.kind == NodeKind::Element || d.kind == NodeKind::Attribute) {
        if (function == "local-name")
            return std::string(schematron_xml::intern::name_parts(d.name).local);
        if (function == "name") {
            const schematron_xml::Name name = *doc.name(node);
            if (!name.prefix) return std::string(name.local);
            std::string text;
            text.reserve(name.prefix->size() + 1 + name.local.size());
            text.append(*name.prefix).append(":").append(name.local);
            return text;
        }
        return std::string(schematron_xml::intern::name_parts(d.name).ns.value_or(""));
    }
    if (d.kind == NodeKind::ProcessingInstruction && function != "namespace-uri") {
        return std::string(d.target());
    }
    return "";
}

}  // namespace schematron_xpath::functions
