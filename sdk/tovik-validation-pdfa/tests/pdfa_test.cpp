#include <tovik_validation_pdfa/pdfa.hpp>

#include <zandor_validation/bridge/external.hpp>
#include <zandor_validation/bridge/state.hpp>
#include <zandor_validation/engine.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <einvoice_rules_pdfa/counts.hpp>
#include <zandor_parser/testing/pdf_writer.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <unistd.h>

namespace {

namespace core = tovik_validation_core;
namespace rules = einvoice_rules_pdfa;
using tovik_validation_pdfa::PdfaValidator;
namespace flavour = tovik_validation_pdfa::flavour;

// A small PDF with a correct cross-reference table; with `xmp`, its catalog
// points at a metadata stream holding it.
std::string pdf(std::optional<std::string> xmp) {
    std::vector<std::string> objects = {xmp ? "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>"
                                            : "<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"};
    if (xmp)
        objects.push_back(
            zandor_parser::testing::stream_object("/Type /Metadata /Subtype /XML", *xmp));
    return zandor_parser::testing::write_pdf(objects);
}

std::string xmp(std::string_view part, std::optional<std::string_view> conformance) {
    std::string id = fmt::format("<pdfaid:part>{}</pdfaid:part>", part);
    if (conformance) id += fmt::format("<pdfaid:conformance>{}</pdfaid:conformance>", *conformance);
    return fmt::format(
        R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">)"
        R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
        R"(<rdf:Description rdf:about="" xmlns:pdfaid="http://www.aiim.org/pdfa/ns/id/">{})"
        R"(</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>)",
        id);
}

TEST(PdfaFlavour, FromPartAndConformance) {
    struct Case {
        std::int64_t part;
        std::optional<std::string_view> conformance;
        const rules::ProfileDescriptor* expected;
    };
    const Case cases[] = {
        {1, "A", &rules::PDFA_1A},         {1, "b", &rules::PDFA_1B},  {1, "U", nullptr},
        {2, " u ", &rules::PDFA_2U},       {2, std::nullopt, nullptr}, {2, "", nullptr},
        {3, "b", &rules::PDFA_3B},         {3, "A", &rules::PDFA_3A},  {3, "BB", nullptr},
        {4, std::nullopt, &rules::PDFA_4}, {4, "  ", &rules::PDFA_4},  {4, "e", &rules::PDFA_4E},
        {4, "F", &rules::PDFA_4F},         {4, "B", nullptr},          {5, "B", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(flavour::from_id(c.part, c.conformance), c.expected)
            << c.part << " " << c.conformance.value_or("(none)");
    }
}

TEST(PdfaFlavour, DeclaredInTheCatalogMetadata) {
    struct Case {
        std::string bytes;
        const rules::ProfileDescriptor* expected;
    };
    const Case cases[] = {
        {pdf(xmp("3", "b")), &rules::PDFA_3B},  {pdf(xmp("4", std::nullopt)), &rules::PDFA_4},
        {pdf(xmp("2", std::nullopt)), nullptr}, {pdf(xmp("1", "U")), nullptr},
        {pdf(std::nullopt), nullptr},           {"%PDF-1.7 nothing else", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(flavour::declared_flavour(c.bytes), c.expected);
}

TEST(PdfaStep, MadeFromTheEmbeddedModelAndProfiles) {
    auto made = PdfaValidator::make();
    ASSERT_TRUE(made) << made.error();
    for (const rules::ProfileDescriptor* d : rules::PROFILES()) {
        const auto profile = made->profile(*d);
        ASSERT_TRUE(profile) << d->label << ": " << profile.error();
        EXPECT_EQ((*profile)->flavour, d->flavour);
    }

    const std::string_view bad_model[] = {"type Object { } type Object { }"};
    const auto twice = PdfaValidator::make(bad_model, rules::PDFA_3B);
    ASSERT_FALSE(twice);
    EXPECT_TRUE(twice.error().starts_with("load embedded PDF/A model: ")) << twice.error();
    const rules::ProfileDescriptor broken{"PDF/A-3b", "PDFA_3_B", "<profile"};
    const auto unreadable = PdfaValidator::make(rules::MODEL(), broken);
    ASSERT_FALSE(unreadable);
    EXPECT_TRUE(unreadable.error().starts_with("load embedded PDF/A profile: XML-Fehler: "))
        << unreadable.error();
}

// A model and a profile of our own: one rule that always fails on the
// document, one that passes, one on a structure type the engine never builds.
constexpr std::string_view MODEL[] = {
    "type Object { } type CosDocument extends Object { } type SEParagraph extends Object { }"};
constexpr std::string_view PROFILE = R"(<profile flavour="PDFA_3_B"><rules>
  <rule object="CosDocument"><id specification="ISO_19005_3" clause="6.1.2" testNumber="1"/>
    <description>The header</description><test>false</test>
    <error><message>header broken</message></error></rule>
  <rule object="CosDocument"><id specification="ISO_19005_3" clause="6.1.3" testNumber="1"/>
    <test>true</test><error><message>never</message></error></rule>
  <rule object="SEParagraph"><id specification="ISO_19005_3" clause="6.7.3" testNumber="1"/>
    <test>true</test><error><message>never</message></error></rule>
</rules></profile>)";
const rules::ProfileDescriptor TEST_3B{"PDF/A-3b", "PDFA_3_B", PROFILE};

TEST(PdfaStep, ChecksTheDeclaredOrAssumedFlavour) {
    auto made = PdfaValidator::make(MODEL, TEST_3B);
    ASSERT_TRUE(made) << made.error();
    PdfaValidator& v = *made;

    const auto xml = v.report(core::Document::detect("<Invoice/>"), true);
    EXPECT_EQ(xml.status, core::ValidatorStatus::skipped({core::CauseKind::NotAPdf, ""}));
    EXPECT_FALSE(xml.label.has_value());
    EXPECT_EQ(xml.duration_ms, 0u);

    const auto undeclared = v.report(core::Document::detect(pdf(std::nullopt)), true);
    EXPECT_EQ(undeclared.label, "PDF/A-3b (keine Kennzeichnung im PDF)");
    EXPECT_EQ(undeclared.ruleset, "PDFA_3_B");
    EXPECT_EQ(undeclared.status, core::ValidatorStatus::failed());
    ASSERT_EQ(undeclared.findings.size(), 1u);
    EXPECT_EQ(undeclared.findings[0], (core::Finding{"header broken", "ISO_19005_3 6.1.2-t1",
                                                     "root", core::Severity::Error}));
    EXPECT_EQ(undeclared.not_checked, std::vector<std::string>{"ISO_19005_3 6.7.3-t1"});
    const auto rule = [&](std::string_view id) {
        return *std::ranges::find(undeclared.rules, id, &core::Rule::id);
    };
    EXPECT_EQ(rule("ISO_19005_3 6.1.2-t1"),
              (core::Rule{"ISO_19005_3 6.1.2-t1", "The header", 1, core::RuleResult::Fail}));
    EXPECT_EQ(rule("ISO_19005_3 6.1.3-t1").result, core::RuleResult::Pass);
    EXPECT_EQ(rule("ISO_19005_3 6.7.3-t1").result, core::RuleResult::NotApplicable);

    // Declared 3b: the same profile, from the cache, under its plain label.
    const auto declared = v.report(core::Document::detect(pdf(xmp("3", "b"))), false);
    EXPECT_EQ(declared.label, "PDF/A-3b");
    EXPECT_EQ(declared.status, core::ValidatorStatus::failed());
    EXPECT_TRUE(declared.rules.empty());

    // Declared 4: the carried PDF/A-4 profile, parsed on first use.
    const auto four = v.report(core::Document::detect(pdf(xmp("4", std::nullopt))), false);
    EXPECT_EQ(four.label, "PDF/A-4");
    EXPECT_EQ(four.ruleset, "PDFA_4");
    ASSERT_TRUE(v.profile(rules::PDFA_4));
    EXPECT_EQ((*v.profile(rules::PDFA_4))->flavour, "PDFA_4");

    // Bytes that start like a PDF but are none.
    const auto broken = v.report(core::Document::detect("%PDF-1.7 nothing else"), false);
    EXPECT_EQ(broken.status.kind, core::StatusKind::Errored);
    EXPECT_EQ(broken.status.cause->kind, core::CauseKind::NotReadable);
}

// A validator made with a model and profile of the caller's own judges
// embedded PDFs with the carried profiles, also when nothing installed them
// before on this thread.
TEST(PdfaStep, EveryMakeInstallsTheNestedProfiles) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / fmt::format("tovik-pdfa-nested-{}", ::getpid());
    const std::string command =
        fmt::format("'{}' '{}' --set gs --out '{}' --node-modules '{}' > /dev/null 2>&1",
                    PDFA_FIXTURE_PYTHON, PDFA_FIXTURE_SCRIPT, dir.string(), TOVIK_NODE_MODULES_DIR);
    const bool made_file = std::system(command.c_str()) == 0;
    std::ifstream in(dir / "gs-2b.pdf", std::ios::binary);
    const std::string embedded{std::istreambuf_iterator<char>(in), {}};
    fs::remove_all(dir);
    if (!made_file || embedded.empty()) GTEST_SKIP() << "Ghostscript (gs) is missing";

    constexpr std::string_view EMBEDDED_PROFILE = R"(<profile flavour="PDFA_3_B"><rules>
  <rule object="EmbeddedFile"><id specification="ISO_19005_3" clause="6.8" testNumber="1"/>
    <test>isValidPDFA12</test><error><message>not PDF/A-1 or -2</message></error></rule>
</rules></profile>)";
    const rules::ProfileDescriptor only_embedded{"PDF/A-3b", "PDFA_3_B", EMBEDDED_PROFILE};
    const std::string outer = zandor_parser::testing::write_pdf({
        "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(a.pdf) 4 0 R] >> "
        ">> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
        "<< /Type /Filespec /F (a.pdf) /EF << /F 5 0 R >> >>",
        zandor_parser::testing::stream_object("/Type /EmbeddedFile", embedded),
    });
    std::optional<core::ValidatorReport> report;
    // A thread of its own: nested validators are kept per thread.
    std::thread([&] {
        zandor_validation::bridge::external::set_nested_sources(nullptr);
        auto made = PdfaValidator::make(rules::MODEL(), only_embedded);
        ASSERT_TRUE(made) << made.error();
        report = made->report(core::Document::detect(outer), true);
    }).join();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->status, core::ValidatorStatus::passed());
    EXPECT_TRUE(report->findings.empty());
}

// A validation stopped by a budget keeps what it found before the stop, with the
// stop as one finding of its own, first; so does one whose budget an embedded
// file used up. Either says that it did not run to the end.
TEST(PdfaStep, AValidationStoppedByABudgetKeepsItsFindings) {
    constexpr std::string_view STOPPED_PROFILE = R"(<profile flavour="PDFA_3_B"><rules>
  <rule object="CosDocument"><id specification="ISO_19005_3" clause="6.1.2" testNumber="1"/>
    <test>false</test><error><message>header broken</message></error></rule>
  <rule object="EmbeddedFile"><id specification="ISO_19005_3" clause="6.8" testNumber="1"/>
    <test>isValidPDFA12</test><error><message>not PDF/A-1 or -2</message></error></rule>
</rules></profile>)";
    const rules::ProfileDescriptor stopped{"PDF/A-3b", "PDFA_3_B", STOPPED_PROFILE};
    auto made = PdfaValidator::make(rules::MODEL(), stopped);
    ASSERT_TRUE(made) << made.error();
    // One page showing more characters with one operator than it may carry.
    const std::string hostile = zandor_parser::testing::write_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 4 0 R /Resources << "
        "/Font << /F1 5 0 R >> >> >>",
        zandor_parser::testing::stream_object(
            "", "BT /F1 12 Tf (" + std::string(200'000, 'A') + ") Tj ET"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    });
    const std::string carrier = zandor_parser::testing::write_pdf({
        "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(a.pdf) 4 0 R] >> "
        ">> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
        "<< /Type /Filespec /F (a.pdf) /EF << /F 5 0 R >> >>",
        zandor_parser::testing::stream_object("/Type /EmbeddedFile", hostile),
    });
    const core::Finding budget{
        fmt::format("Budget: ein Operator trägt mehr als {} Operanden, Array-Elemente oder "
                    "gezeigte Zeichen; der Inhalt ab diesem Operator ist nicht geprüft",
                    zandor_validation::bridge::OPERATOR_TOKENS_BUDGET),
        std::nullopt, std::nullopt, core::Severity::Error};
    const core::Finding header{"header broken", "ISO_19005_3 6.1.2-t1", "root",
                               core::Severity::Error};
    struct Case {
        const char* name;
        const std::string& pdf;
        std::vector<std::string> rules;  // of the findings after the budget's
    } cases[] = {
        {"its own page", hostile, {"ISO_19005_3 6.1.2-t1"}},
        {"an embedded file", carrier, {"ISO_19005_3 6.1.2-t1", "ISO_19005_3 6.8-t1"}},
    };
    for (const Case& c : cases) {
        const auto r = made->report(core::Document::detect(c.pdf), false);
        EXPECT_EQ(r.status, core::ValidatorStatus::errored({core::CauseKind::EngineFailed,
                                                            "the check did not run to the end: " +
                                                                std::string(budget.message)}))
            << c.name;
        ASSERT_EQ(r.findings.size(), 1 + c.rules.size()) << c.name;
        EXPECT_EQ(r.findings[0], budget) << c.name;
        EXPECT_EQ(r.findings[1], header) << c.name;
        for (std::size_t i = 0; i < c.rules.size(); ++i)
            EXPECT_EQ(r.findings[1 + i].rule_id, c.rules[i]) << c.name;
    }
}

// A PDF/A-3b invoice typeset by Typst, with its factur-x.xml, through the
// step with the carried model and profile.
TEST(PdfaStep, ATypstInvoicePassesItsDeclaredPdfA3b) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / fmt::format("tovik-pdfa-step-{}", ::getpid());
    const std::string command =
        fmt::format("'{}' '{}' --set invoice --out '{}' --node-modules '{}' > /dev/null 2>&1",
                    PDFA_FIXTURE_PYTHON, PDFA_FIXTURE_SCRIPT, dir.string(), TOVIK_NODE_MODULES_DIR);
    const bool made_file = std::system(command.c_str()) == 0;
    std::ifstream in(dir / "typst-3b-invoice.pdf", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    fs::remove_all(dir);
    if (!made_file || bytes.empty()) GTEST_SKIP() << "node or the Typst package is missing";

    auto made = PdfaValidator::make();
    ASSERT_TRUE(made) << made.error();
    const auto r = made->report(core::Document::detect(bytes), true);
    EXPECT_EQ(r.label, "PDF/A-3b");
    EXPECT_EQ(r.ruleset, "PDFA_3_B");
    EXPECT_EQ(r.status, core::ValidatorStatus::passed());
    EXPECT_TRUE(r.findings.empty());
    const auto& counted = rules::counts::FLAVOURS[6];
    ASSERT_EQ(counted.flavour, "PDFA_3_B");
    EXPECT_EQ(r.rules.size(), counted.rules);
    EXPECT_GT(std::ranges::count(r.rules, core::RuleResult::Pass, &core::Rule::result), 0);
    EXPECT_EQ(std::ranges::count(r.rules, core::RuleResult::Fail, &core::Rule::result), 0);
}

}  // namespace
