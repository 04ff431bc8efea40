#pragma once

// The rule engine: compiles a validation profile and runs it over one graph of
// model objects, depth first from the root, with the profile's variables kept
// up to date and deferred rules run after the walk.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <zandor_model/registry.hpp>
#include <zandor_profile/profile.hpp>
#include <zandor_validation/model_object.hpp>

namespace zandor_validation::engine {

using zandor_profile::RuleId;

// One check of one rule on one object.
struct Check {
    RuleId rule;
    std::string object_type;  // the checked object's own type
    std::string context;      // its context path
    std::string message;      // filled placeholders; empty for a passed check
    bool operator==(const Check&) const = default;
};

// The totals of one profile rule.
struct RuleOutcome {
    RuleId rule;
    std::string object_type;  // the rule's object text
    std::string description;
    std::vector<std::string> tags;
    std::uint64_t passed = 0;
    std::uint64_t failed = 0;
    bool has_failed = false;
    // The rule's type is never built as a model object, so the rule never
    // runs: its zero counts are no pass.
    bool not_checked = false;
    bool operator==(const RuleOutcome&) const = default;
};

// The failed checks kept per rule: a document that fails one rule on every
// object would otherwise hold a message and a path for each. The counts and
// the verdict stay exact; the checks beyond this number are only counted, and
// the rule gets one more failed check at the end of the list, without a
// context, whose message says how many of its checks are not listed.
inline constexpr std::uint64_t kFailedChecksKeptPerRule = 100;

struct ValidationResult {
    std::string flavour;
    std::vector<Check> failed_checks;         // at most kFailedChecksKeptPerRule per rule, and a
                                              // count of the rest for each capped rule
    std::uint64_t failed_checks_omitted = 0;  // the failed checks beyond them
    std::vector<std::string> errors;
    std::vector<RuleOutcome> outcomes;  // detail 1 and 2
    std::vector<Check> passed_checks;   // detail 2
    std::uint64_t checks_run = 0;
    std::set<std::string> object_types;
    bool compliant = true;
    std::uint8_t detail = 0;
    // Rules on types that are never built (structure elements, content items,
    // structure analysis): listed whatever the detail level; the result is
    // then incomplete.
    std::vector<RuleId> not_checked;
    bool incomplete = false;
    bool operator==(const ValidationResult&) const = default;
};

class Engine {
  public:
    // Compiles the profile; what does not parse is left out. Both arguments
    // must outlive the engine.
    Engine(const zandor_profile::Profile& profile, const zandor_model::TypeRegistry& registry);
    Engine(Engine&&) noexcept;
    ~Engine();

    // Walks the graph from the root; detail 0: failed checks, errors and
    // compliance; 1: also the outcomes; 2: also the passed checks.
    ValidationResult run_with(ModelHandle root, std::uint8_t detail) const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zandor_validation::engine

namespace zandor_validation {
using engine::Check;
using engine::Engine;
using engine::RuleOutcome;
using engine::ValidationResult;
}  // namespace zandor_validation
