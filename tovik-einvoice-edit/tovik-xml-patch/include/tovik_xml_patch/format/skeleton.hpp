#pragma once

// Group skeletons: the elements of a new group instance built in memory (the
// group's own path, every required term and subgroup, the literals that path
// predicates and the syntax's implied content demand, the value attributes of
// required terms, and every child the element-order table requires), then
// rendered as indented XML.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tovik_format_en16931/path.hpp>
#include <tovik_format_en16931/path/plan.hpp>
#include <tovik_format_en16931/term_meta.hpp>
#include <tovik_xml_patch/format.hpp>

namespace tovik_format_en16931::binding {
class SyntaxBinding;
}

namespace tovik_xml_patch::format::skeleton {

using tovik_format_en16931::binding::SyntaxBinding;
using tovik_format_en16931::path::KnownValues;
using tovik_format_en16931::path::plan::PlanStep;
using tovik_format_en16931::term_meta::GroupMeta;

// One element of a skeleton.
struct Skel {
    std::string name;                                             // qualified, binding prefixes
    std::vector<std::pair<std::string, std::string>> attributes;  // each name once
    std::string text;                                             // empty: no value yet
    std::vector<Skel> children;
    std::string type;  // complex type from the element-order table; empty when unknown
};

// Nesting below the skeleton root that completion still fills.
inline constexpr std::size_t COMPLETE_DEPTH_LIMIT = 17;

// The skeleton of a group from the plan steps of its first element to create;
// `types[k]` is the type of step k's element.
std::expected<Skel, CreateError> build_skeleton(std::span<const PlanStep> steps,
                                                std::span<const std::string> types,
                                                const GroupMeta& group,
                                                const SyntaxBinding& binding,
                                                const KnownValues& known);

// A plan step's attributes and literal children merged into an element.
void merge_step(Skel& element, const PlanStep& step, const SyntaxBinding& binding);

// The first child of that name, appended when missing.
Skel& child_mut(Skel& element, std::string_view name, const SyntaxBinding& binding);

// The plan steps of a relative path; nothing for an absent, absolute or
// unparsable path, one without a plan, one ending in an attribute, or one with
// a position.
std::optional<std::vector<PlanStep>> plan_below(std::optional<std::string_view> path,
                                                const SyntaxBinding& binding,
                                                const KnownValues& known);

// Adds the group's required terms and subgroups below an element.
void add_group(Skel& element, const GroupMeta& group, const SyntaxBinding& binding,
               const KnownValues& known);

// Adds implied and schema-required content below an element and puts the
// children in schema order.
std::expected<void, CreateError> complete(Skel& element, const SyntaxBinding& binding,
                                          std::size_t depth);

// The element as XML; the root's start tag carries no indentation of its own,
// each level below stands `unit` deeper.
std::string render(const Skel& element, std::string_view indentation, std::string_view unit);

}  // namespace tovik_xml_patch::format::skeleton
