#include <tovik_sdk_validator/report.hpp>

#include <einvoice_catalog/catalog.hpp>

#include <gtest/gtest.h>

#include <sstream>

#include <fstream>

namespace {

namespace core = tovik_validation_core;
using tovik_sdk_validator::report::Lang;
using tovik_sdk_validator::report::to_json;

core::Finding finding(std::string message, std::optional<std::string> rule,
                      std::optional<std::string> location, core::Severity severity) {
    return core::Finding{std::move(message), std::move(rule), std::move(location), severity};
}

core::Report invoice_with_findings() {
    const auto doc = core::Document::detect("<Invoice/>");
    std::vector<core::ValidatorReport> steps;
    steps.push_back(core::ValidatorReport::finish(
        core::ValidatorKind::Pdfa, core::ValidatorStatus::skipped({core::CauseKind::NotAPdf, ""}),
        {}));
    steps.push_back(
        core::ValidatorReport::finish(core::ValidatorKind::Xsd, core::ValidatorStatus::passed(), {})
            .with_label("UBL 2.1 Invoice"));
    auto rules = core::ValidatorReport::finish(
        core::ValidatorKind::Schematron, core::ValidatorStatus::failed(),
        {finding("[BR-CO-10]-Sum of Invoice line net amount = Σ Invoice line net amount.",
                 "BR-CO-10", "/Q{urn:a}Invoice[1]", core::Severity::Error),
         finding("[UBL-CR-001]-A UBL invoice should not include extensions", "UBL-CR-001",
                 "/Q{urn:a}Invoice[1]/Q{urn:b}UBLExtensions[1]", core::Severity::Warning)});
    rules.ruleset = "en16931-ubl";
    steps.push_back(std::move(rules)
                        .with_label("CEN EN 16931 (UBL)")
                        .with_rules({{"BR-CO-10", std::nullopt, 1, core::RuleResult::Fail}}));
    return core::Report::from_parts(doc, einvoice_catalog::by_id("en16931-ubl"), std::move(steps));
}

// The English golden of `invoice_with_findings`.

std::string golden(const std::string& name) {
    std::ifstream in(std::string(TOVIK_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    std::string text = out.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Findings of rules with help texts carry the texts of the report's
// language, the rule's terms with their labels and the rule's own wording as
// the normative text.
TEST(JsonReport, ErrorsBeforeWarningsWithKeysInOrder) {
    const auto shaped = tovik_sdk_validator::shape(invoice_with_findings(), Lang::English);
    EXPECT_EQ(to_json(shaped), golden("errors_with_warnings_en.json"));
}

TEST(JsonReport, ErrorsBeforeWarningsInGerman) {
    EXPECT_EQ(to_json(tovik_sdk_validator::shape(invoice_with_findings(), Lang::German)),
              golden("errors_with_warnings_de.json"));
}

TEST(JsonReport, UnknownRootIsNotCheckedInGerman) {
    const auto doc = core::Document::detect("<Order/>");
    const core::Cause cause{core::CauseKind::UnknownFormat, "Order"};
    std::vector<core::ValidatorReport> steps;
    steps.push_back(core::ValidatorReport::finish(core::ValidatorKind::Xsd,
                                                  core::ValidatorStatus::blocked(cause), {}));
    steps.push_back(core::ValidatorReport::finish(core::ValidatorKind::Schematron,
                                                  core::ValidatorStatus::blocked(cause), {}));
    const auto report = core::Report::from_parts(doc, nullptr, std::move(steps));
    EXPECT_FALSE(report.valid);
    EXPECT_EQ(
        to_json(tovik_sdk_validator::shape(report, Lang::German)),
        R"j({"document":"xml","embeddedInvoice":false,"outcome":"unknown","notChecked":[)j"
        R"j({"validator":"xsd","label":"Schema","cause":"unknownFormat","reason":"kein bekanntes Rechnungsformat (Wurzelelement Order)"},)j"
        R"j({"validator":"schematron","label":"EN 16931","cause":"unknownFormat","reason":"kein bekanntes Rechnungsformat (Wurzelelement Order)"}],)j"
        R"j("lang":"de","counts":{"errors":0,"warnings":0,"infos":0},"issues":[],"steps":[)j"
        R"j({"validator":"xsd","status":{"state":"blocked","cause":"unknownFormat","reason":"kein bekanntes Rechnungsformat (Wurzelelement Order)"},"durationMs":0,"issues":[]},)j"
        R"j({"validator":"schematron","status":{"state":"blocked","cause":"unknownFormat","reason":"kein bekanntes Rechnungsformat (Wurzelelement Order)"},"durationMs":0,"issues":[]}]})j");
}

TEST(JsonReport, ValidInvoiceIsOk) {
    const auto doc = core::Document::detect("<Invoice/>");
    std::vector<core::ValidatorReport> steps;
    steps.push_back(core::ValidatorReport::finish(core::ValidatorKind::Xsd,
                                                  core::ValidatorStatus::passed(), {}));
    const auto shaped = tovik_sdk_validator::shape(
        core::Report::from_parts(doc, nullptr, std::move(steps)), Lang::English);
    EXPECT_EQ(shaped.outcome, tovik_sdk_validator::report::Outcome::Ok);
    EXPECT_TRUE(shaped.not_checked.empty());
}

TEST(JsonReport, RulesAStepCouldNotRunAreNotCheckedAndNeverOk) {
    auto doc = core::Document::detect("%PDF-1.7");
    std::vector<core::ValidatorReport> steps;
    auto pdfa = core::ValidatorReport::finish(core::ValidatorKind::Pdfa,
                                              core::ValidatorStatus::passed(), {})
                    .with_label("PDF/A-3b");
    pdfa.not_checked = {"ISO_19005_3 6.7.3-t1"};
    steps.push_back(std::move(pdfa));
    const auto report = core::Report::from_parts(doc, nullptr, std::move(steps));
    EXPECT_FALSE(report.valid);
    const auto shaped = tovik_sdk_validator::shape(report, Lang::English);
    EXPECT_EQ(shaped.outcome, tovik_sdk_validator::report::Outcome::Unknown);
    EXPECT_EQ(
        to_json(shaped),
        R"j({"document":"pdf","embeddedInvoice":false,"outcome":"unknown","notChecked":[)j"
        R"j({"validator":"pdfa","label":"ISO_19005_3 6.7.3-t1","cause":"notBuilt","reason":"this build does not carry the checker"}],)j"
        R"j("lang":"en","counts":{"errors":0,"warnings":0,"infos":0},"issues":[],"steps":[)j"
        R"j({"validator":"pdfa","label":"PDF/A-3b","status":{"state":"passed"},"durationMs":0,"issues":[]}]})j");
}

// The summary says what the shaped report says of the document, its
// outcome and its counts, for reports that fail, pass, cannot tell and warn.
TEST(JsonReport, TheSummaryHasTheShapedOutcomeAndCounts) {
    std::vector<core::Report> reports;
    reports.push_back(invoice_with_findings());
    {
        const auto doc = core::Document::detect("<Order/>");
        const core::Cause cause{core::CauseKind::UnknownFormat, "Order"};
        std::vector<core::ValidatorReport> steps;
        steps.push_back(core::ValidatorReport::finish(core::ValidatorKind::Xsd,
                                                      core::ValidatorStatus::blocked(cause), {}));
        reports.push_back(core::Report::from_parts(doc, nullptr, std::move(steps)));
    }
    {
        auto doc = core::Document::detect("%PDF-1.7");
        std::vector<core::ValidatorReport> steps;
        auto pdfa = core::ValidatorReport::finish(core::ValidatorKind::Pdfa,
                                                  core::ValidatorStatus::passed(), {});
        pdfa.not_checked = {"ISO_19005_3 6.7.3-t1"};
        steps.push_back(std::move(pdfa));
        reports.push_back(core::Report::from_parts(doc, nullptr, std::move(steps)));
    }
    {
        const auto doc = core::Document::detect("<Invoice/>");
        std::vector<core::ValidatorReport> steps;
        steps.push_back(core::ValidatorReport::finish(
            core::ValidatorKind::Schematron, core::ValidatorStatus::passed(),
            {finding("a note", "N-1", std::nullopt, core::Severity::Warning),
             finding("an aside", "I-1", std::nullopt, core::Severity::Info)}));
        reports.push_back(core::Report::from_parts(doc, einvoice_catalog::by_id("en16931-ubl"),
                                                   std::move(steps)));
    }
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const auto shaped = tovik_sdk_validator::shape(reports[i], Lang::English);
        const auto summary = tovik_sdk_validator::summary(reports[i], Lang::English);
        EXPECT_EQ(summary.outcome, shaped.outcome) << i;
        EXPECT_EQ(summary.counts.errors, shaped.counts.errors) << i;
        EXPECT_EQ(summary.counts.warnings, shaped.counts.warnings) << i;
        EXPECT_EQ(summary.counts.infos, shaped.counts.infos) << i;
        EXPECT_EQ(summary.document, shaped.document) << i;
        EXPECT_EQ(summary.profile, shaped.profile) << i;
        EXPECT_TRUE(summary.issues.empty());
        EXPECT_TRUE(summary.steps.empty());
    }
    EXPECT_EQ(tovik_sdk_validator::summary(reports[0], Lang::English).counts.errors, 1u);
    EXPECT_EQ(tovik_sdk_validator::summary(reports[3], Lang::English).counts.infos, 1u);
}

}  // namespace
