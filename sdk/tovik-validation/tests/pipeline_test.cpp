#include <tovik_validation/pipeline.hpp>
#include <tovik_validation/prepare.hpp>

#include <einvoice_catalog/catalog.hpp>
#include <tovik_validation_xsd/xsd.hpp>

#include "hybrid_pdf.hpp"

#include <tovik_pdf_attach/oversized.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace core = tovik_validation_core;
using tovik_validation::SchemaValidator;

std::string sample(std::string_view relative) {
    const char* env = std::getenv("TOVIK_ARTEFACTS");
    const std::filesystem::path base = env ? env : TOVIK_ARTEFACTS_DIR;
    std::ifstream in(base / "samples" / relative, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Each step as "kind state[ cause][ 'label']", joined with " | ".
std::string describe(const core::Report& r) {
    static constexpr std::string_view KINDS[] = {"pdfa", "xsd", "schematron"};
    static constexpr std::string_view STATES[] = {"passed", "failed", "skipped", "blocked",
                                                  "errored"};
    std::string out;
    for (const auto& s : r.steps) {
        if (!out.empty()) out += " | ";
        out += KINDS[static_cast<int>(s.validator)];
        out += ' ';
        out += STATES[static_cast<int>(s.status.kind)];
        if (s.status.cause) out += " " + std::to_string(static_cast<int>(s.status.cause->kind));
        if (s.label) out += " '" + *s.label + "'";
    }
    return out;
}

TEST(Pipeline, StepsGatesAndVerdicts) {
    const std::string example1 = sample("cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    std::string xrechnung = example1;
    const std::string_view cen =
        "<cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID>";
    xrechnung.replace(xrechnung.find(cen), cen.size(),
                      "<cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:"
                      "kosit:xrechnung_3.0</cbc:CustomizationID>");
    struct Case {
        std::string name;
        std::string bytes;
        bool check_pdfa;
        std::string steps;
        std::optional<std::string_view> format;
    };
    // Causes: 0 not a PDF, 1 no invoice, 2 unknown format, 5 not readable,
    // 6 not built, 7 engine failed.
    const Case cases[] = {
        {"invoice, PDF/A asked", example1, true,
         "pdfa skipped 0 | xsd passed 'UBL 2.1 Invoice' | schematron passed 'CEN EN 16931 "
         "(UBL)'",
         "en16931-ubl"},
        {"invoice", example1, false,
         "xsd passed 'UBL 2.1 Invoice' | schematron passed 'CEN EN 16931 (UBL)'", "en16931-ubl"},
        {"xrechnung", xrechnung, false,
         "xsd passed 'UBL 2.1 Invoice' | schematron passed 'CEN EN 16931 (UBL)' | schematron "
         "failed 'XRechnung BR-DE (UBL)' | schematron failed 'Peppol BIS 3.0 (XRechnung "
         "selection)'",
         "xrechnung-ubl"},
        {"unknown root", "<Order/>", true, "pdfa skipped 0 | xsd blocked 2 | schematron blocked 2",
         std::nullopt},
        {"neither PDF nor XML", "hello", true,
         "pdfa skipped 0 | xsd blocked 1 | schematron blocked 1", std::nullopt},
        {"PDF without invoice", "%PDF-1.7\n%%EOF\n", true,
         "pdfa errored 5 'PDF/A-3b (keine Kennzeichnung im PDF)' | xsd blocked 1 | schematron "
         "blocked 1",
         std::nullopt},
        {"malformed", "<Invoice><a></Invoice>", true,
         "pdfa skipped 0 | xsd failed 'well-formedness' | schematron errored 5", std::nullopt},
        {"only a comment", "<!-- nothing -->", false,
         "xsd failed 'well-formedness' | schematron errored 5", std::nullopt},
    };
    SchemaValidator pipeline = SchemaValidator::make();
    for (const Case& c : cases) {
        const core::Report r = pipeline.validate_bytes_with(c.bytes, {.check_pdfa = c.check_pdfa});
        EXPECT_EQ(describe(r), c.steps) << c.name;
        EXPECT_EQ(r.format ? std::optional(r.format->id) : std::nullopt, c.format) << c.name;
        // Only the published invoice passes every step that applies.
        EXPECT_EQ(r.valid, c.name == "invoice" || c.name == "invoice, PDF/A asked") << c.name;
        EXPECT_FALSE(r.embedded_invoice) << c.name;
        if (core::detect_kind(c.bytes) != core::DocumentKind::Xml) continue;
        // An XML document's text, read where it is, is judged as its bytes.
        const core::Report shared =
            pipeline.validate_xml_with(c.bytes, {.check_pdfa = c.check_pdfa});
        EXPECT_EQ(describe(shared), c.steps) << c.name;
        EXPECT_EQ(shared.format, r.format) << c.name;
        EXPECT_EQ(shared.valid, r.valid) << c.name;
        EXPECT_EQ(shared.kind, core::DocumentKind::Xml) << c.name;
        ASSERT_EQ(shared.steps.size(), r.steps.size()) << c.name;
        for (std::size_t k = 0; k < r.steps.size(); ++k)
            EXPECT_EQ(shared.steps[k].findings, r.steps[k].findings) << c.name << " step " << k;
    }
}

TEST(Pipeline, APdfIsJudgedByTheInvoiceItCarries) {
    const std::string cii = sample("cen-en16931/cii/examples/CII_example4.xml");
    if (!tovik_validation::embedded_invoice(test_pdf::hybrid("factur-x.xml", cii))) {
        GTEST_SKIP() << "built without the embedded-invoice reader";
    }
    SchemaValidator pipeline = SchemaValidator::make();
    const core::Report r =
        pipeline.validate_bytes_with(test_pdf::hybrid("factur-x.xml", cii), {.check_pdfa = true});
    EXPECT_EQ(r.kind, core::DocumentKind::Pdf);
    EXPECT_TRUE(r.embedded_invoice);
    // Out of a PDF, an EN 16931 CII invoice is a Factur-X one.
    ASSERT_NE(r.format, nullptr);
    EXPECT_EQ(r.format->id, "facturx-en16931");
    // The test PDF is no PDF/A file: it fails the assumed PDF/A-3b.
    EXPECT_TRUE(describe(r).starts_with(
        "pdfa failed 'PDF/A-3b (keine Kennzeichnung im PDF)' | xsd passed 'UN/CEFACT CII D16B "
        "CrossIndustryInvoice' | schematron "))
        << describe(r);
    ASSERT_EQ(r.steps.size(), 3u);
    EXPECT_EQ(r.steps[2].label, "Factur-X EN16931");

    // An attachment that is no invoice leaves the PDF without one.
    const core::Report plain = pipeline.validate_bytes_with(
        test_pdf::hybrid("notes.txt", "just text"), {.check_pdfa = true});
    EXPECT_FALSE(plain.embedded_invoice);
    EXPECT_EQ(describe(plain),
              "pdfa failed 'PDF/A-3b (keine Kennzeichnung im PDF)' | xsd blocked 1 | schematron "
              "blocked 1");

    // An attached invoice too large to read is named as such, not taken for none.
    const core::Report large = pipeline.validate_bytes_with(
        tovik_pdf_attach::testing::oversized_hybrid(tovik_pdf_attach::testing::PAST_INVOICE_SIZE));
    EXPECT_FALSE(large.embedded_invoice);
    const core::Cause too_large{core::CauseKind::NotReadable,
                                "the attached invoice is larger than 64 MiB"};
    ASSERT_EQ(large.steps.size(), 2u);
    EXPECT_EQ(large.steps[0].status.cause, too_large);
    EXPECT_EQ(large.steps[1].status.cause, too_large);
}

TEST(Pipeline, CausesCarryTheirTexts) {
    SchemaValidator pipeline = SchemaValidator::make();
    const auto unknown = pipeline.validate_bytes_with("<Order/>");
    EXPECT_EQ(unknown.steps[0].status.cause,
              (core::Cause{core::CauseKind::UnknownFormat, "Order"}));
    EXPECT_EQ(unknown.kind, core::DocumentKind::Xml);

    const auto pdf = pipeline.validate_bytes_with("%PDF-1.7\n%%EOF\n", {.check_pdfa = true});
    EXPECT_EQ(pdf.kind, core::DocumentKind::Pdf);
    // Bytes that only start like a PDF: the reader's own message.
    ASSERT_TRUE(pdf.steps[0].status.cause.has_value());
    EXPECT_EQ(pdf.steps[0].status.cause->kind, core::CauseKind::NotReadable);
    EXPECT_FALSE(pdf.steps[0].status.cause->text.empty());

    const auto malformed = pipeline.validate_bytes_with("<Invoice><a></Invoice>");
    ASSERT_FALSE(malformed.steps[0].findings.empty());
    EXPECT_EQ(malformed.steps[1].status.cause->text, malformed.steps[0].findings[0].message);
    EXPECT_EQ(malformed.steps[0].findings[0].location, "line 1");

    const auto comment = pipeline.validate_bytes_with("<!-- nothing -->");
    EXPECT_EQ(comment.steps[1].status.cause,
              (core::Cause{core::CauseKind::NotReadable, "Start tag expected, '<' not found"}));
}

TEST(Pipeline, TheAfterChangeCheckHasNoPdfaStep) {
    SchemaValidator pipeline = SchemaValidator::without_pdfa();
    const std::string example1 = sample("cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    const core::Report r = pipeline.validate_bytes(example1);
    ASSERT_EQ(r.steps.size(), 2u);
    EXPECT_EQ(r.steps[0].validator, core::ValidatorKind::Xsd);
    EXPECT_EQ(r.steps[1].validator, core::ValidatorKind::Schematron);
    EXPECT_TRUE(r.steps[1].rules.empty());
    // With a PDF/A part, validate_bytes asks for the PDF/A step.
    SchemaValidator full = SchemaValidator::make();
    EXPECT_EQ(full.validate_bytes(example1).steps[0].validator, core::ValidatorKind::Pdfa);
}

TEST(Pipeline, PipelinesShareTheirSchematronPart) {
    const auto shared = SchemaValidator::all_formats();
    SchemaValidator one = SchemaValidator::with_shared(shared);
    SchemaValidator two = SchemaValidator::with_shared(shared);
    const std::string example1 = sample("cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    const auto a = one.validate_bytes_with(example1, {.with_rules = true});
    const auto b = two.validate_bytes_with(example1, {.with_rules = true});
    EXPECT_EQ(shared->compiled(), 1u);
    ASSERT_EQ(a.steps.size(), b.steps.size());
    EXPECT_EQ(a.steps[1].rules, b.steps[1].rules);
    EXPECT_FALSE(a.steps[1].rules.empty());
}

}  // namespace

namespace {

TEST(Preparation, CompilesAheadWhatTheFirstValidationNeeds) {
    // The only test of the process-wide preparation: the UBL invoice's
    // schema set is compiled once per process, ahead unless a validation of
    // an earlier test needed it, and no other format's schema set is.
    // The last handle going stops the preparation after the set in hand; the
    // next start takes up the rest without compiling anything twice.
    const std::size_t before = tovik_validation_xsd::compiled_sets();
    { const auto dropped = tovik_validation::prepare::Preparation::start(); }
    auto preparing = tovik_validation::prepare::Preparation::start();
    // A second start joins the preparation under way.
    auto joined = tovik_validation::prepare::Preparation::start();
    joined.wait();
    const std::size_t compiled = tovik_validation_xsd::compiled_sets();
    EXPECT_LE(compiled - before, 1u);
    // The UBL invoice's set is ready: validating with it compiles nothing.
    tovik_validation_xsd::XsdValidator each;
    (void)each.validate("<X/>", schemas_core::UBL_INVOICE);
    EXPECT_EQ(tovik_validation_xsd::compiled_sets(), compiled);
    SchemaValidator pipeline = SchemaValidator::without_pdfa();
    const std::string example1 = sample("cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    const core::Report r = pipeline.validate_bytes_with(example1, {.with_rules = true});
    EXPECT_EQ(describe(r), "xsd passed 'UBL 2.1 Invoice' | schematron passed 'CEN EN 16931 (UBL)'");
    EXPECT_FALSE(r.steps[1].rules.empty());
    // The set compiled ahead was taken, none compiled again, and the rule
    // set was ready.
    EXPECT_EQ(tovik_validation_xsd::compiled_sets(), compiled);
    EXPECT_EQ(pipeline.schematron().compiled(), 1u);
}

}  // namespace
