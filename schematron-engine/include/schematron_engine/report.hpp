#pragma once

// The result of one validation run: the events in the order the run produced
// them, coverage counters per pattern, rule and check, eight totals, and the
// compiled schema's inventory, shared so that a report can outlive the
// validator, the document and the thread that made it.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <tovik_common/shared_string.hpp>

namespace schematron_engine {

// Immutable text shared through an atomic reference count.
using SharedText = std::shared_ptr<const std::string>;
using OptShared = std::optional<SharedText>;

struct PatternInfo {
    OptShared id;
    OptShared title;
    unsigned first_rule = 0;
    unsigned end_rule = 0;
    bool is_group = false;
};

struct RuleInfo {
    SharedText context;
    OptShared id;
    unsigned pattern = 0;
    unsigned first_check = 0;
    unsigned end_check = 0;
};

struct CheckInfo {
    SharedText test;     // the test as written
    SharedText message;  // the message with its dynamic parts blanked
    OptShared id;
    unsigned rule = 0;
    bool is_report = false;
};

// Every pattern, rule and check of a compiled schema, in schema order.
struct Inventory {
    std::vector<PatternInfo> patterns;
    std::vector<RuleInfo> rules;
    std::vector<CheckInfo> checks;
};

struct RuleCoverage {
    std::uint32_t fired = 0;
    std::uint32_t suppressed = 0;
};

struct CheckCoverage {
    std::uint32_t evaluated = 0;
    std::uint32_t passed = 0;
    std::uint32_t fired = 0;
    std::uint32_t errors = 0;
};

// One entry per inventory item.
struct Coverage {
    std::vector<bool> patterns;
    std::vector<RuleCoverage> rules;
    std::vector<CheckCoverage> checks;
};

// The pattern, rule and check that produced a check event.
struct Origin {
    SharedText context;
    OptShared pattern_id;
    OptShared pattern_title;
    OptShared rule_id;
    std::size_t check = 0;
};

// A diagnostic or property referenced by a fired check.
struct MessageRef {
    std::string id;  // as written in the schema
    std::string text;
    std::optional<std::string> lang;
    std::optional<std::string> markup;
};
using DiagnosticRef = MessageRef;
using PropertyRef = MessageRef;

namespace event {

struct ActivePattern {
    std::optional<std::string> id;
    std::optional<std::string> name;  // title, else id
    std::optional<std::string> role;
    std::optional<std::string> documents;
    bool is_group = false;
};

// The texts of a compiled rule that its events carry, made once per rule.
struct RuleTexts {
    SharedText context;
    OptShared id;
    OptShared role;
    OptShared flag;
};

// A rule fired on a node (FiredRule), or matched a node that an earlier rule
// of its pattern had already claimed (SuppressedRule). The texts are the
// compiled rule's own, shared by all its events: a long run records hundreds
// of thousands of them, each in the room of a pointer.
struct RuleEvent {
    std::shared_ptr<const RuleTexts> texts;

    const SharedText& context() const { return texts->context; }
    const OptShared& id() const { return texts->id; }
    const OptShared& role() const { return texts->role; }
    const OptShared& flag() const { return texts->flag; }
};
struct FiredRule : RuleEvent {};
struct SuppressedRule : RuleEvent {};

// The texts of a compiled check that its fired events carry, made once per
// check: the test as written, the identifiers and flags (the rule's role and
// flag where the check has none), and where the check stands.
struct CheckTexts {
    SharedText test;
    OptShared id;
    OptShared role;
    OptShared flag;
    OptShared severity;
    OptShared lang;
    Origin origin;
    bool is_report = false;
};

// An assert whose test was false or a report whose test was true. What the
// check says of itself is shared by all its events; a long run may fire one
// check hundreds of thousands of times.
struct CheckFired {
    std::shared_ptr<const CheckTexts> texts;
    // The checks that fire on one node share its location's text.
    tovik_common::SharedString location;
    std::string text;
    std::vector<DiagnosticRef> diagnostics;
    std::vector<PropertyRef> properties;
    std::optional<std::string> markup;

    const SharedText& test() const { return texts->test; }
    const OptShared& id() const { return texts->id; }
    const OptShared& role() const { return texts->role; }
    const OptShared& flag() const { return texts->flag; }
    const OptShared& severity() const { return texts->severity; }
    const OptShared& lang() const { return texts->lang; }
    const Origin& origin() const { return texts->origin; }
    bool is_report() const { return texts->is_report; }
};

// A check that passed (only with RunOptions::include_passed).
struct CheckPassed {
    std::optional<std::string> role;
    std::optional<std::string> flag;
    std::optional<std::string> severity;
    SharedText test;
    SharedText message;
    SharedText location;
    Origin origin;
    OptShared id;
    bool is_report = false;
};

// Something failed during the run and was recorded instead of stopping it.
struct Error {
    std::string place;
    std::string message;
};

}  // namespace event

// The pattern, check and error events are kept behind a pointer, so that the
// many small rule events of a long run do not each take the room of the
// largest; read them with event_as.
using Event =
    std::variant<std::shared_ptr<const event::ActivePattern>, event::FiredRule,
                 event::SuppressedRule, std::shared_ptr<const event::CheckFired>,
                 std::shared_ptr<const event::CheckPassed>, std::shared_ptr<const event::Error>>;

// The event as a T (a pattern, check or error event through its pointer), or null.
template <typename T>
const T* event_as(const Event& e) {
    if constexpr (std::is_same_v<T, event::ActivePattern> || std::is_same_v<T, event::CheckFired> ||
                  std::is_same_v<T, event::CheckPassed> || std::is_same_v<T, event::Error>) {
        const auto* boxed = std::get_if<std::shared_ptr<const T>>(&e);
        return boxed ? boxed->get() : nullptr;
    } else {
        return std::get_if<T>(&e);
    }
}

struct ValidationReport {
    std::vector<std::pair<std::string, std::string>> namespaces;
    // A deque: a long run never copies what it has recorded to grow.
    std::deque<Event> events;
    Coverage coverage;
    std::optional<std::string> title;
    std::optional<std::string> phase;
    std::shared_ptr<const Inventory> inventory;
    std::uint64_t patterns_run = 0;
    std::uint64_t rules_fired = 0;
    std::uint64_t rules_suppressed = 0;
    std::uint64_t checks_evaluated = 0;
    std::uint64_t checks_passed = 0;
    std::uint64_t asserts_failed = 0;
    std::uint64_t reports_fired = 0;
    std::uint64_t check_errors = 0;
    // The run's work budget was spent: the run stopped at the first evaluation
    // past it, and the last event is the budget's error (place "schema"), the
    // only one the run records of it.
    bool budget_spent = false;
    // A run keeps at most MAX_ERRORS Error events besides the budget's
    // (errors_kept of them) and counts the errors past them in
    // errors_left_out: a rule set that fails on every node of a large document
    // would otherwise hold an error per node and check.
    static constexpr std::size_t MAX_ERRORS = 1000;
    std::uint64_t errors_kept = 0;
    std::uint64_t errors_left_out = 0;
};

struct RunOptions {
    // Add a CheckPassed event for every passing check.
    bool include_passed = false;
    // When set, every fired check is handed here as it fires instead of being
    // recorded among the events (the counters and the coverage still count
    // it): a caller that keeps only what it makes of them does not hold each
    // twice.
    std::function<void(event::CheckFired&&)> on_fired;
    // Record a FiredRule or SuppressedRule event for every rule that matches
    // a node. A caller that reads only the checks turns it off: a long run
    // matches rules hundreds of thousands of times. The counters and the
    // coverage count them either way.
    bool record_rules = true;
    // Whether the steps the run may take stop growing with the document at
    // EvalBudget::MAX_NODE_STEPS, which bounds the time a caller's rule set
    // takes on a large document. A rule set the program carries, whose steps
    // grow with the document and no faster, runs with it off: 200 steps a
    // node however large the invoice.
    bool cap_node_steps = true;
};

}  // namespace schematron_engine
