#pragma once

// What must be written for a binding path to match: one element per element
// step, with the child elements and attribute values that its comparisons
// demand.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovik_format_en16931::path::plan {

struct PlanStep {
    std::string name;                       // "cac:PartyTaxScheme", in the binding's prefixes
    std::optional<std::uint64_t> position;  // the last position predicate
    // (chain of child element names, outermost first; text of the innermost)
    std::vector<std::pair<std::vector<std::string>, std::string>> children;
    std::vector<std::pair<std::string, std::string>> attrs;  // (name, value)
    bool operator==(const PlanStep&) const = default;
};

struct CreationPlan {
    std::vector<PlanStep> steps;      // never empty
    std::optional<std::string> attr;  // the final attribute step's name
    bool operator==(const CreationPlan&) const = default;
};

}  // namespace tovik_format_en16931::path::plan
