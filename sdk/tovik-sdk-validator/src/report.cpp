#include <tovik_sdk_validator/report.hpp>

#include <nlohmann/json.hpp>

namespace tovik_sdk_validator::report {

namespace core = tovik_validation_core;
namespace explain = tovik_validation::explain;
using json = nlohmann::ordered_json;

namespace {

constexpr std::string_view DOCUMENT_KINDS[] = {"pdf", "xml", "unknown"};
constexpr std::string_view OUTCOMES[] = {"ok", "invalid", "unknown"};
constexpr std::string_view VALIDATORS[] = {"pdfa", "xsd", "schematron"};
constexpr std::string_view SEVERITIES[] = {"error", "warning", "info"};
constexpr std::string_view STATES[] = {"passed", "failed", "skipped", "blocked", "errored"};
constexpr std::string_view CAUSES[] = {"notAPdf",   "noInvoice",      "unknownFormat",
                                       "noProfile", "unknownProfile", "notReadable",
                                       "notBuilt",  "engineFailed"};
constexpr std::string_view RULE_RESULTS[] = {"passed", "failed", "notApplicable"};
// Shown for a step that could not run and has no label of its own.
constexpr std::string_view DEFAULT_LABELS[] = {"PDF/A", "Schema", "EN 16931"};

template <typename E, std::size_t N>
std::string_view word(const std::string_view (&table)[N], E value) {
    return table[static_cast<std::size_t>(value)];
}

void put_opt(json& j, const char* key, const std::optional<std::string>& value) {
    if (value) j[key] = *value;
}

json status_json(const Status& s) {
    json j;
    j["state"] = word(STATES, s.state);
    if (s.cause) {
        j["cause"] = word(CAUSES, *s.cause);
        j["reason"] = s.reason.value_or("");
    }
    return j;
}

json issue_json(const Issue& i) {
    json j;
    j["severity"] = word(SEVERITIES, i.severity);
    j["validator"] = word(VALIDATORS, i.validator);
    put_opt(j, "rule", i.rule);
    put_opt(j, "ruleset", i.ruleset);
    put_opt(j, "location", i.location);
    put_opt(j, "title", i.title);
    put_opt(j, "about", i.about);
    j["message"] = i.message;
    put_opt(j, "purpose", i.purpose);
    put_opt(j, "how", i.how);
    if (!i.terms.empty()) {
        json terms = json::array();
        for (const Term& t : i.terms) {
            json tj;
            tj["id"] = t.id;
            put_opt(tj, "label", t.label);
            terms.push_back(std::move(tj));
        }
        j["terms"] = std::move(terms);
    }
    j["normative"] = i.normative;
    json source;
    if (i.source.ours) {
        source["kind"] = "ours";
        source["written"] = i.source.written;
    } else {
        source["kind"] = "original";
        put_opt(source, "reason", i.source.reason);
    }
    j["source"] = std::move(source);
    return j;
}

json step_json(const Step& s) {
    json j;
    j["validator"] = word(VALIDATORS, s.validator);
    put_opt(j, "label", s.label);
    put_opt(j, "ruleset", s.ruleset);
    j["status"] = status_json(s.status);
    j["durationMs"] = s.duration_ms;
    json issues = json::array();
    for (const Issue& i : s.issues) issues.push_back(issue_json(i));
    j["issues"] = std::move(issues);
    if (!s.rules.empty()) {
        json rules = json::array();
        for (const Rule& r : s.rules) {
            json rj;
            rj["id"] = r.id;
            put_opt(rj, "label", r.label);
            rj["result"] = word(RULE_RESULTS, r.result);
            rj["checks"] = r.checks;
            rules.push_back(std::move(rj));
        }
        j["rules"] = std::move(rules);
    }
    return j;
}

}  // namespace

Issue convert_issue(const core::ValidatorReport& step, const core::Finding& finding, Lang lang) {
    explain::Explanation e = explain::explain(step, finding, lang);
    Issue i;
    i.severity = finding.severity;
    i.validator = step.validator;
    i.rule = finding.rule_id;
    if (step.ruleset) i.ruleset = std::string(*step.ruleset);
    i.location = tovik_validation::place::place(finding);
    i.title = std::move(e.title);
    i.about = std::move(e.about);
    i.message = std::move(e.message);
    i.purpose = std::move(e.purpose);
    i.how = std::move(e.how);
    for (std::string_view id : e.terms) {
        i.terms.push_back(Term{std::string(id), explain::term_label(id, lang)});
    }
    i.normative = explain::original(finding);
    i.source.ours = e.source == explain::Explanation::Source::Ours;
    i.source.written = e.written;
    i.source.reason = std::move(e.reason);
    return i;
}

Rule convert_rule(const core::Rule& rule, std::optional<std::string_view> ruleset, Lang lang) {
    std::optional<std::string> label = rule.label;
    if (!label && ruleset) label = explain::rule_label(*ruleset, rule.id, lang);
    return Rule{rule.id, std::move(label), rule.result, rule.checks};
}

Step convert_step(const core::ValidatorReport& step, Lang lang) {
    Step s;
    s.validator = step.validator;
    s.label = step.label;
    if (step.ruleset) s.ruleset = std::string(*step.ruleset);
    s.status.state = step.status.kind;
    if (step.status.cause) {
        s.status.cause = step.status.cause->kind;
        s.status.reason = tovik_validation::reason::reason(*step.status.cause, lang);
    }
    s.duration_ms = step.duration_ms;
    for (const core::Finding& f : step.findings) s.issues.push_back(convert_issue(step, f, lang));
    for (const core::Rule& r : step.rules) s.rules.push_back(convert_rule(r, step.ruleset, lang));
    return s;
}

void to_json(json& j, const Report& r) {
    j = json();
    j["document"] = word(DOCUMENT_KINDS, r.document);
    j["embeddedInvoice"] = r.embedded_invoice;
    put_opt(j, "profile", r.profile);
    j["outcome"] = word(OUTCOMES, r.outcome);
    json not_checked = json::array();
    for (const NotChecked& n : r.not_checked) {
        json nj;
        nj["validator"] = word(VALIDATORS, n.validator);
        nj["label"] = n.label;
        nj["cause"] = word(CAUSES, n.cause);
        nj["reason"] = n.reason;
        not_checked.push_back(std::move(nj));
    }
    j["notChecked"] = std::move(not_checked);
    j["lang"] = r.lang == Lang::English ? "en" : "de";
    j["counts"] = json{
        {"errors", r.counts.errors}, {"warnings", r.counts.warnings}, {"infos", r.counts.infos}};
    json issues = json::array();
    for (const Issue& i : r.issues) issues.push_back(issue_json(i));
    j["issues"] = std::move(issues);
    json steps = json::array();
    for (const Step& s : r.steps) steps.push_back(step_json(s));
    j["steps"] = std::move(steps);
}

std::string to_json(const Report& r, int indent) {
    json j;
    to_json(j, r);
    return j.dump(indent, ' ', false, json::error_handler_t::replace);
}

}  // namespace tovik_sdk_validator::report

namespace tovik_sdk_validator {

namespace {

// A step that failed makes the outcome invalid; else one that could not run,
// or rules its checker could not run, leave it unknown: never a pass.
report::Outcome outcome_of(const tovik_validation_core::Report& in) {
    using report::StatusKind;
    bool failed = false;
    bool blocked = false;
    for (const auto& step : in.steps) {
        failed |= step.status.kind == StatusKind::Failed || step.status.kind == StatusKind::Errored;
        blocked |= step.status.kind == StatusKind::Blocked || !step.not_checked.empty();
    }
    return failed    ? report::Outcome::Invalid
           : blocked ? report::Outcome::Unknown
                     : report::Outcome::Ok;
}

report::Counts counts_of(const tovik_validation_core::Report& in) {
    report::Counts counts;
    for (const auto& step : in.steps)
        for (const auto& finding : step.findings) {
            if (finding.severity == report::Severity::Error)
                ++counts.errors;
            else if (finding.severity == report::Severity::Warning)
                ++counts.warnings;
            else
                ++counts.infos;
        }
    return counts;
}

}  // namespace

report::Report shape(const tovik_validation_core::Report& in, report::Lang lang) {
    using namespace report;
    Report out;
    for (const auto& step : in.steps) out.steps.push_back(convert_step(step, lang));
    out.document = in.kind;
    out.embedded_invoice = in.embedded_invoice;
    if (in.format != nullptr) out.profile = std::string(in.format->id);

    for (std::size_t k = 0; k < in.steps.size(); ++k) {
        const auto& step = in.steps[k];
        switch (step.status.kind) {
            case StatusKind::Blocked: {
                NotChecked n;
                n.validator = step.validator;
                n.label =
                    step.label ? *step.label : std::string(word(DEFAULT_LABELS, step.validator));
                n.cause = step.status.cause ? step.status.cause->kind : CauseKind::NotBuilt;
                n.reason = out.steps[k].status.reason.value_or("");
                out.not_checked.push_back(std::move(n));
                break;
            }
            default:
                break;
        }
        // Rules the step's checker could not run: never a pass.
        for (const std::string& rule : step.not_checked) {
            const core::Cause cause{CauseKind::NotBuilt, {}};
            out.not_checked.push_back(NotChecked{step.validator, rule, cause.kind,
                                                 tovik_validation::reason::reason(cause, lang)});
        }
    }
    out.outcome = outcome_of(in);
    out.lang = lang;

    for (Severity sev : {Severity::Error, Severity::Warning, Severity::Info}) {
        for (const Step& s : out.steps) {
            for (const Issue& i : s.issues) {
                if (i.severity == sev) out.issues.push_back(i);
            }
        }
    }
    out.counts = counts_of(in);
    return out;
}

report::Report summary(const tovik_validation_core::Report& in, report::Lang lang) {
    report::Report out;
    out.document = in.kind;
    out.embedded_invoice = in.embedded_invoice;
    if (in.format != nullptr) out.profile = std::string(in.format->id);
    out.outcome = outcome_of(in);
    out.lang = lang;
    out.counts = counts_of(in);
    return out;
}

}  // namespace tovik_sdk_validator
