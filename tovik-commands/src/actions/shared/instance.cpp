// Picker entries for index arguments.

#include <tovik_commands/meta/shared/instance.hpp>

#include <fmt/core.h>
#include <tovik_formats.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta::instance {
namespace {

using tovik_format_en16931::form::FormField;
using tovik_format_en16931::form::FormGroup;
using tovik_format_en16931::term_meta::SemanticType;

bool is_line(const FormGroup& g) { return g.meta != nullptr && g.meta->id == "BG-25"; }

std::optional<std::string> line_of(const FormGroup& g) {
    for (const auto& f : g.fields) {
        if (f.meta != nullptr && f.meta->id == "BT-126") return first(f.values);
    }
    return std::nullopt;
}

// Present instances with the target's identifier, in document order.
void collect(const FormGroup& start, std::string_view id, bool into_lines,
             std::vector<const FormGroup*>& out) {
    std::vector<const FormGroup*> stack{&start};
    while (!stack.empty()) {
        const FormGroup* g = stack.back();
        stack.pop_back();
        if (g->meta != nullptr && g->meta->id == id && g->present) out.push_back(g);
        if (g != &start && is_line(*g) && !into_lines) continue;
        for (auto it = g->groups.rbegin(); it != g->groups.rend(); ++it) stack.push_back(&*it);
    }
}

bool named(const FormField& f) {
    if (f.meta == nullptr) return false;
    auto t = f.meta->semantic;
    return t == SemanticType::Identifier || t == SemanticType::DocumentReference ||
           t == SemanticType::Text;
}

std::string label_of(const FormGroup& g) {
    std::vector<std::string> texts;
    for (const bool first_pass : {true, false}) {
        std::vector<const FormGroup*> stack{&g};
        while (!stack.empty() && texts.size() < 3) {
            const FormGroup* at = stack.back();
            stack.pop_back();
            for (const auto& f : at->fields) {
                if (texts.size() >= 3) break;
                if (named(f) != first_pass) continue;
                if (auto shown = first(f.values)) texts.push_back(std::move(*shown));
            }
            for (auto it = at->groups.rbegin(); it != at->groups.rend(); ++it)
                stack.push_back(&*it);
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
    const FormGroup form = FormGroup::build(read->invoice, read->binding);
    const FormGroup* start = &form;
    if (line) {
        std::vector<const FormGroup*> lines;
        collect(form, "BG-25", false, lines);
        start = nullptr;
        for (const auto* l : lines) {
            if (line_of(*l) == *line) {
                start = l;
                break;
            }
        }
        if (start == nullptr) return out;
    }
    if (target.kind == term::Indexed::Kind::Term) {
        std::vector<const FormGroup*> stack{start};
        while (!stack.empty()) {
            const FormGroup* g = stack.back();
            stack.pop_back();
            for (const auto& f : g->fields) {
                if (f.meta == nullptr || f.meta->id != target.term->id) continue;
                for (std::size_t i = 0; i < f.values.size(); ++i)
                    out.push_back({std::string(text::trim(f.values[i].text)), std::nullopt, i});
            }
            if (g != start && is_line(*g)) continue;
            for (auto it = g->groups.rbegin(); it != g->groups.rend(); ++it) stack.push_back(&*it);
        }
        return out;
    }
    std::vector<const FormGroup*> found;
    collect(*start, target.group->id, line.has_value(), found);
    for (std::size_t i = 0; i < found.size(); ++i)
        out.push_back(
            {label_of(*found[i]), is_line(*found[i]) ? line_of(*found[i]) : std::nullopt, i});
    return out;
}

}  // namespace tovik_commands::meta::instance
