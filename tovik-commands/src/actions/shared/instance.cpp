// Picker entries for index arguments.

#include <tovik_commands/meta/shared/instance.hpp>

#include <fmt/core.h>
#include <tovik_format_en16931/form.hpp>
#include <tovik_formats.hpp>

#include "framework/text.hpp"

#include <algorithm>

namespace tovik_commands::meta::instance {
namespace {

using tovik_format_en16931::form::Raw;
using tovik_format_en16931::term_meta::ChildKind;
using tovik_format_en16931::term_meta::GroupMeta;
using tovik_format_en16931::term_meta::SemanticType;
using tovik_format_en16931::term_meta::TermMeta;
using tovik_format_en16931::value::Value;

// One group instance the document holds, with its meta. The walks below
// follow the meta's order of terms and subgroups, as the form does, over what
// the document holds alone: the form would give a field to every term of
// every line, absent ones too, many times the text on a long invoice.
struct Frame {
    const GroupMeta* meta;
    const Raw* raw;
};

std::span<const Value> values_of(const Raw& raw, std::string_view id) {
    for (const auto& [term, values] : raw.terms)
        if (term == id) return values;
    return {};
}

// The terms of the instance in the meta's order, with their values.
template <class F>
void each_term(const Frame& f, F&& visit) {
    for (const auto& child : f.meta->children)
        if (child.kind == ChildKind::Term) visit(*child.term, values_of(*f.raw, child.term->id));
}

// The subgroup instances, pushed so that they come off the stack in the
// meta's order and each group's instances in document order.
void push_children(const Frame& f, std::vector<Frame>& stack) {
    const std::size_t at = stack.size();
    for (const auto& child : f.meta->children) {
        if (child.kind == ChildKind::Term) continue;
        const GroupMeta& sub = child.group();
        for (const Raw& r : f.raw->groups)
            if (r.id == sub.id) stack.push_back({&sub, &r});
    }
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(at), stack.end());
}

bool is_line(const Frame& f) { return f.meta->id == "BG-25"; }

std::optional<std::string> line_of(const Frame& f) { return first(values_of(*f.raw, "BT-126")); }

// Instances with the target's identifier, in document order.
void collect(const Frame& start, std::string_view id, bool into_lines, std::vector<Frame>& out) {
    std::vector<Frame> stack{start};
    while (!stack.empty()) {
        const Frame f = stack.back();
        stack.pop_back();
        if (f.meta->id == id) out.push_back(f);
        if (f.raw != start.raw && is_line(f) && !into_lines) continue;
        push_children(f, stack);
    }
}

bool named(const TermMeta& t) {
    return t.semantic == SemanticType::Identifier ||
           t.semantic == SemanticType::DocumentReference || t.semantic == SemanticType::Text;
}

std::string label_of(const Frame& g) {
    std::vector<std::string> texts;
    for (const bool first_pass : {true, false}) {
        std::vector<Frame> stack{g};
        while (!stack.empty() && texts.size() < 3) {
            const Frame at = stack.back();
            stack.pop_back();
            each_term(at, [&](const TermMeta& term, std::span<const Value> values) {
                if (texts.size() >= 3 || named(term) != first_pass) return;
                if (auto shown = first(values)) texts.push_back(std::move(*shown));
            });
            push_children(at, stack);
        }
    }
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += " · ";
        out += texts[i];
    }
    return out;
}

}  // namespace

std::optional<std::string> first(std::span<const tovik_format_en16931::value::Value> values) {
    for (const auto& v : values) {
        auto t = text::trim(v.text);
        if (t.empty()) continue;
        if (text::chars(t) > 32) return fmt::format("{}…", text::first_chars(t, 32));
        return std::string(t);
    }
    return std::nullopt;
}

std::vector<Instance> instances(std::string_view text, const term::Indexed& target,
                                std::optional<std::string_view> line) {
    std::vector<Instance> out;
    auto read = tovik_formats::read(text);
    if (!read) return out;
    tovik_format_en16931::form::Collector collector;
    read->invoice.visit(collector);
    const Raw root = collector.finish();
    Frame start{&tovik_format_en16931::terms::invoice::Invoice::meta(), &root};
    if (line) {
        std::vector<Frame> lines;
        collect(start, "BG-25", false, lines);
        const auto named_line = std::find_if(lines.begin(), lines.end(),
                                             [&](const Frame& l) { return line_of(l) == *line; });
        if (named_line == lines.end()) return out;
        start = *named_line;
    }
    if (target.kind == term::Indexed::Kind::Term) {
        std::vector<Frame> stack{start};
        while (!stack.empty()) {
            const Frame f = stack.back();
            stack.pop_back();
            const auto values = values_of(*f.raw, target.term->id);
            for (std::size_t i = 0; i < values.size(); ++i)
                out.push_back({std::string(text::trim(values[i].text)), std::nullopt, i});
            if (f.raw != start.raw && is_line(f)) continue;
            push_children(f, stack);
        }
        return out;
    }
    std::vector<Frame> found;
    collect(start, target.group->id, line.has_value(), found);
    for (std::size_t i = 0; i < found.size(); ++i)
        out.push_back(
            {label_of(found[i]), is_line(found[i]) ? line_of(found[i]) : std::nullopt, i});
    return out;
}

}  // namespace tovik_commands::meta::instance
