#include <gtest/gtest.h>

#include <zandor_parser/document.hpp>
#include <zandor_parser/testing/pdf_writer.hpp>
#include <zandor_validation/bridge/state.hpp>
#include <zandor_validation/validate.hpp>

namespace {

using namespace zandor_validation;

// A small well-formed PDF with a correct cross-reference table.
std::vector<std::uint8_t> minimal_pdf() {
    zandor_parser::testing::PdfLayout layout;
    layout.header = "%PDF-1.4";
    const std::string pdf = zandor_parser::testing::write_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"},
        layout);
    return {pdf.begin(), pdf.end()};
}

const zandor_model::TypeRegistry& registry() {
    static const zandor_model::TypeRegistry r = [] {
        const std::string_view texts[] = {"type Object { } type CosDocument extends Object { }"};
        return *zandor_model::TypeRegistry::from_sources(texts);
    }();
    return r;
}

zandor_profile::Profile profile(std::string flavour) {
    zandor_profile::Profile p;
    p.flavour = std::move(flavour);
    zandor_profile::Rule rule;
    rule.object = "Object";
    rule.test = "false";
    rule.id = {"ISO_19005_2", "6.1.2", 1};
    rule.error.message = "always";
    p.rules.push_back(rule);
    return p;
}

TEST(Validate, FlavourPart) {
    const std::pair<std::string_view, int> cases[] = {
        {"PDFA_1_B", 1}, {"PDFA_4", 4}, {"PDFA_3_U", 3}, {"PDFUA_1", 0},
        {"PDFA_", 0},    {"", 0},       {"PDFA_X", 0},
    };
    for (const auto& [key, part] : cases) EXPECT_EQ(flavour_part(key), part) << key;
}

TEST(Validate, NotAPdfGivesTheReadersMessageAndKeepsThePart) {
    const std::string text = "this is no PDF";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bridge::FLAVOUR_PART = 7;
    auto r = validate_bytes_with(bytes, profile("PDFA_2_B"), registry(), Detail::Failures);
    ASSERT_FALSE(r);
    auto reader = zandor_parser::document::PdfDocument::from_bytes(bytes);
    ASSERT_FALSE(reader);
    EXPECT_EQ(r.error().display(), reader.error().message());
    EXPECT_FALSE(r.error().display().empty());
    EXPECT_EQ(bridge::FLAVOUR_PART, 7);
}

TEST(Validate, RunsTheProfileOverTheDocumentRoot) {
    const auto bytes = minimal_pdf();
    auto first = validate_bytes_with(bytes, profile("PDFA_2_B"), registry(), Detail::Outcomes);
    ASSERT_TRUE(first) << first.error().display();
    EXPECT_EQ(bridge::FLAVOUR_PART, 2);
    EXPECT_EQ(first->flavour, "PDFA_2_B");
    ASSERT_EQ(first->failed_checks.size(), 1u);
    EXPECT_EQ(first->failed_checks[0].object_type, "CosDocument");
    EXPECT_EQ(first->failed_checks[0].context, "root");
    EXPECT_EQ(first->outcomes.size(), 1u);
    auto second = validate_bytes_with(bytes, profile("PDFA_2_B"), registry(), Detail::Outcomes);
    ASSERT_TRUE(second);
    EXPECT_EQ(*first, *second);

    auto ua = validate_bytes_with(bytes, profile("PDFUA_2"), registry(), Detail::Failures);
    ASSERT_TRUE(ua);
    EXPECT_EQ(bridge::FLAVOUR_PART, 0);
    EXPECT_TRUE(ua->outcomes.empty());
}

TEST(Validate, ErrorDisplaysTheCarriedError) {
    const ValidationError model{zandor_model::ModelError::parse("Typ 'A' doppelt definiert")};
    EXPECT_EQ(model.display(), "Modell-Parse-Fehler: Typ 'A' doppelt definiert");
    const ValidationError prof{zandor_profile::ProfileError{
        zandor_profile::ProfileError::Kind::Invalid, "Regel ohne <id>", {}}};
    EXPECT_EQ(prof.display(), "ungültiges Profil: Regel ohne <id>");
}

}  // namespace
