#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <einvoice_core/format.hpp>
#include <tovik_validation_core/document.hpp>

// The report of one run of the validation pipeline: one record per step.
namespace tovik_validation_core {

enum class ValidatorKind : std::uint8_t { Pdfa = 0, Xsd = 1, Schematron = 2 };

enum class StatusKind : std::uint8_t {
    Passed = 0,
    Failed = 1,
    Skipped = 2,
    Blocked = 3,
    Errored = 4
};

// Skipped: the step does not apply; blocked: it could not start; errored: it
// started and could not finish. The last three carry their cause.
struct ValidatorStatus {
    StatusKind kind = StatusKind::Passed;
    std::optional<Cause> cause;

    static ValidatorStatus passed() { return {StatusKind::Passed, std::nullopt}; }
    static ValidatorStatus failed() { return {StatusKind::Failed, std::nullopt}; }
    static ValidatorStatus skipped(Cause c) { return {StatusKind::Skipped, std::move(c)}; }
    static ValidatorStatus blocked(Cause c) { return {StatusKind::Blocked, std::move(c)}; }
    static ValidatorStatus errored(Cause c) { return {StatusKind::Errored, std::move(c)}; }
    bool operator==(const ValidatorStatus&) const = default;
};

enum class RuleResult : std::uint8_t { Pass = 0, Fail = 1, NotApplicable = 2 };

struct Rule {
    std::string id;
    std::optional<std::string> label;
    std::uint64_t checks = 0;  // evaluations with an outcome
    RuleResult result = RuleResult::NotApplicable;
    bool operator==(const Rule&) const = default;
};

namespace clock {

// Milliseconds since a process-wide base instant, taken on first use.
struct Stopwatch {
    std::optional<double> start_ms;
    static Stopwatch start();
    // Elapsed whole milliseconds, clamped at 0; 0 without a start.
    std::uint64_t elapsed_ms() const;
};

}  // namespace clock

struct ValidatorReport {
    ValidatorStatus status;
    std::vector<Finding> findings;
    std::vector<Rule> rules;
    std::optional<std::string> label;
    std::optional<std::string_view> ruleset;  // format id, PDF/A flavour key, or none
    std::uint64_t duration_ms = 0;
    ValidatorKind validator = ValidatorKind::Xsd;
    // Rules of the step that its checker could not run (ids): the step
    // checked less than it was asked to, so they are never a pass.
    std::vector<std::string> not_checked;

    static ValidatorReport finish(ValidatorKind kind, ValidatorStatus status,
                                  std::vector<Finding> findings, clock::Stopwatch started = {});
    ValidatorReport with_label(std::string text) &&;
    ValidatorReport with_rules(std::vector<Rule> list) &&;
};

struct Report {
    std::vector<ValidatorReport> steps;
    const einvoice_core::Format* format = nullptr;
    bool embedded_invoice = false;
    bool valid = false;
    DocumentKind kind = DocumentKind::Other;

    // `valid`: no step failed, errored or blocked, and no step left rules
    // unchecked.
    static Report from_parts(const Document& doc, const einvoice_core::Format* format,
                             std::vector<ValidatorReport> steps);
};

}  // namespace tovik_validation_core
