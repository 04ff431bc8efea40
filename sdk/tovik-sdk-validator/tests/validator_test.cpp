#include <tovik_sdk_validator/validator.hpp>

#include <gtest/gtest.h>

#include <algorithm>

#include "../../tovik-validation/tests/hybrid_pdf.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using tovik_sdk_validator::Document;
using tovik_sdk_validator::Options;
using tovik_sdk_validator::Validator;
using tovik_sdk_validator::report::Lang;
using tovik_sdk_validator::report::to_json;

std::string sample(std::string_view relative) {
    const char* env = std::getenv("TOVIK_ARTEFACTS");
    const std::filesystem::path base = env ? env : TOVIK_ARTEFACTS_DIR;
    std::ifstream in(base / "samples" / relative, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The report as JSON with every step's duration set to 0.
std::string json(tovik_sdk_validator::report::Report r) {
    for (auto& s : r.steps) s.duration_ms = 0;
    return to_json(r);
}

TEST(Facade, PublishedInvoiceInBothLanguages) {
    Validator v = Validator::make();
    const Document doc = Document::make(sample("cen-en16931/ubl/examples/ubl-tc434-example1.xml"));
    EXPECT_EQ(
        json(v.validate(doc, Options{Lang::English, true, false})),
        R"j({"document":"xml","embeddedInvoice":false,"profile":"en16931-ubl","outcome":"ok",)j"
        R"j("notChecked":[],)j"
        R"j("lang":"en","counts":{"errors":0,"warnings":0,"infos":0},"issues":[],"steps":[)j"
        R"j({"validator":"pdfa","status":{"state":"skipped","cause":"notAPdf","reason":"not a PDF"},"durationMs":0,"issues":[]},)j"
        R"j({"validator":"xsd","label":"UBL 2.1 Invoice","status":{"state":"passed"},"durationMs":0,"issues":[]},)j"
        R"j({"validator":"schematron","label":"CEN EN 16931 (UBL)","ruleset":"en16931-ubl","status":{"state":"passed"},"durationMs":0,"issues":[]}]})j");
    EXPECT_EQ(
        json(v.validate(doc, Options{Lang::German, false, false})),
        R"j({"document":"xml","embeddedInvoice":false,"profile":"en16931-ubl","outcome":"ok",)j"
        R"j("notChecked":[],)j"
        R"j("lang":"de","counts":{"errors":0,"warnings":0,"infos":0},"issues":[],"steps":[)j"
        R"j({"validator":"xsd","label":"UBL 2.1 Invoice","status":{"state":"passed"},"durationMs":0,"issues":[]},)j"
        R"j({"validator":"schematron","label":"CEN EN 16931 (UBL)","ruleset":"en16931-ubl","status":{"state":"passed"},"durationMs":0,"issues":[]}]})j");
}

TEST(Facade, UnknownRootInEnglish) {
    Validator v = Validator::make();
    EXPECT_EQ(
        json(v.validate(Document::make("<Order/>"), Options{Lang::English, true, false})),
        R"j({"document":"xml","embeddedInvoice":false,"outcome":"unknown","notChecked":[)j"
        R"j({"validator":"xsd","label":"Schema","cause":"unknownFormat","reason":"not a known invoice format (root element Order)"},)j"
        R"j({"validator":"schematron","label":"EN 16931","cause":"unknownFormat","reason":"not a known invoice format (root element Order)"}],)j"
        R"j("lang":"en","counts":{"errors":0,"warnings":0,"infos":0},"issues":[],"steps":[)j"
        R"j({"validator":"pdfa","status":{"state":"skipped","cause":"notAPdf","reason":"not a PDF"},"durationMs":0,"issues":[]},)j"
        R"j({"validator":"xsd","status":{"state":"blocked","cause":"unknownFormat","reason":"not a known invoice format (root element Order)"},"durationMs":0,"issues":[]},)j"
        R"j({"validator":"schematron","status":{"state":"blocked","cause":"unknownFormat","reason":"not a known invoice format (root element Order)"},"durationMs":0,"issues":[]}]})j");
}

TEST(Facade, NothingCheckedIsNeverOk) {
    Validator v = Validator::make();
    using tovik_sdk_validator::report::Outcome;
    struct Case {
        std::string bytes;
        std::string_view document;
        std::size_t not_checked;
        Outcome outcome;
    };
    // A PDF: no invoice in it, and the PDF/A step cannot read it.
    const Case cases[] = {{"<Order/>", "xml", 2, Outcome::Unknown},
                          {"plain text", "unknown", 2, Outcome::Unknown},
                          {"%PDF-1.7\n%%EOF\n", "pdf", 2, Outcome::Invalid}};
    for (const Case& c : cases) {
        const auto r = v.validate(Document::make(c.bytes), Options{Lang::English, true, false});
        EXPECT_EQ(r.outcome, c.outcome) << c.bytes;
        EXPECT_EQ(r.not_checked.size(), c.not_checked) << c.bytes;
        EXPECT_FALSE(r.profile.has_value());
        EXPECT_FALSE(r.embedded_invoice);
        EXPECT_NE(json(r).find(std::string(R"("document":")") + std::string(c.document) + "\""),
                  std::string::npos);
    }
    const auto pdf =
        v.validate(Document::make("%PDF-1.7\n%%EOF\n"), Options{Lang::English, true, false});
    ASSERT_EQ(pdf.not_checked.size(), 2u);
    EXPECT_EQ(pdf.not_checked[0].label, "Schema");
    EXPECT_EQ(pdf.not_checked[0].reason, "no invoice in the document");
    EXPECT_EQ(pdf.not_checked[1].label, "EN 16931");
}

TEST(Facade, AHybridPdfReportsTheInvoiceItCarries) {
    Validator v = Validator::make();
    const Document doc = Document::make(
        test_pdf::hybrid("factur-x.xml", sample("cen-en16931/cii/examples/CII_example4.xml")));
    EXPECT_EQ(doc.kind, tovik_validation_core::DocumentKind::Pdf);
    if (!doc.invoice) GTEST_SKIP() << "built without the embedded-invoice reader";
    const auto r = v.validate(doc, Options{Lang::English, true, false});
    EXPECT_TRUE(r.embedded_invoice);
    EXPECT_EQ(r.profile, "facturx-en16931");
    EXPECT_TRUE(json(r).starts_with(
        R"j({"document":"pdf","embeddedInvoice":true,"profile":"facturx-en16931",)j"));
}

TEST(Facade, AnEditedInvoiceIsJudgedByItsCurrentText) {
    Validator v = Validator::make();
    std::string text = sample("cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    const Document original = Document::make(text);
    // BR-02: the invoice number goes.
    const std::size_t at = text.find("<cbc:ID>");
    text.erase(at, text.find("</cbc:ID>", at) + 9 - at);
    const Document edited = Document::with_invoice(original.bytes, text);
    EXPECT_EQ(edited.kind, tovik_validation_core::DocumentKind::Xml);
    const auto r = v.validate(edited, Options{Lang::English, false, true});
    EXPECT_EQ(r.outcome, tovik_sdk_validator::report::Outcome::Invalid);
    ASSERT_GE(r.counts.errors, 2u);
    // The schema misses the element first; the business rule names the term.
    EXPECT_EQ(r.issues[0].validator, tovik_validation_core::ValidatorKind::Xsd);
    const auto br02 = std::find_if(r.issues.begin(), r.issues.end(),
                                   [](const auto& i) { return i.rule == "BR-02"; });
    ASSERT_NE(br02, r.issues.end());
    // BR-02 has a text of ours, written for the rule.
    EXPECT_TRUE(br02->source.ours);
    EXPECT_TRUE(br02->source.written);
    EXPECT_EQ(br02->normative, "An Invoice shall have an Invoice number (BT-1).");
    EXPECT_FALSE(r.steps.back().rules.empty());
}

}  // namespace

namespace {

TEST(Facade, AnXmlTextReadWhereItIsGivesTheReportOfItsDocument) {
    Validator v = Validator::make();
    std::string text = sample("cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    // BR-02: the invoice number goes.
    const std::size_t at = text.find("<cbc:ID>");
    text.erase(at, text.find("</cbc:ID>", at) + 9 - at);
    for (const Options options :
         {Options{Lang::English, true, false}, Options{Lang::German, false, true}})
        EXPECT_EQ(json(v.validate_xml(text, options)),
                  json(v.validate(Document::make(text), options)));
}

}  // namespace
