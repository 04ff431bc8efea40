#include "check.hpp"

#include <gtest/gtest.h>

namespace report = tovik_sdk_validator::report;
using tovik_mcp::check::Report;

namespace {

report::Issue finding(report::Severity severity, std::optional<std::string> rule,
                      std::string message, std::vector<std::string> terms = {}) {
    report::Issue issue;
    issue.severity = severity;
    issue.rule = std::move(rule);
    issue.message = std::move(message);
    for (auto& term : terms) issue.terms.push_back({std::move(term), std::nullopt});
    return issue;
}

Report counted(report::Outcome outcome, std::uint64_t errors, std::uint64_t warnings,
               std::uint64_t infos = 0) {
    Report r;
    r.outcome = outcome;
    r.counts = {errors, warnings, infos};
    return r;
}

}  // namespace

TEST(Verdict, CheckLineAndShortVerdictByOutcomeAndCounts) {
    using O = report::Outcome;
    struct Case {
        Report report;
        std::string_view line, brief;
    } cases[] = {
        {counted(O::Unknown, 3, 0), "Check: unknown — `validate_document` says where it stopped.",
         "not checkable"},
        {counted(O::Invalid, 1, 4), "Check: 1 error. `validate_document` names them.", "1 error"},
        {counted(O::Invalid, 2, 0), "Check: 2 errors. `validate_document` names them.", "2 errors"},
        {counted(O::Ok, 0, 3), "Check: valid, 3 notes.", "valid, 3 notes"},
        {counted(O::Ok, 0, 1), "Check: valid, 1 notes.", "valid, 1 notes"},
        {counted(O::Ok, 0, 0, 5), "Check: valid.", "valid"},
        // A step that errored leaves the outcome invalid without an error finding.
        {counted(O::Invalid, 0, 2),
         "Check: not valid — a checker could not run. `validate_document` says which.",
         "not valid"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tovik_mcp::check::verdict(c.report), c.line);
        EXPECT_EQ(tovik_mcp::check::short_of(c.report), c.brief);
    }
}

TEST(Describe, StepsFindingsFixesAndRuleLines) {
    Report r = counted(report::Outcome::Invalid, 2, 0);
    report::Step xsd;
    xsd.validator = report::ValidatorKind::Xsd;
    xsd.status.state = report::StatusKind::Passed;
    xsd.duration_ms = 4;
    report::Step rules;
    rules.validator = report::ValidatorKind::Schematron;
    rules.ruleset = "en16931-ubl";
    rules.status.state = report::StatusKind::Failed;
    rules.duration_ms = 17;
    auto sums = finding(report::Severity::Error, "BR-CO-15", "Totals do not add up.");
    sums.location = "/Invoice/LegalMonetaryTotal";
    sums.how = "Work them out again.";
    sums.source.ours = true;
    sums.normative = "[BR-CO-15]-Invoice total amount with VAT = ...";
    auto bare = finding(report::Severity::Warning, std::nullopt, "Something odd.");
    rules.issues = {sums, bare};
    rules.rules = {{"BR-CO-15", "Totals", report::RuleResult::Fail, 1},
                   {"BR-01", std::nullopt, report::RuleResult::Pass, 1},
                   {"BR-99", std::nullopt, report::RuleResult::NotApplicable, 0}};
    report::Step pdfa;
    pdfa.validator = report::ValidatorKind::Pdfa;
    pdfa.status.state = report::StatusKind::Skipped;
    pdfa.status.reason = "not a PDF";
    r.steps = {xsd, rules, pdfa};
    EXPECT_EQ(tovik_mcp::check::describe(r),
              "Not valid.\n"
              "\n"
              "XSD: passed, 0 findings in 4 ms\n"
              "\n"
              "Schematron (en16931-ubl): failed, 2 findings in 17 ms\n"
              "  Error BR-CO-15 Totals do not add up.  [/Invoice/LegalMonetaryTotal]\n"
              "      → Work them out again.\n"
              "      Fix: `recalculate_totals` — Work the totals out again\n"
              "      Rule text: [BR-CO-15]-Invoice total amount with VAT = ...\n"
              "  Warning — Something odd.\n"
              "  3 rules: 1 passed, 1 failed, 1 never applied\n"
              "    failed       BR-CO-15  Totals\n"
              "    passed       BR-01\n"
              "    not applied  BR-99\n"
              "\n"
              "PDF/A: not run — not a PDF, 0 findings in 0 ms");
    EXPECT_EQ(tovik_mcp::check::describe(counted(report::Outcome::Ok, 0, 0)), "Valid.");
}

TEST(Fixes, RuleFixesFirstThenTermOffersOnceEach) {
    auto by_rule =
        tovik_mcp::check::fixes(finding(report::Severity::Error, "BR-CO-15", "x", {"BT-1"}));
    ASSERT_EQ(by_rule.size(), 1u);
    EXPECT_EQ(by_rule[0]->name, "recalculate_totals");

    auto by_terms = tovik_mcp::check::fixes(
        finding(report::Severity::Error, "NO-SUCH-RULE", "x", {"BT-1", "BT-1"}));
    ASSERT_EQ(by_terms.size(), 1u);
    EXPECT_EQ(by_terms[0]->name, "set_invoice_number");
}

TEST(Fixes, OneObjectPerRuleFromItsFirstFinding) {
    Report r;
    r.issues = {finding(report::Severity::Error, "BR-CO-15", "first"),
                finding(report::Severity::Error, "BR-CO-15", "second"),
                finding(report::Severity::Error, std::nullopt, "no rule", {"BT-1"}),
                finding(report::Severity::Error, "X-1", "nothing to offer"),
                finding(report::Severity::Error, "X-1", "later", {"BT-1"}),
                finding(report::Severity::Warning, "X-2", "terms only", {"BT-9999"})};
    EXPECT_EQ(tovik_mcp::check::fixes_in(r).dump(),
              R"([{"rule":"BR-CO-15","finding":"first","tools":[{"tool":"recalculate_totals",)"
              R"("label":"Work the totals out again"}],"terms":[]},)"
              R"({"rule":"X-2","finding":"terms only","tools":[],"terms":["BT-9999"]}])");
}

// What a check of an XML document reads is its text once: the invoice, not
// a second copy as the file's bytes.
TEST(Snapshot, AnXmlDocumentGoesInOnce) {
    const std::string text = "<Invoice/>";
    const tovik_mcp::session::Open open{"R-1", tovik_commands::history::History(text),
                                        std::make_shared<const std::string>(text), std::nullopt,
                                        std::nullopt};
    const auto document = tovik_mcp::check::snapshot(open);
    EXPECT_EQ(document.kind, tovik_validation_core::DocumentKind::Xml);
    ASSERT_TRUE(document.invoice);
    EXPECT_EQ(*document.invoice, text);
    EXPECT_TRUE(document.bytes.empty());
}
