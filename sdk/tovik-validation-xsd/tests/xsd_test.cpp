#include <tovik_validation_xsd/xsd.hpp>

#include <gtest/gtest.h>

#include <thread>

#include "../src/judge.hpp"

namespace {

namespace core = tovik_validation_core;
namespace judge = tovik_validation_xsd::judge;
using tovik_validation_xsd::finding;

TEST(XsdFinding, LineOnlyWhenKnown) {
    struct Case {
        bool is_error;
        std::int64_t line;
        core::Finding expected;
    };
    const Case cases[] = {
        {true, 12, {"m", std::nullopt, "line 12", core::Severity::Error}},
        {false, 1, {"m", std::nullopt, "line 1", core::Severity::Warning}},
        {true, 0, {"m", std::nullopt, std::nullopt, core::Severity::Error}},
        {false, -3, {"m", std::nullopt, std::nullopt, core::Severity::Warning}},
    };
    for (const Case& c : cases) EXPECT_EQ(finding(c.is_error, c.line, "m"), c.expected) << c.line;
}

TEST(XsdStep, NotWellFormedFailsWithTheParserFindings) {
    const std::vector<core::Finding> findings = {finding(true, 3, "bad tag")};
    const auto r = tovik_validation_xsd::not_well_formed(findings);
    EXPECT_EQ(r.status, core::ValidatorStatus::failed());
    EXPECT_EQ(r.findings, findings);
    EXPECT_EQ(r.label, "well-formedness");
    EXPECT_EQ(r.validator, core::ValidatorKind::Xsd);
    EXPECT_FALSE(r.ruleset.has_value());
    EXPECT_TRUE(r.rules.empty());
}

TEST(XsdStep, StatusFollowsTheOutcomeAndRefusalsAreWordedByReason) {
    judge::Answer answer;
    answer.diagnostics = {{1, 4, "a warning"}, {3, 0, "fatal"}};
    answer.refused = {{"http://example.com/x.dtd", judge::Refusal::NotLocal},
                      {"/etc/passwd", judge::Refusal::OutsidePermitted},
                      {"ent", judge::Refusal::ExternalEntity}};
    struct Case {
        judge::Outcome outcome;
        core::ValidatorStatus status;
    };
    const Case cases[] = {
        {judge::Outcome::Valid, core::ValidatorStatus::passed()},
        {judge::Outcome::Invalid, core::ValidatorStatus::failed()},
        {judge::Outcome::NotWellFormed, core::ValidatorStatus::failed()},
        {judge::Outcome::Internal,
         core::ValidatorStatus::errored(
             {core::CauseKind::EngineFailed, "the schema validator did not run to the end"})},
    };
    for (const Case& c : cases) {
        answer.outcome = c.outcome;
        const auto [status, findings] = judge::judge(answer);
        EXPECT_EQ(status, c.status) << static_cast<int>(c.outcome);
        ASSERT_EQ(findings.size(), 5u);
        EXPECT_EQ(findings[0], finding(false, 4, "a warning"));
        EXPECT_EQ(findings[1], finding(true, 0, "fatal"));
        EXPECT_EQ(findings[2].message,
                  "The document points at http://example.com/x.dtd — it is not a local file and "
                  "was not opened.");
        EXPECT_EQ(findings[3].message,
                  "The document points at /etc/passwd — it lies outside the permitted directory "
                  "and was not opened.");
        EXPECT_EQ(findings[4].message,
                  "The document points at ent — it is an external entity and was not opened.");
        EXPECT_EQ(findings[4].severity, core::Severity::Error);
        EXPECT_FALSE(findings[4].location.has_value());
    }
}

TEST(XsdStep, EveryTargetIsLabelledWithItsSchemaSet) {
    tovik_validation_xsd::XsdValidator v;
    struct Case {
        const schemas_core::Target* target;
        std::string_view label;
    };
    const Case cases[] = {
        {&schemas_core::UBL_INVOICE, "UBL 2.1 Invoice"},
        {&schemas_core::UBL_CREDITNOTE, "UBL 2.1 CreditNote"},
        {&schemas_core::CII_D16B, "UN/CEFACT CII D16B CrossIndustryInvoice"},
        {&schemas_core::FACTURX_EXTENDED, "Factur-X / ZUGFeRD 2.5.2 EXTENDED"},
        {&schemas_core::FACTURX_EXTENDED_CTC, "Factur-X / ZUGFeRD 2.5.2 EXTENDED"},
    };
    for (const Case& c : cases) {
        // Twice: the cell keeps its answer.
        for (int round = 0; round < 2; ++round) {
            const auto r = v.validate("<Invoice/>", *c.target);
            EXPECT_EQ(r.label, c.label);
            EXPECT_EQ(r.validator, core::ValidatorKind::Xsd);
            EXPECT_FALSE(r.ruleset.has_value());
            // A root without the target's namespace is not declared there.
            EXPECT_EQ(r.status, core::ValidatorStatus::failed());
            EXPECT_FALSE(r.findings.empty());
        }
    }
}

TEST(XsdStep, ATargetOutsideTheCatalogueIsBlocked) {
    const schemas_core::Target stray{"stray", "Stray", "1",
                                     "urn:x", "X",     &schemas_core::UBL_INVOICE_SET};
    tovik_validation_xsd::XsdValidator v;
    const auto r = v.validate("<X/>", stray);
    EXPECT_EQ(r.status, core::ValidatorStatus::blocked(
                            {core::CauseKind::EngineFailed, "stray was not built into this step"}));
    EXPECT_EQ(r.label, "UBL 2.1 Invoice");
}

}  // namespace

namespace {

TEST(XsdStep, ASetCompiledAheadServesEveryValidatorThatNeedsIt) {
    // A set is compiled once in a process: ahead here, unless a validator of an
    // earlier test needed it already.
    const std::size_t before = tovik_validation_xsd::compiled_sets();
    std::thread ahead([] { tovik_validation_xsd::prepare(schemas_core::UBL_CREDITNOTE); });
    ahead.join();
    const std::size_t compiled = tovik_validation_xsd::compiled_sets();
    EXPECT_LE(compiled, before + 1);
    tovik_validation_xsd::prepare(schemas_core::UBL_CREDITNOTE);
    EXPECT_EQ(tovik_validation_xsd::compiled_sets(), compiled);
    tovik_validation_xsd::XsdValidator first;
    const auto a = first.validate("<Invoice/>", schemas_core::UBL_CREDITNOTE);
    const auto again = first.validate("<Invoice/>", schemas_core::UBL_CREDITNOTE);
    // The next validator, on another thread too, takes the same set.
    tovik_validation_xsd::XsdValidator second;
    const auto b = second.validate("<Invoice/>", schemas_core::UBL_CREDITNOTE);
    std::optional<tovik_validation_core::ValidatorReport> c;
    std::thread([&c] {
        tovik_validation_xsd::XsdValidator third;
        c = third.validate("<Invoice/>", schemas_core::UBL_CREDITNOTE);
    }).join();
    EXPECT_EQ(tovik_validation_xsd::compiled_sets(), compiled);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->findings, a.findings);
    EXPECT_EQ(a.status, core::ValidatorStatus::failed());
    EXPECT_EQ(a.findings, b.findings);
    EXPECT_EQ(a.findings, again.findings);
    EXPECT_EQ(a.label, "UBL 2.1 CreditNote");
}

}  // namespace
