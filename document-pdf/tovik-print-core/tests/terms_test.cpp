#include <tovik_print_core/terms.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>
#include <tovik_format_en16931/form.hpp>
#include <tovik_formats.hpp>

#include "long_invoice.hpp"

namespace {

using tovik_print_core::terms::binary_value;
using tovik_print_core::terms::collect;
using tovik_print_core::terms::Term;

const Term* find(const std::vector<Term>& terms, std::string_view key) {
    for (const auto& term : terms)
        if (term.key == key) return &term;
    return nullptr;
}

TEST(Terms, BinarySizeEstimate) {
    struct Case {
        std::size_t length;
        const char* text;
    };
    const Case cases[] = {{0, "embedded file, 0 Bytes"},
                          {1367, "embedded file, 1023 Bytes"},
                          {1368, "embedded file, 1 KB"},
                          {1398103, "embedded file, 1023 KB"},
                          {1398104, "embedded file, 1 MB"}};
    for (const auto& c : cases) EXPECT_EQ(binary_value(c.length), c.text) << c.length;
}

TEST(Terms, ValuesKeysLabelsAndGroupsOfAnInvoice) {
    const std::string xml = R"(<?xml version="1.0"?>
<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"
 xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"
 xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">
  <cbc:ID>  R-1  </cbc:ID>
  <cbc:IssueDate>2025-03-07</cbc:IssueDate>
  <cbc:Note>   </cbc:Note>
  <cac:AdditionalDocumentReference>
    <cbc:ID>A1</cbc:ID>
    <cac:Attachment><cbc:EmbeddedDocumentBinaryObject mimeCode="text/plain" filename="a.txt">QUJDRA==</cbc:EmbeddedDocumentBinaryObject></cac:Attachment>
  </cac:AdditionalDocumentReference>
  <cac:AccountingSupplierParty><cac:Party>
    <cac:PostalAddress><cbc:StreetName>Haupt
      str.   1</cbc:StreetName><cac:Country><cbc:IdentificationCode>DE</cbc:IdentificationCode></cac:Country></cac:PostalAddress>
    <cac:PartyTaxScheme><cbc:CompanyID>DE 123  456</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>
    <cac:PartyLegalEntity><cbc:RegistrationName>Seller</cbc:RegistrationName></cac:PartyLegalEntity>
  </cac:Party></cac:AccountingSupplierParty>
  <cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:LineExtensionAmount currencyID="EUR">1</cbc:LineExtensionAmount>
    <cac:Item><cbc:Name>One</cbc:Name></cac:Item></cac:InvoiceLine>
  <cac:InvoiceLine><cbc:ID>2</cbc:ID><cbc:LineExtensionAmount currencyID="EUR">2</cbc:LineExtensionAmount>
    <cac:Item><cbc:Name>Two</cbc:Name>
      <cac:CommodityClassification><cbc:ItemClassificationCode listID="STI">a</cbc:ItemClassificationCode></cac:CommodityClassification>
      <cac:CommodityClassification><cbc:ItemClassificationCode listID="STI">b</cbc:ItemClassificationCode></cac:CommodityClassification>
      <cac:CommodityClassification><cbc:ItemClassificationCode listID="STI">c</cbc:ItemClassificationCode></cac:CommodityClassification>
    </cac:Item></cac:InvoiceLine>
</Invoice>)";
    auto read = tovik_formats::read(xml);
    ASSERT_TRUE(read);
    const auto terms = collect(read->invoice, read->binding);

    const auto* number = find(terms, "/BT-1#0");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(*number, (Term{"BT-1", "/BT-1#0", "Invoice number", "R-1", "Invoice"}));
    ASSERT_NE(find(terms, "/BT-2#0"), nullptr);
    EXPECT_EQ(find(terms, "/BT-2#0")->value, "07.03.2025");
    for (const auto& term : terms) EXPECT_NE(term.id, "BT-22");  // a note of blanks makes no term

    const auto* vat = find(terms, "/BG-4/BT-31#0");
    ASSERT_NE(vat, nullptr);
    EXPECT_EQ(vat->value, "DE 123 456");
    EXPECT_EQ(vat->group, "Seller");
    const auto* street = find(terms, "/BG-4/BG-5/BT-35#0");
    ASSERT_NE(street, nullptr);
    EXPECT_EQ(street->value, "Haupt str. 1");
    EXPECT_EQ(street->group, "Seller · Seller postal address");

    const auto* second = find(terms, "/BG-25[1]/BG-31/BT-153#0");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->group, "Invoice line 2 · Item information");
    for (const char* key :
         {"/BG-25[1]/BG-31/BT-158#0", "/BG-25[1]/BG-31/BT-158#1", "/BG-25[1]/BG-31/BT-158#2"})
        EXPECT_NE(find(terms, key), nullptr) << key;

    bool binary_seen = false;
    for (const auto& term : terms)
        if (term.id == "BT-125") {
            binary_seen = true;
            EXPECT_EQ(term.value, "embedded file, 6 Bytes");
        }
    EXPECT_TRUE(binary_seen);
}

// Amounts are written as the print writes them: German digits, every decimal
// given, the document's currency, the VAT accounting currency for the VAT
// total in it; a text that is no number stays as it is.
TEST(Terms, AmountsCarryTheirCurrency) {
    const std::string xml = R"(<?xml version="1.0"?>
<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"
 xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"
 xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">
  <cbc:ID>R-1</cbc:ID>
  <cbc:DocumentCurrencyCode>DKK</cbc:DocumentCurrencyCode>
  <cbc:TaxCurrencyCode>EUR</cbc:TaxCurrencyCode>
  <cac:AllowanceCharge><cbc:ChargeIndicator>false</cbc:ChargeIndicator>
    <cbc:Amount currencyID="DKK">1500</cbc:Amount><cbc:BaseAmount currencyID="DKK">x1</cbc:BaseAmount></cac:AllowanceCharge>
  <cac:TaxTotal><cbc:TaxAmount currencyID="DKK">4687.50</cbc:TaxAmount></cac:TaxTotal>
  <cac:TaxTotal><cbc:TaxAmount currencyID="EUR">628.62</cbc:TaxAmount></cac:TaxTotal>
  <cac:LegalMonetaryTotal><cbc:PayableAmount currencyID="DKK">1</cbc:PayableAmount></cac:LegalMonetaryTotal>
  <cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:LineExtensionAmount currencyID="DKK">1</cbc:LineExtensionAmount>
    <cac:Item><cbc:Name>One</cbc:Name></cac:Item>
    <cac:Price><cbc:PriceAmount currencyID="DKK">1234.5678</cbc:PriceAmount></cac:Price></cac:InvoiceLine>
</Invoice>)";
    auto read = tovik_formats::read(xml);
    ASSERT_TRUE(read);
    const auto terms = collect(read->invoice, read->binding);
    struct Case {
        const char* id;
        const char* value;
    };
    const Case cases[] = {
        {"BT-110", "4.687,50\u00a0DKK"},   {"BT-111", "628,62\u00a0€"},
        {"BT-92", "1.500,00\u00a0DKK"},    {"BT-93", "x1"},
        {"BT-146", "1.234,5678\u00a0DKK"},
    };
    for (const auto& c : cases) {
        const auto found = std::find_if(terms.begin(), terms.end(),
                                        [&](const Term& term) { return term.id == c.id; });
        ASSERT_NE(found, terms.end()) << c.id;
        EXPECT_EQ(found->value, c.value) << c.id;
    }
}

// Quantities and percentages are written in the print's German digits too,
// without the zeros a decimal text may end in; a text that is no number stays.
TEST(Terms, QuantitiesAndPercentagesInGermanDigits) {
    const std::string xml = R"(<?xml version="1.0"?>
<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"
 xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"
 xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">
  <cbc:ID>R-1</cbc:ID>
  <cac:AllowanceCharge><cbc:ChargeIndicator>false</cbc:ChargeIndicator>
    <cbc:MultiplierFactorNumeric>2.50</cbc:MultiplierFactorNumeric>
    <cbc:Amount currencyID="EUR">1</cbc:Amount>
    <cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>19.00</cbc:Percent></cac:TaxCategory></cac:AllowanceCharge>
  <cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:InvoicedQuantity unitCode="H87">3.5</cbc:InvoicedQuantity>
    <cbc:LineExtensionAmount currencyID="EUR">1</cbc:LineExtensionAmount>
    <cac:AllowanceCharge><cbc:ChargeIndicator>false</cbc:ChargeIndicator>
      <cbc:MultiplierFactorNumeric>x5</cbc:MultiplierFactorNumeric>
      <cbc:Amount currencyID="EUR">1</cbc:Amount></cac:AllowanceCharge>
    <cac:Item><cbc:Name>One</cbc:Name></cac:Item>
    <cac:Price><cbc:PriceAmount currencyID="EUR">1</cbc:PriceAmount>
      <cbc:BaseQuantity unitCode="H87">1000.000</cbc:BaseQuantity></cac:Price></cac:InvoiceLine>
</Invoice>)";
    auto read = tovik_formats::read(xml);
    ASSERT_TRUE(read);
    const auto terms = collect(read->invoice, read->binding);
    struct Case {
        const char* id;
        const char* value;
    };
    const Case cases[] = {
        {"BT-94", "2,5"}, {"BT-96", "19"}, {"BT-129", "3,5"}, {"BT-138", "x5"}, {"BT-149", "1000"},
    };
    for (const auto& c : cases) {
        const auto found = std::find_if(terms.begin(), terms.end(),
                                        [&](const Term& term) { return term.id == c.id; });
        ASSERT_NE(found, terms.end()) << c.id;
        EXPECT_EQ(found->value, c.value) << c.id;
    }
}

// The terms are those the whole form of the invoice shows, in the form's
// order, with its keys, groups and values: every sample invoice, UBL and CII,
// and a long one.
TEST(Terms, AsTheFormShowsThem) {
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> documents;
    const fs::path samples = fs::path(TOVIK_ARTEFACTS_DIR) / "samples";
    for (const auto& entry : fs::recursive_directory_iterator(samples)) {
        if (entry.path().extension() != ".xml") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        documents.emplace_back(entry.path().string(), text.str());
    }
    documents.emplace_back("120 lines", tovik_print_core::testing::long_invoice(120, true));
    std::size_t compared = 0;
    for (const auto& [name, xml] : documents) {
        auto read = tovik_formats::read(xml);
        if (!read) continue;  // not an invoice of the two syntaxes
        const auto form =
            tovik_format_en16931::form::FormGroup::build(read->invoice, read->binding);
        std::vector<Term> shown;
        tovik_print_core::terms::walk(form, "", std::string(form.meta->name_en), shown);
        EXPECT_EQ(collect(read->invoice, read->binding), shown) << name;
        if (!shown.empty()) ++compared;
    }
    EXPECT_GE(compared, 30u);
}

// Terms up to a number of lines: those of the whole list, less the lines'
// from that line on; the invoice's own terms and those after its lines stay.
TEST(Terms, UpToALine) {
    const auto xml = tovik_print_core::testing::long_invoice(5, true);
    auto read = tovik_formats::read(xml);
    ASSERT_TRUE(read);
    const auto all = collect(read->invoice, read->binding);
    const auto line_of = [](const Term& term) -> std::optional<std::size_t> {
        constexpr std::string_view LINE = "/BG-25[";
        if (!term.key.starts_with(LINE)) return std::nullopt;
        return std::stoul(term.key.substr(LINE.size()));
    };
    for (const std::size_t lines : {0, 1, 3, 5, 6}) {
        std::vector<Term> expected;
        for (const auto& term : all)
            if (const auto line = line_of(term); !line || *line < lines) expected.push_back(term);
        const auto cut = collect(read->invoice, read->binding, lines);
        EXPECT_EQ(cut, expected) << lines;
        EXPECT_EQ(
            std::ranges::count_if(cut, [&](const Term& t) { return line_of(t).has_value(); }) > 0,
            lines > 0)
            << lines;
    }
    EXPECT_LT(collect(read->invoice, read->binding, 0).size(), all.size());
    EXPECT_EQ(collect(read->invoice, read->binding, 5), all);
}

}  // namespace
