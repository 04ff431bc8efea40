#include <tovik_xml_patch/format/skeleton.hpp>
#include <tovik_xml_patch/format/write.hpp>

#include <algorithm>
#include <limits>

#include <tovik_common/expected.hpp>
#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/path/parse.hpp>

#include "order.hpp"

namespace tovik_xml_patch::format::skeleton {

using tovik_format_en16931::binding::AttrValue;
using tovik_format_en16931::term_meta::ChildKind;

namespace {

bool has_attribute(const Skel& e, std::string_view name) {
    return std::any_of(e.attributes.begin(), e.attributes.end(),
                       [&](const auto& a) { return a.first == name; });
}

// Walks plan steps from an element, creating what is missing; the last
// element reached.
Skel& walk(Skel& element, std::span<const PlanStep> steps, const SyntaxBinding& binding) {
    Skel* current = &element;
    for (const PlanStep& step : steps) {
        current = &child_mut(*current, step.name, binding);
        merge_step(*current, step, binding);
    }
    return *current;
}

}  // namespace

Skel& child_mut(Skel& element, std::string_view name, const SyntaxBinding& binding) {
    for (Skel& child : element.children)
        if (child.name == name) return child;
    Skel child;
    child.name = name;
    if (const auto* e = order::entry(binding, element.type, name)) child.type = e->type_name;
    element.children.push_back(std::move(child));
    return element.children.back();
}

void merge_step(Skel& element, const PlanStep& step, const SyntaxBinding& binding) {
    for (const auto& [name, value] : step.attrs)
        if (!has_attribute(element, name)) element.attributes.emplace_back(name, value);
    for (const auto& [names, literal] : step.children) {
        Skel* current = &element;
        for (const std::string& name : names) current = &child_mut(*current, name, binding);
        if (current->text.empty()) current->text = literal;
    }
}

std::optional<std::vector<PlanStep>> plan_below(std::optional<std::string_view> path,
                                                const SyntaxBinding& binding,
                                                const KnownValues& known) {
    if (!path || (!path->empty() && path->front() == '/')) return std::nullopt;
    auto parsed = tovik_format_en16931::path::parse::parse(*path, binding);
    if (!parsed) return std::nullopt;
    auto plan = (*parsed)->creation_plan(known);
    if (!plan || plan->attr) return std::nullopt;
    for (const PlanStep& step : plan->steps)
        if (step.position) return std::nullopt;
    return std::move(plan->steps);
}

void add_group(Skel& element, const GroupMeta& group, const SyntaxBinding& binding,
               const KnownValues& known) {
    for (const auto& child : group.children) {
        if (child.term != nullptr) {
            const auto& term = *child.term;
            if (!term.required) continue;
            auto steps = plan_below(binding.term_path(term.id), binding, known);
            if (!steps) continue;
            std::vector<std::pair<std::string, std::string>> attrs;
            bool complete_attrs = true;
            for (const auto& va : binding.value_attrs(term.semantic)) {
                if (va.value.kind == AttrValue::Kind::Literal) {
                    attrs.emplace_back(va.name, va.value.text);
                    continue;
                }
                auto it = known.find(va.value.text);
                if (it == known.end()) {
                    complete_attrs = false;
                    break;
                }
                attrs.emplace_back(va.name, it->second);
            }
            if (!complete_attrs) continue;
            Skel& last = walk(element, *steps, binding);
            for (auto& [name, value] : attrs)
                if (!has_attribute(last, name)) last.attributes.emplace_back(name, value);
        } else if (child.group != nullptr) {
            if (!child.required) continue;
            const GroupMeta& sub = child.group();
            if (child.kind == ChildKind::Flat) {
                add_group(element, sub, binding, known);
                continue;
            }
            auto steps = plan_below(binding.group_path(sub.id), binding, known);
            if (!steps) continue;
            add_group(walk(element, *steps, binding), sub, binding, known);
        }
    }
}

std::expected<void, CreateError> complete(Skel& element, const SyntaxBinding& binding,
                                          std::size_t depth) {
    if (depth >= COMPLETE_DEPTH_LIMIT) return std::unexpected(CreateError::Kind::Unsupported);
    if (const auto* implied = order::implied_of(binding, element.name)) {
        for (const auto& pair : implied->children) {
            Skel* current = &element;
            for (const std::string& name : order::split_names(pair.path))
                current = &child_mut(*current, name, binding);
            if (current->text.empty()) current->text = pair.text;
        }
    }
    const auto entries = binding.sequence().children(element.type);
    for (const auto& entry : entries) {
        if (!entry.required) continue;
        child_mut(element, entry.name, binding);
    }
    for (Skel& child : element.children) TOVIK_TRY_VOID(complete(child, binding, depth + 1));
    auto key = [&](const Skel& s) {
        return order::position(entries, s.name).value_or(std::numeric_limits<std::size_t>::max());
    };
    std::stable_sort(element.children.begin(), element.children.end(),
                     [&](const Skel& a, const Skel& b) { return key(a) < key(b); });
    return {};
}

std::expected<Skel, CreateError> build_skeleton(std::span<const PlanStep> steps,
                                                std::span<const std::string> types,
                                                const GroupMeta& group,
                                                const SyntaxBinding& binding,
                                                const KnownValues& known) {
    if (steps.empty() || types.empty()) return std::unexpected(CreateError::Kind::Unsupported);
    Skel root;
    root.name = steps.front().name;
    root.type = types.front();
    merge_step(root, steps.front(), binding);
    Skel* current = &root;
    for (std::size_t k = 1; k < steps.size() && k < types.size(); ++k) {
        Skel child;
        child.name = steps[k].name;
        child.type = types[k];
        current->children.push_back(std::move(child));
        current = &current->children.back();
        merge_step(*current, steps[k], binding);
    }
    add_group(*current, group, binding, known);
    TOVIK_TRY_VOID(complete(root, binding, 0));
    return root;
}

std::string render(const Skel& element, std::string_view indentation, std::string_view unit) {
    std::string out = "<" + element.name;
    for (const auto& [name, value] : element.attributes) {
        out += ' ';
        out += name;
        out += "=\"";
        out += write::escape_attr(value);
        out += '"';
    }
    out += '>';
    if (element.children.empty()) {
        out += write::escape_text(element.text);
    } else {
        const std::string inner = std::string(indentation) + std::string(unit);
        for (const Skel& child : element.children) {
            out += "\n" + inner;
            out += render(child, inner, unit);
        }
        out += "\n";
        out += indentation;
    }
    out += "</" + element.name + ">";
    return out;
}

}  // namespace tovik_xml_patch::format::skeleton
