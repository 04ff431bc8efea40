#include <tovik_validation_verify/verify.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include <tovik_validation/reason.hpp>

#include <einvoice_catalog/catalog.hpp>

namespace tovik_validation_verify {

namespace core = tovik_validation_core;

namespace {

constexpr std::string_view KINDS[] = {"pdfa", "xsd", "schematron"};

verify::Finding::Severity severity(core::Severity s) {
    switch (s) {
        case core::Severity::Error:
            return verify::Finding::Severity::Error;
        case core::Severity::Warning:
            return verify::Finding::Severity::Warning;
        case core::Severity::Info:
            break;
    }
    return verify::Finding::Severity::Information;
}

// The step's name for display: its kind and, after a "/", its rule set.
std::string step_name(const core::ValidatorReport& step) {
    std::string name(KINDS[static_cast<std::size_t>(step.validator)]);
    if (step.ruleset) name += "/" + std::string(*step.ruleset);
    return name;
}

verify::StepKind kind_of(core::ValidatorKind kind) {
    switch (kind) {
        case core::ValidatorKind::Xsd:
            return verify::StepKind::Xsd;
        case core::ValidatorKind::Schematron:
            return verify::StepKind::Schematron;
        case core::ValidatorKind::Pdfa:
            return verify::StepKind::Pdfa;
    }
    return verify::StepKind::Other;
}

// The step a finding is explained from: its kind and its rule set, which
// for the steps checked here is a catalogue format.
core::ValidatorReport explaining_step(core::ValidatorKind kind,
                                      std::optional<std::string_view> ruleset) {
    core::ValidatorReport step;
    step.validator = kind;
    if (ruleset) {
        if (const auto* format = einvoice_catalog::by_id(*ruleset)) step.ruleset = format->id;
    }
    return step;
}

core::ValidatorReport step_of(const verify::ValidatorReport& report) {
    core::ValidatorKind kind = core::ValidatorKind::Xsd;
    if (report.kind == verify::StepKind::Schematron) kind = core::ValidatorKind::Schematron;
    if (report.kind == verify::StepKind::Pdfa) kind = core::ValidatorKind::Pdfa;
    std::optional<std::string_view> ruleset;
    if (report.ruleset) ruleset = *report.ruleset;
    return explaining_step(kind, ruleset);
}

core::Severity severity_of(verify::Finding::Severity s) {
    if (s == verify::Finding::Severity::Warning) return core::Severity::Warning;
    if (s == verify::Finding::Severity::Information) return core::Severity::Info;
    return core::Severity::Error;
}

verify::Explanation explained(const core::ValidatorReport& step, const core::Finding& finding) {
    auto e = tovik_validation::explain::explain(step, finding, tovik_validation::Lang::English);
    return {std::move(e.message),
            e.source == tovik_validation::explain::Explanation::Source::Original};
}

// A step as the check reads it, without its findings.
verify::ValidatorReport header_of(const core::ValidatorReport& step) {
    verify::ValidatorReport r;
    r.validator = step_name(step);
    r.kind = kind_of(step.validator);
    if (step.ruleset) r.ruleset = std::string(*step.ruleset);
    return r;
}

std::optional<std::string> copy_of(const std::optional<core::SharedString>& text) {
    return text ? std::optional<std::string>(text->str()) : std::nullopt;
}

verify::Finding error_of(const core::ValidatorReport& explaining, const core::Finding& f) {
    return verify::Finding{f.message.str(), copy_of(f.rule_id), copy_of(f.location),
                           verify::Finding::Severity::Error, explained(explaining, f)};
}

// Whether the step could not run or finish, for a cause it names.
bool stopped(const core::ValidatorReport& step) {
    return (step.status.kind == core::StatusKind::Blocked ||
            step.status.kind == core::StatusKind::Errored) &&
           step.status.cause;
}

// Whether the check reads any error in the report: an error finding, or the
// error a stopped step adds.
bool has_errors(const core::Report& report) {
    return std::ranges::any_of(report.steps, [](const core::ValidatorReport& step) {
        return stopped(step) || std::ranges::any_of(step.findings, [](const core::Finding& f) {
                   return f.severity == core::Severity::Error;
               });
    });
}

// The error without rule that a step which could not run or finish adds.
std::optional<verify::Finding> stop_of(const core::ValidatorReport& step,
                                       const core::ValidatorReport& explaining) {
    if (!stopped(step)) return std::nullopt;
    const core::Finding why{
        tovik_validation::reason::reason(*step.status.cause, tovik_validation::Lang::English),
        std::nullopt, std::nullopt, core::Severity::Error};
    return error_of(explaining, why);
}

}  // namespace

verify::Report convert(const core::Report& report) {
    verify::Report out;
    for (const core::ValidatorReport& step : report.steps) {
        verify::ValidatorReport r = header_of(step);
        // The check reads the errors with their explanations: given here,
        // from the step at hand, rather than asked for one by one.
        const core::ValidatorReport explaining = explaining_step(step.validator, step.ruleset);
        for (const core::Finding& f : step.findings) {
            if (f.severity == core::Severity::Error) {
                r.findings.push_back(error_of(explaining, f));
            } else {
                r.findings.push_back(verify::Finding{f.message.str(),
                                                     copy_of(f.rule_id),
                                                     copy_of(f.location),
                                                     severity(f.severity),
                                                     {}});
            }
        }
        if (auto stop = stop_of(step, explaining)) r.findings.push_back(std::move(*stop));
        out.reports.push_back(std::move(r));
    }
    return out;
}

verify::Report convert_added(const core::Report& before, const core::Report& after) {
    // The errors of `before` per rule, the error of a stopped step under "?",
    // as the check names a finding without rule.
    std::map<std::string, std::size_t, std::less<>> counts;
    const auto rule_of = [](const std::optional<core::SharedString>& rule) -> std::string_view {
        return rule ? std::string_view(*rule) : std::string_view("?");
    };
    for (const core::ValidatorReport& step : before.steps) {
        for (const core::Finding& f : step.findings)
            if (f.severity == core::Severity::Error) ++counts[std::string(rule_of(f.rule_id))];
        if (stopped(step)) ++counts["?"];
    }
    const auto answered = [&counts](std::string_view rule) {
        const auto it = counts.find(rule);
        if (it == counts.end() || it->second == 0) return false;
        --it->second;
        return true;
    };
    verify::Report out;
    for (const core::ValidatorReport& step : after.steps) {
        verify::ValidatorReport r = header_of(step);
        const core::ValidatorReport explaining = explaining_step(step.validator, step.ruleset);
        for (const core::Finding& f : step.findings) {
            if (f.severity != core::Severity::Error || answered(rule_of(f.rule_id))) continue;
            r.findings.push_back(error_of(explaining, f));
        }
        if (auto stop = stop_of(step, explaining); stop && !answered("?"))
            r.findings.push_back(std::move(*stop));
        out.reports.push_back(std::move(r));
    }
    return out;
}

namespace {

// Every thread's front, for `forget`.
std::mutex fronts_mutex;
std::vector<Adapter*>& fronts() {
    static std::vector<Adapter*> all;
    return all;
}

}  // namespace

Adapter::Adapter() : pipeline_(tovik_validation::SchemaValidator::without_pdfa()) {
    // Judged texts are handed out by reference; the list never moves them.
    recent_.reserve(KEPT);
    std::lock_guard lock(fronts_mutex);
    fronts().push_back(this);
}

Adapter::~Adapter() {
    std::lock_guard lock(fronts_mutex);
    std::erase(fronts(), this);
}

void Adapter::forget(std::string_view bytes) {
    std::lock_guard lock(fronts_mutex);
    for (auto* front : fronts()) {
        std::lock_guard texts(front->texts_);
        for (auto& judged : front->recent_) {
            if (judged.forgotten || judged.text != bytes) continue;
            // The entry keeps its place among the kept ones: its owner may be
            // holding its report while it judges another text, which must not
            // take this slot first.
            judged.forgotten = true;
            std::string().swap(judged.text);
        }
    }
}

Adapter::Judged& Adapter::judged(std::string_view bytes) {
    {
        // A text's report depends on nothing but the text.
        std::lock_guard lock(texts_);
        for (auto& judged : recent_) {
            if (judged.forgotten || judged.text != bytes) continue;
            judged.used = ++clock_;
            return judged;
        }
    }
    ++runs_;
    core::Report full = pipeline_.validate_bytes(bytes);
    Judged judged{std::string(bytes), false, std::move(full), std::nullopt, ++clock_};
    std::lock_guard lock(texts_);
    if (recent_.size() < KEPT) return recent_.emplace_back(std::move(judged));
    auto oldest = std::min_element(recent_.begin(), recent_.end(),
                                   [](const auto& a, const auto& b) { return a.used < b.used; });
    *oldest = std::move(judged);
    return *oldest;
}

verify::Report Adapter::validate_bytes(std::string_view bytes) {
    Judged& j = judged(bytes);
    if (!j.report) j.report = convert(j.full);
    return *j.report;
}

std::optional<verify::Report> Adapter::added_errors(std::string_view before,
                                                    std::string_view after) {
    const core::Report& now = judged(after).full;
    // A text without errors adds none, whatever the text before held.
    if (!has_errors(now)) return verify::Report{};
    // The text after was just asked for, so judging the text before cannot
    // put it out of the list.
    return convert_added(judged(before).full, now);
}

const core::Report& Adapter::judge(std::string_view bytes) { return judged(bytes).full; }

verify::Explanation Adapter::explain(const verify::ValidatorReport& report,
                                     const verify::Finding& finding) const {
    const core::Finding f{finding.message, finding.rule, finding.location,
                          severity_of(finding.severity)};
    return explained(step_of(report), f);
}

void install() {
    verify::install([] { return std::make_unique<Adapter>(); });
}

Adapter* thread_front() { return dynamic_cast<Adapter*>(&verify::VALIDATOR()); }

}  // namespace tovik_validation_verify
