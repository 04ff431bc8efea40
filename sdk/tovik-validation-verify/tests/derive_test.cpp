// Examples of the formats without a published sample, derived from a
// published sample by editing actions with the validation front installed:
// every action must stand, and the result is the embedded example.

#include <tovik_validation_verify/verify.hpp>

#include <tovik_commands/meta.hpp>
#include <tovik_examples/examples.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace core = tovik_validation_core;
namespace meta = tovik_commands::meta;
using Json = nlohmann::ordered_json;

std::string sample(std::string_view relative) {
    const char* env = std::getenv("TOVIK_ARTEFACTS");
    const std::filesystem::path base = env ? env : TOVIK_ARTEFACTS_DIR;
    std::ifstream in(base / "samples" / relative, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Step {
    std::string_view tool;
    Json arguments;
};

struct Recipe {
    std::string_view file;  // the example's file name
    std::string_view from;  // the published sample, below samples/
    std::vector<Step> steps;
};

std::vector<Recipe> recipes() {
    return {
        {"XRECHNUNG_Einfach.ubl.xml",
         "cen-en16931/ubl/examples/ubl-tc434-example4.xml",
         {
             {"set_buyer_reference", {{"buyer_reference", "04011000-12345-34"}}},
             {"set_seller_contact",
              {{"contact_point", "Jens Jensen"},
               {"telephone", "+49 30 1234567"},
               {"email", "jens@example.com"}}},
             {"set_business_process",
              {{"business_process", "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0"}}},
             {"set_seller_electronic_address",
              {{"electronic_address", "seller@example.com"}, {"electronic_address_scheme", "EM"}}},
             {"set_buyer_electronic_address",
              {{"electronic_address", "buyer@example.com"}, {"electronic_address_scheme", "EM"}}},
             {"set_specification", {{"ruleset", "xrechnung"}}},
         }},
        {"XRECHNUNG_Einfach.cii.xml",
         "cen-en16931/cii/examples/CII_example3.xml",
         {
             {"set_buyer_reference", {{"buyer_reference", "04011000-12345-34"}}},
             {"set_seller_contact",
              {{"contact_point", "Jens Jensen"},
               {"telephone", "+49 30 1234567"},
               {"email", "jens@example.com"}}},
             {"set_business_process",
              {{"business_process", "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0"}}},
             {"set_seller_electronic_address",
              {{"electronic_address", "seller@example.com"}, {"electronic_address_scheme", "EM"}}},
             {"set_buyer_electronic_address",
              {{"electronic_address", "buyer@example.com"}, {"electronic_address_scheme", "EM"}}},
             {"set_specification", {{"ruleset", "xrechnung"}}},
         }},
        {"factur-x-1.xml",
         "cen-en16931/cii/examples/CII_example6.xml",
         {
             {"set_field",
              {{"key", "/BG-2/BT-24"},
               {"text", "urn:cen.eu:en16931:2017#compliant#urn:factur-x.eu:1p0:basic"}}},
         }},
        {"france-ctc-cii.xml",
         "cen-en16931/cii/examples/CII_example9.xml",
         {
             {"add_note",
              {{"subject_code", "PMT"},
               {"note", "Indemnité forfaitaire pour frais de recouvrement : 40 EUR."}}},
             {"add_note",
              {{"subject_code", "PMD"},
               {"note", "Pénalités de retard : trois fois le taux d'intérêt légal."}}},
             {"add_note",
              {{"subject_code", "AAB"}, {"note", "Pas d'escompte pour paiement anticipé."}}},
             {"set_seller_registration", {{"legal_registration_identifier", "123456782"}}},
             {"set_field", {{"key", "/BG-4/BT-30-1"}, {"text", "0002"}}},
             {"set_seller_electronic_address",
              {{"electronic_address", "seller@example.com"}, {"electronic_address_scheme", "EM"}}},
             {"set_buyer_electronic_address",
              {{"electronic_address", "buyer@example.com"}, {"electronic_address_scheme", "EM"}}},
             {"set_vat_rate", {{"rate", "20"}}},
             {"set_business_process", {{"business_process", "S1"}}},
         }},
    };
}

std::string derive(const Recipe& r) {
    std::string text = sample(r.from);
    for (const Step& s : r.steps) {
        auto action = meta::Meta::from_tool(s.tool, s.arguments);
        if (!action) {
            ADD_FAILURE() << r.file << ": " << s.tool << ": " << action.error().message();
            return text;
        }
        auto applied = meta::apply(text, *action);
        if (!applied) {
            ADD_FAILURE() << r.file << ": " << s.tool << " refused:\n" << applied.error().message();
            return text;
        }
        text = std::move(applied->text);
    }
    return text;
}

TEST(DerivedExamples, ActionsOnPublishedSamplesGiveTheEmbeddedExamples) {
    tovik_validation_verify::install();
    for (const Recipe& r : recipes()) {
        const auto example =
            std::ranges::find(tovik_examples::examples(), r.file, &tovik_examples::Example::file);
        ASSERT_NE(example, tovik_examples::examples().end()) << r.file;
        const std::string text = derive(r);
        EXPECT_EQ(text, example->xml) << r.file;
        auto pipeline = tovik_validation::SchemaValidator::without_pdfa();
        const auto report = pipeline.validate_bytes(text);
        ASSERT_NE(report.format, nullptr) << r.file;
        EXPECT_EQ(report.format->id, example->format) << r.file;
    }
}

}  // namespace
