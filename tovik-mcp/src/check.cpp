#include "check.hpp"

#include <algorithm>
#include <map>
#include <optional>

#include <fmt/format.h>

#include <tovik_common/large.hpp>
#include <tovik_validation_verify/verify.hpp>

#include "text.hpp"

namespace tovik_mcp::check {

namespace report = tovik_sdk_validator::report;
using Json = nlohmann::ordered_json;
using report::Outcome;

namespace {

tovik_sdk_validator::Validator& validator() {
    thread_local std::optional<tovik_sdk_validator::Validator> slot;
    if (!slot) slot.emplace(tovik_sdk_validator::Validator::make());
    return *slot;
}

}  // namespace

// A check of a large invoice waits for the window's work on large texts
// (its own checks, reads and prints): side by side their peaks would add up.
Report run(tovik_sdk_validator::Document document, const Checks& checks) {
    const auto bytes =
        std::max(document.bytes.size(), document.invoice ? document.invoice->size() : 0);
    return tovik_common::large::in_turn(bytes, [&] {
        return validator().validate(std::move(document),
                                    {checks.english ? report::Lang::English : report::Lang::German,
                                     checks.pdfa, checks.rules});
    });
}

namespace {

// An XML text is its own invoice: the checks read the invoice alone, so the
// text goes in once, not once more as the file's bytes.
tovik_sdk_validator::Document xml_once(std::string text) {
    tovik_sdk_validator::Document out;
    out.kind = tovik_validation_core::DocumentKind::Xml;
    out.invoice = std::move(text);
    return out;
}

}  // namespace

Report run(const session::Open& document, const Checks& checks) {
    const auto& text = document.history.document();
    if ((document.origin && document.origin->pdf) ||
        tovik_validation_core::detect_kind(text) != tovik_validation_core::DocumentKind::Xml)
        return run(snapshot(document), checks);
    return tovik_common::large::in_turn(text.size(), [&] {
        return validator().validate_xml(
            text, {checks.english ? report::Lang::English : report::Lang::German, checks.pdfa,
                   checks.rules});
    });
}

tovik_sdk_validator::Document snapshot(const session::Open& document) {
    const auto& text = document.history.document();
    if (document.origin && document.origin->pdf)
        return tovik_sdk_validator::Document::with_invoice(*document.origin->pdf, text);
    if (tovik_validation_core::detect_kind(text) == tovik_validation_core::DocumentKind::Xml)
        return xml_once(text);
    return tovik_sdk_validator::Document::make(text);
}

// An invalid outcome without error findings comes of a checker that could
// not run; it is never called valid.
std::string verdict(const Report& r) {
    if (r.outcome == Outcome::Unknown)
        return "Check: unknown — `validate_document` says where it stopped.";
    if (r.counts.errors == 1) return "Check: 1 error. `validate_document` names them.";
    if (r.counts.errors > 1)
        return fmt::format("Check: {} errors. `validate_document` names them.", r.counts.errors);
    if (r.outcome == Outcome::Invalid)
        return "Check: not valid — a checker could not run. `validate_document` says which.";
    if (r.counts.warnings > 0) return fmt::format("Check: valid, {} notes.", r.counts.warnings);
    return "Check: valid.";
}

std::string short_of(const Report& r) {
    if (r.outcome == Outcome::Unknown) return "not checkable";
    if (r.counts.errors == 1) return "1 error";
    if (r.counts.errors > 1) return fmt::format("{} errors", r.counts.errors);
    if (r.outcome == Outcome::Invalid) return "not valid";
    if (r.counts.warnings > 0) return fmt::format("valid, {} notes", r.counts.warnings);
    return "valid";
}

namespace {

// What a verdict reads of a document's check. An XML document's comes from
// the run of the thread's validation front, which the after-change check of
// the edit that made the text has most likely done already; a PDF's pages
// are checked here.
Report summary(const session::Open& document, bool pdfa) {
    if (!(document.origin && document.origin->pdf)) {
        if (auto* front = tovik_validation_verify::thread_front()) {
            const auto& text = document.history.document();
            return tovik_common::large::in_turn(text.size(), [&] {
                return tovik_sdk_validator::summary(front->judge(text), report::Lang::English);
            });
        }
    }
    return run(document, {.pdfa = pdfa});
}

}  // namespace

std::string line(const session::Open& document) { return verdict(summary(document, true)); }

std::string short_verdict(const session::Open& document) {
    return short_of(summary(document, false));
}

Report with_engine(std::string bytes, const Checks& checks) {
    if (tovik_validation_core::detect_kind(bytes) == tovik_validation_core::DocumentKind::Xml)
        return run(xml_once(std::move(bytes)), checks);
    return run(tovik_sdk_validator::Document::make(std::move(bytes)), checks);
}

namespace {

std::string_view validator_name(report::ValidatorKind kind) {
    switch (kind) {
        case report::ValidatorKind::Pdfa:
            return "PDF/A";
        case report::ValidatorKind::Xsd:
            return "XSD";
        case report::ValidatorKind::Schematron:
            return "Schematron";
    }
    return "?";
}

std::string_view severity_name(report::Severity severity) {
    switch (severity) {
        case report::Severity::Error:
            return "Error";
        case report::Severity::Warning:
            return "Warning";
        case report::Severity::Info:
            return "Info";
    }
    return "?";
}

std::string_view result_name(report::RuleResult result) {
    switch (result) {
        case report::RuleResult::Pass:
            return "passed";
        case report::RuleResult::Fail:
            return "failed";
        case report::RuleResult::NotApplicable:
            return "not applied";
    }
    return "?";
}

std::string status_text(const report::Status& status) {
    auto why = status.reason.value_or("");
    switch (status.state) {
        case report::StatusKind::Passed:
            return "passed";
        case report::StatusKind::Failed:
            return "failed";
        case report::StatusKind::Skipped:
            return fmt::format("not run — {}", why);
        case report::StatusKind::Blocked:
            return fmt::format("blocked — {}", why);
        case report::StatusKind::Errored:
            return fmt::format("errored — {}", why);
    }
    return "?";
}

std::size_t finding_count(const Report& r) {
    std::size_t count = 0;
    for (const auto& step : r.steps) count += step.issues.size();
    return count;
}

// Findings per rule, in order of first appearance; a finding without a rule
// counts under "—".
std::vector<std::pair<std::string, std::size_t>> per_rule(const Report& r) {
    std::vector<std::pair<std::string, std::size_t>> out;
    std::map<std::string, std::size_t, std::less<>> at;
    for (const auto& step : r.steps)
        for (const auto& finding : step.issues) {
            std::string rule = finding.rule.value_or("—");
            auto [it, fresh] = at.try_emplace(rule, out.size());
            if (fresh) out.emplace_back(std::move(rule), 0);
            ++out[it->second].second;
        }
    return out;
}

// What a report too large for one answer leaves unnamed, and where the rest is.
std::string unnamed(const Report& r, const Page& page, std::size_t named) {
    auto counts = per_rule(r);
    const auto all = finding_count(r);
    const auto skipped = page.skipped;
    std::string out =
        named == 0 ? fmt::format("There are only {} findings; `from` {} lies past the last.\n", all,
                                 page.from.empty() ? std::to_string(skipped + 1) : page.from)
        : skipped + named < all
            ? fmt::format(
                  "Findings {} to {} of {} are named here; `{}` with `from` {} gives the "
                  "next.\n",
                  skipped + 1, skipped + named, all, page.tool, skipped + named + 1)
            : fmt::format("Findings {} to {} of {} are named here.\n", skipped + 1, skipped + named,
                          all);
    out += fmt::format(
        "{} more findings are not named here; per rule, all {} of them:", all - named, all);
    std::size_t listed = 0;
    for (const auto& [rule, count] : counts) {
        if (listed++ == text::ANSWER_FINDINGS) {
            out += fmt::format("\n  and {} more rules", counts.size() - text::ANSWER_FINDINGS);
            break;
        }
        out += fmt::format("\n  {:<12} {}", rule, count);
    }
    out +=
        "\n`list_fixes` names the command for each rule, `read_field` reads the terms a rule "
        "names, and `validate_document` with `rules` gives every rule's outcome.";
    return out;
}

}  // namespace

Json bounded(Report report, std::size_t skipped) {
    Json counts = Json::object();
    for (auto& [rule, count] : per_rule(report)) counts[rule] = count;
    const auto all = finding_count(report);
    std::size_t left = text::ANSWER_FINDINGS;
    std::size_t passed = skipped;
    for (auto& step : report.steps) {
        const auto gone = std::min(passed, step.issues.size());
        step.issues.erase(step.issues.begin(),
                          step.issues.begin() + static_cast<std::ptrdiff_t>(gone));
        passed -= gone;
        if (step.issues.size() > left) step.issues.resize(left);
        left -= step.issues.size();
    }
    // The flat list names the page's findings, those the steps name and the
    // text words, errors first as in a whole report.
    report.issues.clear();
    for (const auto severity :
         {report::Severity::Error, report::Severity::Warning, report::Severity::Info})
        for (const auto& step : report.steps)
            for (const auto& finding : step.issues)
                if (finding.severity == severity) report.issues.push_back(finding);
    Json out = report;
    const auto shown = std::min(all - std::min(all, skipped), text::ANSWER_FINDINGS);
    out["findings"] = {{"count", all},
                       {"from", std::min(all, skipped) + 1},
                       {"shown", shown},
                       {"per_rule", std::move(counts)}};
    return out;
}

Page page_of(const Json& arguments, std::string_view tool) {
    Page out{.tool = tool};
    auto it = arguments.find("from");
    if (it == arguments.end() || !it->is_number()) return out;
    // Past a quadrillion findings every page is past the last.
    const double from = std::min(it->get<double>(), 1e15);
    if (from >= 1) out.skipped = static_cast<std::size_t>(from) - 1;
    out.from = it->dump();
    return out;
}

std::string describe(const Report& r, const Page& page) {
    const auto skipped = page.skipped;
    std::vector<std::string> blocks;
    switch (r.outcome) {
        case Outcome::Ok:
            blocks.emplace_back("Valid.");
            break;
        case Outcome::Invalid:
            blocks.emplace_back("Not valid.");
            break;
        case Outcome::Unknown:
            blocks.emplace_back("Unknown — a step before the rules did not pass.");
            break;
    }
    std::size_t named = 0, passed = 0;
    for (const auto& step : r.steps) {
        std::string block =
            fmt::format("{}{}: {}, {} findings in {} ms", validator_name(step.validator),
                        step.ruleset ? fmt::format(" ({})", *step.ruleset) : std::string(),
                        status_text(step.status), step.issues.size(), step.duration_ms);
        for (const auto& finding : step.issues) {
            if (passed < skipped) {
                ++passed;
                continue;
            }
            if (named == text::ANSWER_FINDINGS) break;
            ++named;
            block += fmt::format(
                "\n  {} {} {}{}", severity_name(finding.severity), finding.rule.value_or("—"),
                finding.message,
                finding.location ? fmt::format("  [{}]", *finding.location) : std::string());
            if (finding.how) block += fmt::format("\n      → {}", *finding.how);
            for (const auto* tool : fixes(finding))
                block += fmt::format("\n      Fix: `{}` — {}", tool->name, tool->label());
            if (finding.source.ours)
                block += fmt::format("\n      Rule text: {}", finding.normative);
        }
        if (!step.rules.empty()) {
            std::size_t passed = 0, never = 0;
            for (const auto& rule : step.rules) {
                if (rule.result == report::RuleResult::Pass) ++passed;
                if (rule.result == report::RuleResult::NotApplicable) ++never;
            }
            block +=
                fmt::format("\n  {} rules: {} passed, {} failed, {} never applied",
                            step.rules.size(), passed, step.rules.size() - passed - never, never);
            for (const auto& rule : step.rules)
                block += fmt::format("\n    {:<12} {}{}", result_name(rule.result), rule.id,
                                     rule.label ? fmt::format("  {}", *rule.label) : std::string());
        }
        blocks.push_back(std::move(block));
    }
    if (auto all = finding_count(r); all > named) blocks.push_back(unnamed(r, page, named));
    std::string out;
    for (const auto& block : blocks) {
        if (!out.empty()) out += "\n\n";
        out += block;
    }
    return out;
}

const tovik_commands::suggest::Offers& offers() {
    static const auto table = tovik_commands::suggest::Offers::make();
    return table;
}

namespace {

// The first offer for each term (the line count only has to be non-zero),
// once per tool name, in order of first appearance.
template <class Terms>
void add_offers(const Terms& terms, std::vector<const Tool*>& out) {
    const auto& table = offers();
    for (const auto& term : terms) {
        auto index = table.for_term(term, 1);
        if (!index) continue;
        const Tool* tool = table.tools[*index];
        bool known = false;
        for (const auto* seen : out) known = known || seen->name == tool->name;
        if (!known) out.push_back(tool);
    }
}

}  // namespace

std::vector<const Tool*> fixes(const Issue& finding) {
    if (finding.rule) {
        auto listed = tovik_commands::meta::tool::fixes_for(*finding.rule);
        if (!listed.empty()) return listed;
    }
    std::vector<std::string> terms;
    for (const auto& term : finding.terms) terms.push_back(term.id);
    std::vector<const Tool*> out;
    add_offers(terms, out);
    return out;
}

std::vector<const Tool*> by_terms(std::span<const std::string> terms) {
    std::vector<const Tool*> out;
    add_offers(terms, out);
    return out;
}

nlohmann::ordered_json fixes_in(const Report& r) {
    auto out = nlohmann::ordered_json::array();
    std::vector<std::string_view> met;
    for (const auto& finding : r.issues) {
        if (!finding.rule) continue;
        if (std::find(met.begin(), met.end(), *finding.rule) != met.end()) continue;
        met.push_back(*finding.rule);
        auto tools = fixes(finding);
        if (tools.empty() && finding.terms.empty()) continue;
        nlohmann::ordered_json entry;
        entry["rule"] = *finding.rule;
        entry["finding"] = finding.message;
        entry["tools"] = nlohmann::ordered_json::array();
        for (const auto* tool : tools)
            entry["tools"].push_back({{"tool", tool->name}, {"label", tool->label()}});
        entry["terms"] = nlohmann::ordered_json::array();
        for (const auto& term : finding.terms) entry["terms"].push_back(term.id);
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace tovik_mcp::check
