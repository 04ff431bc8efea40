#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/extract.hpp>
#include <tovik_format_en16931/path/parse.hpp>

#include <fmt/format.h>
#include <tovik_common/fatal.hpp>

#include "text.hpp"

namespace tovik_format_en16931 {

using tovik_xmltree::Node;

std::string ExtractError::message() const {
    if (kind == Kind::Xml) return fmt::format("XML nicht parsebar: {}", xml_message);
    return "kein bekanntes Rechnungsformat";
}

tovik_xmltree::Options reader_options() {
    tovik_xmltree::Options options;
    options.allow_dtd = false;
    options.nodes_limit = UINT32_MAX;
    return options;
}

std::expected<terms::invoice::Invoice, ExtractError> extract_from_str(
    std::string_view xml, const binding::SyntaxBinding& binding) {
    auto doc = tovik_xmltree::Document::parse(xml, reader_options());
    if (!doc) return std::unexpected(ExtractError::xml(doc.error().message()));
    const Node root = doc->root_element();
    if (root.is_null())
        return std::unexpected(ExtractError::xml("the document does not have a root node"));
    extract::ExtractCx cx(*doc, binding);
    return terms::invoice::Invoice::extract(cx, root);
}

std::expected<terms::invoice::Invoice, ExtractError> terms::invoice::Invoice::from_xml(
    std::string_view xml, const binding::SyntaxBinding& binding) {
    return extract_from_str(xml, binding);
}

}  // namespace tovik_format_en16931

namespace tovik_format_en16931::extract {

namespace {

std::shared_ptr<const path::PathSet> parsed_or_stop(std::string_view id, std::string_view path_text,
                                                    const binding::SyntaxBinding& binding) {
    auto parsed = path::parse::parse(path_text, binding);
    if (!parsed) tovik_common::fatal(fmt::format("invalid path for {}: {}", id, parsed.error()));
    return *parsed;
}

value::ByteRange to_range(tovik_xmltree::Range r) { return {r.start, r.end}; }

}  // namespace

const path::PathSet& ExtractCx::parsed(std::string_view id, std::string_view path_text) {
    auto& slot = paths_[path_text.data()];
    if (!slot) slot = parsed_or_stop(id, path_text, binding_);
    return *slot;
}

std::vector<Node> ExtractCx::group_nodes(Node context, std::string_view group_id) {
    std::vector<Node> nodes;
    const auto path_text = binding_.group_path(group_id);
    if (!path_text) return nodes;
    const path::PathSet& set = parsed(group_id, *path_text);
    for (const path::PathHit& hit : set.eval(doc_.root_element(), context, vars_))
        nodes.push_back(hit.element);
    return nodes;
}

std::vector<value::Value> ExtractCx::term_matches(Node context, const term_meta::TermMeta& term) {
    std::vector<value::Value> values;
    const auto path_text = binding_.term_path(term.id);
    if (!path_text) return values;
    const path::PathSet& set = parsed(term.id, *path_text);
    for (const path::PathHit& hit : set.eval(doc_.root_element(), context, vars_))
        values.push_back(value_of(hit));
    if ((term.id == "BT-5" || term.id == "BT-6") && !values.empty())
        vars_.insert_or_assign(std::string(term.id), values.front().text);
    return values;
}

value::Value ExtractCx::value_of(const path::PathHit& hit) const {
    const std::string_view xml = doc_.text();
    const Node element = hit.element;
    value::Value v;
    v.element = to_range(element.range());
    if (hit.attribute) {
        v.kind = value::ValueKind::Attribute;
        for (const tovik_xmltree::Attribute& a : element.attributes()) {
            if (a.local_name != *hit.attribute) continue;
            v.text = std::string(text::trim(a.value));
            v.content = to_range(a.value_range);
            v.span = exact_span(xml, to_range(a.value_range), v.text);
            break;
        }
        return v;
    }
    // All text nodes below the element, at any depth, walked without recursion.
    std::string joined;
    std::size_t text_nodes = 0;
    Node only_text;
    Node n = element.first_child();
    while (!n.is_null() && !(n == element)) {
        if (n.is_text()) {
            joined.append(n.text());
            ++text_nodes;
            only_text = n;
        }
        if (n.is_element() && n.has_children()) {
            n = n.first_child();
            continue;
        }
        while (!n.is_null() && !(n == element) && n.next_sibling().is_null()) n = n.parent();
        if (n.is_null() || n == element) break;
        n = n.next_sibling();
    }
    v.text = std::string(text::trim(joined));
    if (text_nodes == 1) v.span = exact_span(xml, to_range(only_text.range()), v.text);
    v.kind = value::ValueKind::Element;

    const Node first = element.first_child();
    if (first.is_null()) {
        // The start tag's closing ">" as the reader found it: a ">" inside a
        // quoted attribute value (namespace declarations included) is no end.
        const tovik_xmltree::Range tag = element.start_tag_range();
        if (tag.end > tag.start && tag.end <= xml.size() && xml[tag.end - 1] == '>') {
            const std::size_t gt = tag.end - 1;
            std::string_view before = xml.substr(tag.start, gt - tag.start);
            while (std::size_t w = text::white_space_before_end(before)) before.remove_suffix(w);
            if (!before.empty() && before.back() == '/') {
                v.kind = value::ValueKind::EmptyElement;
                v.content = value::ByteRange{tag.start + before.size() - 1, gt + 1};
            } else {
                v.content = value::ByteRange{gt + 1, gt + 1};
            }
        }
        return v;
    }
    bool all_text = true;
    Node last = first;
    for (Node child : element.children()) {
        if (!child.is_text()) {
            all_text = false;
            break;
        }
        last = child;
    }
    if (all_text) v.content = value::ByteRange{first.range().start, last.range().end};
    return v;
}

std::optional<value::ByteRange> exact_span(std::string_view text, value::ByteRange raw,
                                           std::string_view value) {
    if (raw.start > raw.end || raw.end > text.size()) return std::nullopt;
    if (!text::is_char_boundary(text, raw.start) || !text::is_char_boundary(text, raw.end))
        return std::nullopt;
    std::size_t pos = raw.start;
    while (pos < raw.end) {
        const std::size_t w = text::white_space_at(text.substr(pos, raw.end - pos));
        if (w == 0) break;
        pos += w;
    }
    const std::string_view rest = text.substr(pos, raw.end - pos);
    if (!rest.starts_with(value)) return std::nullopt;
    const std::size_t end = pos + value.size();
    if (!text::is_char_boundary(text, end)) return std::nullopt;
    // The raw text must be the value with nothing but white space after it:
    // "&amp;" begins with "&" but does not stand for it literally.
    if (!text::trim(text.substr(end, raw.end - end)).empty()) return std::nullopt;
    return value::ByteRange{pos, end};
}

}  // namespace tovik_format_en16931::extract
