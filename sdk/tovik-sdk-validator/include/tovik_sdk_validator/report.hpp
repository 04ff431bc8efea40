#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>
#include <tovik_validation/reason.hpp>
#include <tovik_validation_core/report.hpp>

// The validation report as agents receive it: statuses as words, causes with
// their sentences, every finding explained, counts, and what could not run.
namespace tovik_sdk_validator::report {

using tovik_validation::Lang;
using tovik_validation_core::CauseKind;
using tovik_validation_core::DocumentKind;
using tovik_validation_core::RuleResult;
using tovik_validation_core::Severity;
using tovik_validation_core::StatusKind;
using tovik_validation_core::ValidatorKind;

enum class Outcome : std::uint8_t { Ok, Invalid, Unknown };

struct Status {
    StatusKind state = StatusKind::Passed;
    std::optional<CauseKind> cause;  // skipped, blocked, errored
    std::optional<std::string> reason;
};

struct Term {
    std::string id;
    std::optional<std::string> label;
};

struct TextSource {
    bool ours = false;
    bool written = false;               // with ours
    std::optional<std::string> reason;  // with original
};

struct Issue {
    Severity severity = Severity::Error;
    ValidatorKind validator = ValidatorKind::Xsd;
    std::optional<std::string> rule;
    std::optional<std::string> ruleset;
    std::optional<std::string> location;
    std::optional<std::string> title;
    std::optional<std::string> about;
    std::string message;
    std::optional<std::string> purpose;
    std::optional<std::string> how;
    std::vector<Term> terms;
    std::string normative;
    TextSource source;
};

struct Rule {
    std::string id;
    std::optional<std::string> label;
    RuleResult result = RuleResult::NotApplicable;
    std::uint64_t checks = 0;
};

struct Step {
    ValidatorKind validator = ValidatorKind::Xsd;
    std::optional<std::string> label;
    std::optional<std::string> ruleset;
    Status status;
    std::uint64_t duration_ms = 0;
    std::vector<Issue> issues;
    std::vector<Rule> rules;
};

struct NotChecked {
    ValidatorKind validator = ValidatorKind::Xsd;
    std::string label;
    CauseKind cause = CauseKind::NotBuilt;
    std::string reason;
};

struct Counts {
    std::uint64_t errors = 0;
    std::uint64_t warnings = 0;
    std::uint64_t infos = 0;
};

struct Report {
    DocumentKind document = DocumentKind::Other;
    bool embedded_invoice = false;
    std::optional<std::string> profile;
    Outcome outcome = Outcome::Unknown;
    std::vector<NotChecked> not_checked;
    Lang lang = Lang::English;
    Counts counts;
    std::vector<Issue> issues;  // errors first, then warnings, then infos
    std::vector<Step> steps;
};

Step convert_step(const tovik_validation_core::ValidatorReport& step, Lang lang);
Issue convert_issue(const tovik_validation_core::ValidatorReport& step,
                    const tovik_validation_core::Finding& finding, Lang lang);
Rule convert_rule(const tovik_validation_core::Rule& rule, std::optional<std::string_view> ruleset,
                  Lang lang);

// The report as a JSON value, with the keys in their fixed order.
void to_json(nlohmann::ordered_json& out, const Report& report);
// The same value as text; `indent` < 0: compact.
std::string to_json(const Report& report, int indent = -1);

}  // namespace tovik_sdk_validator::report

namespace tovik_sdk_validator {

report::Report shape(const tovik_validation_core::Report& report, report::Lang lang);
// What a verdict reads of `shape`'s report: the document, the profile, the
// outcome and the counts, without the issues, steps and rules (a report of
// hundreds of thousands of findings is not shaped for that).
report::Report summary(const tovik_validation_core::Report& report, report::Lang lang);

}  // namespace tovik_sdk_validator
