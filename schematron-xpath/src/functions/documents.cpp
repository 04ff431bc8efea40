// Documents, identifiers and keys. No function here reads a file or the
// network: the documents reachable are those already appended to the arena.

#include "dispatch.hpp"

#include <schematron_xml/document.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>
#include <tovik_common/text.hpp>

#include "../eval/axes.hpp"

namespace schematron_xpath::functions {

namespace {

Result<Sequence> doc_common(Call& c, std::string_view label) {
    auto uri = TOVIK_TRY(conv_str_opt(c.doc(), c.arg(0), label));
    if (!uri) return Sequence{};
    if (auto node = lookup_doc(c.ev.documents, c.ev.base_uri, **uri))
        return one(XItem::node(*node));
    return std::unexpected(
        Error("FODC0002",
              fmt::format("cannot retrieve resource '{}' (no such document is available)", **uri)));
}

Result<Sequence> fn_doc(Call& c) { return doc_common(c, "fn:doc"); }
Result<Sequence> fn_document(Call& c) { return doc_common(c, "document"); }

Result<Sequence> fn_doc_available(Call& c) {
    auto uri = TOVIK_TRY(conv_str_opt(c.doc(), c.arg(0), "fn:doc-available"));
    if (!uri) return one_bool(false);
    return one_bool(lookup_doc(c.ev.documents, c.ev.base_uri, **uri).has_value());
}

Result<Sequence> fn_collection(Call& c) {
    if (c.arity() == 0) {
        return std::unexpected(Error("FODC0002", "no default collection is available"));
    }
    auto uri = TOVIK_TRY(conv_str_opt(c.doc(), c.arg(0), "fn:collection"));
    return std::unexpected(Error(
        "FODC0002", fmt::format("cannot retrieve collection '{}' (no collections are available)",
                                uri ? **uri : std::string())));
}

bool is_ascii_space(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r';
}

Result<std::vector<std::string>> id_tokens(Call& c, std::string_view label) {
    auto texts = TOVIK_TRY(conv_str_list(c.doc(), c.arg(0), label));
    if (c.arity() == 2) {
        TOVIK_TRY(one_node(c.arg(1)));
    } else {
        TOVIK_TRY(context_node(c.focus));
    }
    std::vector<std::string> tokens;
    for (const SharedText& t : texts) {
        std::size_t i = 0;
        const std::string& s = *t;
        while (i < s.size()) {
            while (i < s.size() && is_ascii_space(s[i])) ++i;
            std::size_t start = i;
            while (i < s.size() && !is_ascii_space(s[i])) ++i;
            if (i > start) {
                std::string token = s.substr(start, i - start);
                if (value::is_xml_name(token, false)) tokens.push_back(std::move(token));
            }
        }
    }
    return tokens;
}

Result<Sequence> fn_id(Call& c) {
    std::vector<std::string> tokens = TOVIK_TRY(id_tokens(c, "fn:id"));
    std::vector<NodeId> out;
    collect_xml_ids(c.doc(), 0, tokens, out);
    return nodes_in_order(std::move(out));
}

Result<Sequence> fn_idref(Call& c) {
    TOVIK_TRY(id_tokens(c, "fn:idref"));
    return Sequence{};
}

Result<Sequence> fn_key(Call& c) {
    SharedText name = TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(0)));
    auto it = c.ev.keys.find(*name);
    if (it == c.ev.keys.end()) {
        return std::unexpected(
            Error("XTDE1260", fmt::format("no key named '{}' is declared", *name)));
    }
    NodeId top = 0;
    if (c.arity() == 3) {
        if (c.arg(2).size() != 1 || !c.arg(2)[0].is_node()) {
            return std::unexpected(type_error("third argument of fn:key must be a single node"));
        }
        top = c.arg(2)[0].node_id();
    } else {
        XItem item = TOVIK_TRY(require_context(c.focus));
        if (!item.is_node()) {
            return std::unexpected(
                Error("XTDE1270", "fn:key needs a context node to determine the document"));
        }
        top = eval::document_of(c.doc(), item.node_id());
    }
    std::vector<std::string> wanted;
    for (const Atomic& a : value::atomize(c.doc(), c.arg(1))) wanted.push_back(a.to_xpath_string());
    std::vector<NodeId> out;
    for (const node_filter::KeyEntry& entry : it->second) {
        if (node_filter::key_entry_matches(wanted, top, c.doc(), entry)) out.push_back(entry.node);
    }
    return nodes_in_order(std::move(out));
}

constexpr Entry ENTRIES[] = {
    {"doc", 1, 1, fn_doc},
    {"document", 1, 1, fn_document},
    {"doc-available", 1, 1, fn_doc_available},
    {"collection", 0, 1, fn_collection},
    {"id", 1, 2, fn_id},
    {"element-with-id", 1, 2, fn_id},
    {"idref", 1, 2, fn_idref},
    {"key", 2, 3, fn_key},
};

}  // namespace

std::span<const Entry> document_entries() { return ENTRIES; }

std::optional<NodeId> lookup_doc(const std::unordered_map<std::string, NodeId>& documents,
                                 const std::optional<std::string>& base_uri, std::string_view uri) {
    if (auto it = documents.find(std::string(uri)); it != documents.end()) return it->second;
    if (!base_uri) return std::nullopt;
    auto resolved = resolve_uri(uri, *base_uri);
    if (!resolved) return std::nullopt;
    if (auto it = documents.find(*resolved); it != documents.end()) return it->second;
    return std::nullopt;
}

void collect_xml_ids(const Document& doc, NodeId start, const std::vector<std::string>& wanted,
                     std::vector<NodeId>& out) {
    if (wanted.empty()) return;
    const auto xml_id = schematron_xml::intern::lookup_name(schematron_xml::XML_NAMESPACE, "id");
    if (!xml_id) return;
    const NodeId end = doc.subtree_end(start);
    for (NodeId id = start; id <= end; ++id) {
        const auto& n = doc.node(id);
        if (n.kind != schematron_xml::NodeKind::Attribute || n.name != *xml_id) continue;
        std::string_view v = tovik_common::text::trim(n.text);
        for (const std::string& w : wanted) {
            if (v == w) {
                out.push_back(*n.parent);
                break;
            }
        }
    }
}

}  // namespace schematron_xpath::functions
