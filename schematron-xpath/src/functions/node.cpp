// Functions that read the focus or a node: data, root, lang, nilled,
// has-children, innermost, outermost, generate-id, path, default-language,
// type-available, error, trace.

#include "dispatch.hpp"

#include <schematron_xpath/parser.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include <unordered_set>

#include "../eval/axes.hpp"
#include "text_util.hpp"

namespace schematron_xpath::functions {

using schematron_xml::NodeKind;

namespace {

const Sequence* opt_arg(const Call& c, std::size_t i) {
    return c.arity() > i ? &c.args[i] : nullptr;
}

Result<Sequence> fn_data(Call& c) {
    Sequence items;
    if (c.arity() == 0) {
        items.push_back(TOVIK_TRY(require_context(c.focus)));
    } else {
        items = std::move(c.args[0]);
    }
    Sequence out;
    for (Atomic& a : value::atomize(c.doc(), items)) out.push_back(XItem::atomic(std::move(a)));
    return out;
}

Result<Sequence> fn_root(Call& c) {
    std::optional<NodeId> node;
    if (c.arity() == 0) {
        node = TOVIK_TRY(context_node(c.focus));
    } else {
        node = TOVIK_TRY(one_opt_node(c.arg(0)));
    }
    if (!node) return Sequence{};
    // The document node of the node's own document.
    return one(XItem::node(eval::document_of(c.doc(), *node)));
}

Result<Sequence> fn_lang(Call& c) {
    SharedText test_text = TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(0)));
    std::string test = text::lower_case(*test_text);
    NodeId node = c.arity() == 2 ? TOVIK_TRY(one_node(c.arg(1))) : TOVIK_TRY(context_node(c.focus));
    std::string lang = text::lower_case(c.doc().lang(node).value_or(""));
    bool hit = lang == test ||
               (lang.size() > test.size() && lang.starts_with(test) && lang[test.size()] == '-');
    return one_bool(hit);
}

Result<Sequence> fn_nilled(Call& c) {
    auto node = TOVIK_TRY(node_arg_or_context(c.focus, opt_arg(c, 0)));
    if (!node || c.doc().node(*node).kind != NodeKind::Element) return Sequence{};
    return one_bool(false);
}

Result<Sequence> fn_has_children(Call& c) {
    auto node = TOVIK_TRY(node_arg_or_context(c.focus, opt_arg(c, 0)));
    if (!node) return one_bool(false);
    return one_bool(!c.doc().children(*node).empty());
}

Result<std::vector<NodeId>> node_list(const Call& c) {
    std::vector<NodeId> ids;
    for (const XItem& item : c.arg(0)) {
        if (!item.is_node()) {
            return std::unexpected(
                type_error(fmt::format("fn:{} expects a sequence of nodes", c.name)));
        }
        ids.push_back(item.node_id());
    }
    return ids;
}

Result<Sequence> fn_innermost(Call& c) {
    std::vector<NodeId> ids = TOVIK_TRY(node_list(c));
    std::unordered_set<NodeId> ancestors;
    for (NodeId id : ids) {
        for (auto p = c.doc().node(id).parent; p; p = c.doc().node(*p).parent) {
            if (!ancestors.insert(*p).second) break;
        }
    }
    std::vector<NodeId> kept;
    for (NodeId id : ids) {
        if (!ancestors.contains(id)) kept.push_back(id);
    }
    return nodes_in_order(std::move(kept));
}

Result<Sequence> fn_outermost(Call& c) {
    std::vector<NodeId> ids = TOVIK_TRY(node_list(c));
    std::unordered_set<NodeId> set(ids.begin(), ids.end());
    std::vector<NodeId> kept;
    for (NodeId id : ids) {
        if (node_filter::no_ancestor_in_set(c.doc(), set, id)) kept.push_back(id);
    }
    return nodes_in_order(std::move(kept));
}

Result<Sequence> fn_generate_id(Call& c) {
    std::optional<NodeId> node;
    if (c.arity() == 0) {
        node = TOVIK_TRY(context_node(c.focus));
    } else {
        node = TOVIK_TRY(one_opt_node(c.arg(0)));
    }
    if (!node) return one_str("");
    return one_str(fmt::format("N{}", *node));
}

Result<Sequence> fn_path(Call& c) {
    std::optional<NodeId> node;
    if (c.arity() == 0) {
        node = TOVIK_TRY(context_node(c.focus));
    } else {
        node = TOVIK_TRY(one_opt_node(c.arg(0)));
    }
    if (!node) return Sequence{};
    return one_str(node_path(c.doc(), *node));
}

Result<Sequence> fn_default_language(Call&) { return one_str("en"); }

Result<Sequence> fn_type_available(Call& c) {
    SharedText text = TOVIK_TRY(one_string(c.doc(), c.arg(0)));
    Atomic q = TOVIK_TRY(value::resolve_qname_literal(c.ev.namespaces, *text));
    const value::QNameVal& name = q.as_qname();
    return one_bool(name.ns && *name.ns == parser::XS_NAMESPACE &&
                    !value::AtomicType::from_name(name.local).is_none());
}

Result<Sequence> fn_error(Call& c) {
    if (c.arity() < 2) return std::unexpected(Error("FOER0000", "error() called"));
    SharedText message = TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(1)));
    return std::unexpected(Error("FOER0000", *message));
}

Result<Sequence> fn_trace(Call& c) { return std::move(c.args[0]); }

constexpr Entry ENTRIES[] = {
    {"data", 0, 1, fn_data},
    {"root", 0, 1, fn_root},
    {"lang", 1, 2, fn_lang},
    {"nilled", 0, 1, fn_nilled},
    {"has-children", 0, 1, fn_has_children},
    {"innermost", 1, 1, fn_innermost},
    {"outermost", 1, 1, fn_outermost},
    {"generate-id", 0, 1, fn_generate_id},
    {"path", 0, 1, fn_path},
    {"default-language", 0, 0, fn_default_language},
    {"type-available", 1, 1, fn_type_available},
    {"error", 0, 3, fn_error},
    {"trace", 1, 2, fn_trace},
};

// The position of a node among the earlier siblings that `same` accepts, from 1.
template <class Same>
std::size_t sibling_position(const Document& doc, NodeId node, Same same) {
    const auto& data = doc.node(node);
    if (!data.parent) return 1;
    auto siblings = doc.children(*data.parent);
    std::size_t n = 1;
    for (std::size_t i = 0; i < data.sibling_index; ++i) {
        if (same(doc.node(siblings[i]))) ++n;
    }
    return n;
}

}  // namespace

std::span<const Entry> node_entries() { return ENTRIES; }

std::string node_path(const Document& doc, NodeId node) {
    std::vector<NodeId> chain;
    for (std::optional<NodeId> at = node; at; at = doc.node(*at).parent) chain.push_back(*at);
    std::vector<std::string> steps;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const schematron_xml::NodeData& d = doc.node(*it);
        switch (d.kind) {
            case NodeKind::Document:
                break;
            case NodeKind::Element: {
                auto parts = schematron_xml::intern::name_parts(d.name);
                std::size_t n = sibling_position(doc, *it, [&](const auto& s) {
                    return s.kind == NodeKind::Element && s.name == d.name;
                });
                steps.push_back(
                    fmt::format("Q{{{}}}{}[{}]", parts.ns.value_or(""), parts.local, n));
                break;
            }
            case NodeKind::Attribute: {
                auto parts = schematron_xml::intern::name_parts(d.name);
                if (parts.ns) {
                    steps.push_back(fmt::format("@Q{{{}}}{}", *parts.ns, parts.local));
                } else {
                    steps.push_back(fmt::format("@{}", parts.local));
                }
                break;
            }
            case NodeKind::Text:
                steps.push_back(
                    fmt::format("text()[{}]", sibling_position(doc, *it, [](const auto& s) {
                                    return s.kind == NodeKind::Text;
                                })));
                break;
            case NodeKind::Comment:
                steps.push_back(
                    fmt::format("comment()[{}]", sibling_position(doc, *it, [](const auto& s) {
                                    return s.kind == NodeKind::Comment;
                                })));
                break;
            case NodeKind::ProcessingInstruction:
                steps.push_back(fmt::format("processing-instruction({})[{}]", d.target(),
                                            sibling_position(doc, *it, [&](const auto& s) {
                                                return s.kind == NodeKind::ProcessingInstruction &&
                                                       s.target() == d.target();
                                            })));
                break;
        }
    }
    if (doc.node(chain.back()).kind == NodeKind::Document) {
        return steps.empty() ? std::string("/") : fmt::format("/{}", fmt::join(steps, "/"));
    }
    return fmt::format("Q{{{}}}root()/{}", parser::FN_NAMESPACE, fmt::join(steps, "/"));
}

}  // namespace schematron_xpath::functions
