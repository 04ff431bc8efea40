#include <tovik_xml_patch/format/create.hpp>
#include <tovik_xml_patch/format/splice.hpp>
#include <tovik_xml_patch/format/write.hpp>

#include <algorithm>

#include <tovik_common/expected.hpp>
#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/path/parse.hpp>

#include "../text.hpp"
#include "order.hpp"

namespace tovik_xml_patch::format::create {

using tovik_format_en16931::binding::AttrValue;
using tovik_format_en16931::path::plan::PlanStep;
using tovik_xmltree::Node;

namespace {

void append_attrs(std::string& out, const std::vector<std::pair<std::string, std::string>>& attrs) {
    for (const auto& [name, value] : attrs) {
        out += ' ';
        out += name;
        out += "=\"";
        out += write::escape_attr(value);
        out += '"';
    }
}

struct Part {
    std::size_t key;
    std::string text;
};

}  // namespace

std::string chain_element(std::span<const std::string> names, std::string_view value,
                          std::string_view indentation, std::string_view unit) {
    if (names.empty()) return {};
    std::string out = "<" + names.front() + ">";
    if (names.size() == 1) {
        out += write::escape_text(value);
    } else {
        const std::string inner = std::string(indentation) + std::string(unit);
        out += "\n" + inner;
        out += chain_element(names.subspan(1), value, inner, unit);
        out += "\n";
        out += indentation;
    }
    out += "</" + names.front() + ">";
    return out;
}

std::expected<std::string, CreateError> render(const CreationPlan& plan, std::size_t index,
                                               std::string_view parent_type, std::string_view value,
                                               std::string_view indentation, std::string_view unit,
                                               const SyntaxBinding& binding) {
    const PlanStep& step = plan.steps[index];
    const auto* own = order::entry(binding, parent_type, step.name);
    const std::string type = own ? std::string(own->type_name) : std::string();
    const auto entries = binding.sequence().children(type);
    const std::string inner = std::string(indentation) + std::string(unit);
    const bool last = index + 1 >= plan.steps.size();
    const std::string_view next = last ? std::string_view() : plan.steps[index + 1].name;

    std::vector<Part> parts;
    std::vector<std::string_view> literal_firsts;
    for (const auto& [names, literal] : step.children) {
        if (names.empty()) return std::unexpected(CreateError::Kind::Unsupported);
        auto key = order::position(entries, names.front());
        if (!key) return std::unexpected(CreateError::Kind::Unsupported);
        literal_firsts.push_back(names.front());
        parts.push_back({*key, chain_element(names, literal, inner, unit)});
    }
    if (!last) {
        auto key = order::position(entries, next);
        if (!key) return std::unexpected(CreateError::Kind::Unsupported);
        auto rendered = TOVIK_TRY(render(plan, index + 1, type, value, inner, unit, binding));
        parts.push_back({*key, std::move(rendered)});
    }
    auto is_literal = [&](std::string_view name) {
        return std::find(literal_firsts.begin(), literal_firsts.end(), name) !=
               literal_firsts.end();
    };
    std::vector<std::string_view> implied_firsts;
    if (const auto* implied = order::implied_of(binding, step.name)) {
        for (const auto& child : implied->children) {
            const std::string_view first = order::first_name(child.path);
            implied_firsts.push_back(first);
            if ((!last && first == next) || is_literal(first)) continue;
            auto key = order::position(entries, first);
            if (!key) return std::unexpected(CreateError::Kind::Unsupported);
            parts.push_back(
                {*key, chain_element(order::split_names(child.path), child.text, inner, unit)});
        }
    }
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const auto& child = entries[k];
        if (!child.required) continue;
        if (std::find(implied_firsts.begin(), implied_firsts.end(), child.name) !=
                implied_firsts.end() ||
            (!last && child.name == next) || is_literal(child.name))
            continue;
        const auto* implied = order::implied_of(binding, child.name);
        if (!implied) return std::unexpected(CreateError::needs_field(std::string(child.name)));
        const std::string deeper = inner + std::string(unit);
        std::string out = "<" + std::string(child.name) + ">";
        for (const auto& pair : implied->children) {
            out += "\n" + deeper;
            out += chain_element(order::split_names(pair.path), pair.text, deeper, unit);
        }
        out += "\n" + inner + "</" + std::string(child.name) + ">";
        parts.push_back({k, std::move(out)});
    }
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part& a, const Part& b) { return a.key < b.key; });

    std::string out = "<" + step.name;
    append_attrs(out, step.attrs);
    out += ">";
    if (parts.empty()) {
        out += write::escape_text(value);
    } else {
        for (const Part& p : parts) {
            out += "\n" + inner;
            out += p.text;
        }
        out += "\n";
        out += indentation;
    }
    out += "</" + step.name + ">";
    return out;
}

std::expected<std::pair<Node, std::size_t>, CreateError> repeat_container(
    Node target, std::size_t depth, const CreationPlan& plan, std::span<const std::string> chain,
    const SyntaxBinding& binding) {
    std::size_t level = depth;
    if (depth == plan.steps.size() && !plan.attr) {
        const Node parent = target.parent();
        if (parent.is_null() || !parent.is_element() || depth == 0)
            return std::unexpected(CreateError::Kind::Unsupported);
        target = parent;
        level = depth - 1;
    }
    while (level < plan.steps.size()) {
        const std::string& name = plan.steps[level].name;
        bool exists = false;
        for (Node child : target.children()) {
            if (!child.is_element()) continue;
            if (tovik_format_en16931::path::qname_of(child, binding) == name) {
                exists = true;
                break;
            }
        }
        if (!exists) break;
        if (level >= chain.size()) return std::unexpected(CreateError::Kind::Unsupported);
        const auto* e = order::entry(binding, chain[level], name);
        if (e && e->repeatable) break;
        if (level == 0) return std::unexpected(CreateError::Kind::Unsupported);
        const Node parent = target.parent();
        if (parent.is_null() || !parent.is_element())
            return std::unexpected(CreateError::Kind::Unsupported);
        target = parent;
        --level;
    }
    return std::pair{target, level};
}

std::string declare_prefixes(std::string text, Node document_element, std::string_view fragment,
                             const SyntaxBinding& binding) {
    std::vector<std::string_view> names;
    if (fragment.find('<') == std::string_view::npos) {
        names.push_back(fragment);
    } else {
        std::size_t at = fragment.find('<');
        while (at != std::string_view::npos) {
            std::string_view piece = fragment.substr(at + 1);
            while (!piece.empty() && piece.front() == '/') piece.remove_prefix(1);
            names.push_back(piece.substr(0, piece.find_first_of("\t\n /><")));
            at = fragment.find('<', at + 1);
        }
    }
    std::vector<std::string_view> prefixes;
    for (std::string_view name : names) {
        const std::size_t colon = name.find(':');
        if (colon == std::string_view::npos || colon == 0) continue;
        const std::string_view prefix = name.substr(0, colon);
        if (std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end())
            prefixes.push_back(prefix);
    }
    for (std::string_view prefix : prefixes) {
        if (document_element.lookup_namespace_uri(prefix)) continue;
        auto uri = binding.ns_uri(prefix);
        if (!uri) continue;
        auto added =
            splice::add_attribute(text, document_element, "xmlns:" + std::string(prefix), *uri);
        if (added) text = std::move(*added);
    }
    return text;
}

std::expected<std::string, CreateError> create_value(
    std::string_view text, const SyntaxBinding& binding, std::string_view path,
    tovik_format_en16931::term_meta::SemanticType semantic, std::string_view value,
    const KnownValues& known) {
    auto doc = tovik_xmltree::Document::parse(text);
    if (!doc) return std::unexpected(CreateError::Kind::Mismatch);
    return create_value(*doc, binding, path, semantic, value, known);
}

std::expected<std::string, CreateError> create_value(
    const tovik_xmltree::Document& tree, const SyntaxBinding& binding, std::string_view path,
    tovik_format_en16931::term_meta::SemanticType semantic, std::string_view value,
    const KnownValues& known) {
    const std::string_view text = tree.text();
    const auto* doc = &tree;
    auto parsed = tovik_format_en16931::path::parse::parse(path, binding);
    if (!parsed) return std::unexpected(CreateError::Kind::Unsupported);
    const auto& set = **parsed;
    auto planned = set.creation_plan(known);
    if (!planned || planned->steps.empty()) return std::unexpected(CreateError::Kind::Unsupported);
    CreationPlan plan = std::move(*planned);

    PlanStep& last_step = plan.steps.back();
    for (const auto& va : binding.value_attrs(semantic)) {
        const bool has = std::any_of(last_step.attrs.begin(), last_step.attrs.end(),
                                     [&](const auto& a) { return a.first == va.name; });
        if (has) continue;
        std::string attr_value;
        if (va.value.kind == AttrValue::Kind::Literal) {
            attr_value = va.value.text;
        } else {
            auto it = known.find(va.value.text);
            if (it == known.end()) return std::unexpected(CreateError::Kind::Unsupported);
            attr_value = it->second;
        }
        last_step.attrs.emplace_back(std::string(va.name), std::move(attr_value));
    }

    const Node root = doc->root_element();
    if (root.is_null()) return std::unexpected(CreateError::Kind::Mismatch);

    auto matched = set.longest_match_all(root, known);
    if (!matched) return std::unexpected(CreateError::Kind::Unsupported);
    auto& [nodes, depth] = *matched;
    if (nodes.empty()) nodes.push_back(root);
    Node target = nodes.front();
    if (plan.attr && depth == plan.steps.size()) {
        for (Node n : nodes) {
            if (!n.attribute(*plan.attr)) {
                target = n;
                break;
            }
        }
    }

    std::vector<std::string> chain{std::string(binding.root_type())};
    for (std::size_t i = 0; i < depth; ++i) {
        const auto* e = order::entry(binding, chain.back(), plan.steps[i].name);
        if (!e || e->type_name.empty()) return std::unexpected(CreateError::Kind::Unsupported);
        chain.emplace_back(e->type_name);
    }

    const auto [container, start] =
        TOVIK_TRY(repeat_container(target, depth, plan, chain, binding));

    if (start >= plan.steps.size()) {
        std::string with_attr =
            TOVIK_TRY(splice::add_attribute(text, container, *plan.attr, value));
        return declare_prefixes(std::move(with_attr), root, *plan.attr, binding);
    }
    if (plan.attr) return std::unexpected(CreateError::Kind::Unsupported);
    for (std::size_t i = start; i < plan.steps.size(); ++i)
        if (plan.steps[i].position) return std::unexpected(CreateError::Kind::Unsupported);

    // New elements line up with their siblings and nest by the document's own step.
    const std::string unit = splice::indent_step(text, root);
    const auto placed =
        splice::insert_offset(text, container, chain[start], plan.steps[start].name, binding);
    const std::string indentation =
        placed ? splice::child_indent(text, container, placed->offset, unit)
               : splice::indent_of(text, container) + unit;
    const std::string fragment =
        TOVIK_TRY(render(plan, start, chain[start], value, indentation, unit, binding));
    const auto point = TOVIK_TRY(placed);

    std::string piece;
    if (point.before_sibling) {
        auto at = splice::indent_at(text, point.offset);
        piece = fragment + "\n" + std::string(at ? *at : std::string_view(indentation));
    } else {
        piece = "\n" + indentation + fragment;
    }
    piece = splice::with_line_end(piece, splice::line_end(text));

    return declare_prefixes(splice::insert_piece(text, point, piece).text, root, fragment, binding);
}

}  // namespace tovik_xml_patch::format::create
