// A scripted sequence of header, party and payment actions on published
// sample invoices leaves them valid against their XML schema. Xerces-C's
// SAX2Count sample judges the results from outside.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace commands_test;

std::optional<fs::path> find_sax2count() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const fs::path candidate = fs::path(rest.substr(0, colon)) / "SAX2Count";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

// The text with a schema location on its document element that points at the
// local schema copy. Only the two document kinds used here are known.
std::string with_local_schema(std::string text, bool ubl) {
    const fs::path schemas = fs::path(TOVIK_ARTEFACTS_DIR) / "schemas";
    const std::string location =
        ubl ? "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2 " +
                  (schemas / "ubl-2.1-invoice/maindoc/UBL-Invoice-2.1.xsd").string()
            : "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100 " +
                  (schemas / "cii-d16b/data/standard/CrossIndustryInvoice_100pD16B.xsd").string();
    const std::string element = ubl ? "<Invoice" : "<rsm:CrossIndustryInvoice";
    const auto at = text.find(element);
    if (at == std::string::npos) return text;
    const auto tag_end = text.find('>', at);
    const auto existing = text.find("schemaLocation=\"", at);
    if (existing != std::string::npos && existing < tag_end) {
        const auto start = existing + 16;
        text.replace(start, text.find('"', start) - start, location);
        return text;
    }
    text.insert(at + element.size(),
                " xmlns:tovikxsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                "tovikxsi:schemaLocation=\"" +
                    location + "\"");
    return text;
}

// The error lines SAX2Count prints for the file; empty when it is valid.
std::string schema_errors(const fs::path& tool, const std::string& text, bool ubl,
                          const std::string& name) {
    // Unique per process and call: several build trees run these tests at the
    // same time on one machine, and a file another run rewrites or removes
    // while SAX2Count reads it gives a false finding.
    static std::size_t calls = 0;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path file = fs::temp_directory_path() /
                          ("tovik-header-conformance-" + std::to_string(::getpid()) + "-" +
                           (test != nullptr ? std::string(test->name()) : std::string("none")) +
                           "-" + name + "-" + std::to_string(++calls) + ".xml");
    {
        std::ofstream out(file, std::ios::binary);
        out << with_local_schema(text, ubl);
    }
    const std::string command = tool.string() + " -v=always -f '" + file.string() + "' 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        ::pclose(pipe);
    }
    fs::remove(file);
    std::string errors;
    // A run that judged the file names it with its counts; anything else
    // (the tool did not start, the file vanished) is a finding too.
    if (output.find(file.string() + ": ") == std::string::npos &&
        output.find("Error at file") == std::string::npos)
        return "SAX2Count gave no verdict: " + output + "\n";
    std::size_t at = 0;
    while ((at = output.find("Error at file", at)) != std::string::npos) {
        const auto end = output.find("\n", output.find("Message:", at));
        errors += output.substr(at, end - at) + "\n";
        at = end;
    }
    return errors;
}

// A DKK invoice that states its VAT total in EUR as well.
constexpr std::string_view UBL_ACCOUNTING_SAMPLE =
    "cen-en16931/ubl/examples/ubl-tc434-example5.xml";

struct Step {
    std::string_view tool, arguments;
};

// Actions that every syntax can carry out on the samples.
constexpr Step SCRIPT[] = {
    {"set_invoice_number", R"({"number": "R-2025-001"})"},
    {"set_issue_date", R"({"issue_date": "2025-03-01"})"},
    {"set_due_date", R"({"due_date": "20250331"})"},
    {"set_buyer_reference", R"({"buyer_reference": "04011000-12345-03"})"},
    {"set_payment_terms",
     R"({"payment_terms": "Zahlbar in 30 Tagen.\n#SKONTO#TAGE=14#PROZENT=2.00#"})"},
    {"set_purchase_order_reference", R"({"purchase_order_reference": "PO-7"})"},
    {"set_contract_reference", R"({"contract_reference": "C-1"})"},
    {"set_accounting_reference", R"({"buyer_accounting_reference": "4711"})"},
    {"add_note", R"({"note": "Vielen Dank für Ihren Auftrag."})"},
    {"set_specification", R"({"ruleset": "en16931"})"},
    {"set_seller_name", R"({"name": "Muster GmbH", "trading_name": "Muster"})"},
    {"set_seller_address",
     R"({"line1": "Hauptstr. 1", "city": "Berlin", "post_code": "10115", "country": "DE"})"},
    {"set_seller_contact",
     R"({"contact_point": "Frau A", "telephone": "+49 30 1234", "email": "a@muster.de"})"},
    {"set_seller_electronic_address",
     R"({"electronic_address": "a@muster.de", "electronic_address_scheme": "EM"})"},
    {"set_seller_vat_id", R"({"vat_identifier": "DE123456789"})"},
    {"set_buyer_name", R"({"name": "Kunde AG"})"},
    {"set_buyer_address",
     R"({"line1": "Gasse 2", "city": "Wien", "post_code": "1010", "country": "AT"})"},
    {"set_buyer_contact", R"({"contact_point": "Herr B", "email": "b@kunde.at"})"},
    {"set_buyer_electronic_address",
     R"({"electronic_address": "b@kunde.at", "electronic_address_scheme": "EM"})"},
    {"set_buyer_vat_id", R"({"vat_identifier": "ATU12345678"})"},
    {"set_payee", R"({"name": "Factor AG"})"},
    {"set_tax_representative",
     R"({"name": "Rep Ltd", "vat_identifier": "DE111111111", "address": {"country": "DE"}})"},
    {"set_remittance_information", R"({"remittance_information": "R-2025-001"})"},
    {"add_supporting_document",
     R"({"reference": "Lieferschein 17", "description": "delivery note"})"},
    {"set_seller_contact", R"({"email": ""})"},
    {"remove_payee", "{}"},
};

TEST(HeaderConformance, ScriptedSequenceKeepsTheSamplesSchemaValid) {
    const auto tool = find_sax2count();
    if (!tool) GTEST_SKIP() << "SAX2Count (libxerces-c-samples) is not installed";
    const std::pair<std::string_view, bool> samples[] = {
        {UBL_SAMPLE, true},
        {CII_SAMPLE, false},
        {"cen-en16931/ubl/examples/ubl-tc434-example2.xml", true},
        {"cen-en16931/cii/examples/CII_example2.xml", false},
    };
    std::size_t documents = 0, steps = 0;
    for (const auto& [relative, ubl] : samples) {
        const auto base = sample(relative);
        ASSERT_FALSE(base.empty()) << relative;
        const auto name = std::to_string(documents);
        // The sample itself is valid, so every finding is the script's.
        ASSERT_EQ(schema_errors(*tool, base, ubl, name), "") << relative;
        auto doc = base;
        for (const auto& step : SCRIPT) {
            auto result = run(doc, step.tool, step.arguments);
            ASSERT_TRUE(result) << relative << " " << step.tool << ": " << result.error().message();
            doc = std::move(result->text);
            ++steps;
        }
        EXPECT_EQ(schema_errors(*tool, doc, ubl, name), "") << relative;
        const auto invoice = read(doc);
        EXPECT_EQ(text_of(invoice.number), "R-2025-001") << relative;
        EXPECT_EQ(text_of(invoice.issue_date), ubl ? "2025-03-01" : "20250301") << relative;
        ++documents;
    }
    std::printf("header conformance: %zu documents, %zu actions, schema-valid\n", documents, steps);
}

TEST(HeaderConformance, CurrencyAndCreditNoteKeepTheDocumentSchemaValid) {
    const auto tool = find_sax2count();
    if (!tool) GTEST_SKIP() << "SAX2Count (libxerces-c-samples) is not installed";
    const std::pair<std::string, bool> documents[] = {{small("ubl"), true},
                                                      {small("cii"), false},
                                                      {sample(UBL_SAMPLE), true},
                                                      {sample(CII_SAMPLE), false},
                                                      {sample(UBL_ACCOUNTING_SAMPLE), true}};
    const Step steps[] = {
        {"set_currency", R"({"currency": "USD"})"},
        {"convert_currency", R"({"currency": "CHF", "rate": "0.5"})"},
        {"make_credit_note", R"({"number": "G-1", "date": "2025-03-01"})"},
    };
    std::size_t i = 0;
    for (const auto& [base, ubl] : documents) {
        for (const auto& step : steps) {
            auto result = run(base, step.tool, step.arguments);
            ASSERT_TRUE(result) << i << " " << step.tool << ": " << result.error().message();
            EXPECT_EQ(schema_errors(*tool, result->text, ubl, "c" + std::to_string(i)), "")
                << i << " " << step.tool;
        }
        ++i;
    }
    // A UBL invoice whose tax total holds nothing but the VAT total: the
    // emptied VAT total takes the tax total with it, and the document stays
    // valid.
    auto no_vat = small("ubl");
    const auto from = no_vat.find("<cac:TaxSubtotal>");
    const auto to =
        no_vat.find("</cac:TaxSubtotal>") + std::string_view("</cac:TaxSubtotal>").size();
    no_vat.erase(from, to - from);
    auto result = run(no_vat, "set_currency", R"({"currency": "USD"})");
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(schema_errors(*tool, result->text, true, "novat"), "");
}

}  // namespace
