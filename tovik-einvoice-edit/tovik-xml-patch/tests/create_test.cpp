#include <gtest/gtest.h>

#include <tovik_format_cii.hpp>
#include <tovik_format_en16931/terms/lines.hpp>
#include <tovik_format_ubl.hpp>
#include <tovik_xml_patch/format/create.hpp>
#include <tovik_xml_patch/format/instance.hpp>

#include "fixtures.hpp"

namespace {

using tovik_format_en16931::path::KnownValues;
using tovik_format_en16931::term_meta::SemanticType;
using tovik_xml_patch::format::CreateError;
using tovik_xml_patch::format::create::create_value;
using tovik_xml_patch::format::instance::create_instance;

const auto& UBL = tovik_format_ubl::Invoice::instance();
const auto& CII = tovik_format_cii::CrossIndustryInvoice::instance();
const KnownValues EUR{{"BT-5", "EUR"}};

constexpr std::string_view BT31 =
    "cac:AccountingSupplierParty/cac:Party/"
    "cac:PartyTaxScheme[cac:TaxScheme/cbc:ID='VAT']/cbc:CompanyID";

constexpr std::string_view BT31_PIECE =
    "\n      <cac:PartyTaxScheme>"
    "\n        <cbc:CompanyID>DE123456789</cbc:CompanyID>"
    "\n        <cac:TaxScheme>"
    "\n          <cbc:ID>VAT</cbc:ID>"
    "\n        </cac:TaxScheme>"
    "\n      </cac:PartyTaxScheme>";

TEST(CreateValueTest, SellerVatIdentifierWithItsTaxScheme) {
    const std::string text = fixtures::ubl_invoice();
    EXPECT_EQ(create_value(text, UBL, BT31, SemanticType::Identifier, "DE123456789", EUR),
              fixtures::inserted(text, "</cac:PartyName>", BT31_PIECE));
}

TEST(CreateValueTest, TabIndentationStaysTabs) {
    const std::string text = fixtures::tabs(fixtures::ubl_invoice());
    ASSERT_NE(text.find("\t\t\t<cac:PartyName>"), std::string::npos);
    const std::string piece =
        "\n\t\t\t<cac:PartyTaxScheme>"
        "\n\t\t\t\t<cbc:CompanyID>DE123456789</cbc:CompanyID>"
        "\n\t\t\t\t<cac:TaxScheme>"
        "\n\t\t\t\t\t<cbc:ID>VAT</cbc:ID>"
        "\n\t\t\t\t</cac:TaxScheme>"
        "\n\t\t\t</cac:PartyTaxScheme>";
    EXPECT_EQ(create_value(text, UBL, BT31, SemanticType::Identifier, "DE123456789", EUR),
              fixtures::inserted(text, "</cac:PartyName>", piece));
}

TEST(CreateValueTest, CarriageReturnLineFeedDocumentStaysSo) {
    const std::string text = fixtures::crlf(fixtures::ubl_invoice());
    auto created = create_value(text, UBL, BT31, SemanticType::Identifier, "DE123456789", EUR);
    ASSERT_TRUE(created);
    EXPECT_EQ(*created, fixtures::inserted(text, "</cac:PartyName>", fixtures::crlf(BT31_PIECE)));
}

TEST(CreateValueTest, SecondTaxTotalInTheAccountingCurrency) {
    const std::string text = fixtures::ubl_invoice();
    const KnownValues known{{"BT-5", "EUR"}, {"BT-6", "SEK"}};
    EXPECT_EQ(create_value(text, UBL, "/cac:TaxTotal/cbc:TaxAmount[@currencyID=$BT-6]",
                           SemanticType::Amount, "210.50", known),
              fixtures::inserted(text, "19.00</cbc:TaxAmount>\n  </cac:TaxTotal>",
                                 "\n  <cac:TaxTotal>"
                                 "\n    <cbc:TaxAmount currencyID=\"SEK\">210.50</cbc:TaxAmount>"
                                 "\n  </cac:TaxTotal>"));
}

TEST(CreateValueTest, CiiTaxEntryWithItsImpliedTypeCode) {
    const std::string text = fixtures::cii_invoice();
    EXPECT_EQ(create_value(text, CII,
                           "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/"
                           "ram:ApplicableTradeTax/ram:CategoryCode",
                           SemanticType::Code, "S", EUR),
              fixtures::inserted(text, "EUR</ram:InvoiceCurrencyCode>",
                                 "\n      <ram:ApplicableTradeTax>"
                                 "\n        <ram:TypeCode>VAT</ram:TypeCode>"
                                 "\n        <ram:CategoryCode>S</ram:CategoryCode>"
                                 "\n      </ram:ApplicableTradeTax>"));
}

TEST(CreateValueTest, AmountTakesTheCurrencyAndValuesAreEscaped) {
    const std::string text = fixtures::ubl_invoice();
    EXPECT_EQ(create_value(text, UBL, "cac:LegalMonetaryTotal/cbc:LineExtensionAmount",
                           SemanticType::Amount, "100.00", EUR),
              fixtures::inserted(text, "<cac:LegalMonetaryTotal>",
                                 "\n    <cbc:LineExtensionAmount currencyID=\"EUR\">100.00"
                                 "</cbc:LineExtensionAmount>"));
    EXPECT_EQ(create_value(text, UBL, "cac:LegalMonetaryTotal/cbc:LineExtensionAmount",
                           SemanticType::Amount, "100.00", {}),
              std::unexpected(CreateError::Kind::Unsupported));
    EXPECT_EQ(create_value(text, UBL, "cbc:Note", SemanticType::Text, "R&D <\"x\">", EUR),
              fixtures::inserted(text, "2024-01-31</cbc:IssueDate>",
                                 "\n  <cbc:Note>R&amp;D &lt;\"x\"&gt;</cbc:Note>"));
}

TEST(CreateValueTest, CiiDateCarriesItsFormat) {
    const std::string text = fixtures::cii_invoice();
    EXPECT_EQ(create_value(text, CII, "rsm:ExchangedDocument/ram:IssueDateTime/udt:DateTimeString",
                           SemanticType::Date, "20240131", EUR),
              fixtures::inserted(text, "471102</ram:ID>",
                                 "\n    <ram:IssueDateTime>"
                                 "\n      <udt:DateTimeString format=\"102\">20240131"
                                 "</udt:DateTimeString>"
                                 "\n    </ram:IssueDateTime>"));
}

TEST(CreateValueTest, RefusalsLeaveNoText) {
    const std::string text = fixtures::ubl_invoice();
    // Every element exists and nothing on the path repeats.
    EXPECT_EQ(create_value(text, UBL, "cbc:ID", SemanticType::Identifier, "1", EUR),
              std::unexpected(CreateError::Kind::Unsupported));
    // A missing step with a position.
    EXPECT_EQ(create_value(text, UBL, "cac:InvoiceLine[2]/cbc:Note", SemanticType::Text, "x", EUR),
              std::unexpected(CreateError::Kind::Unsupported));
    // Not XML.
    EXPECT_EQ(create_value("<Invoice", UBL, "cbc:Note", SemanticType::Text, "x", EUR),
              std::unexpected(CreateError::Kind::Mismatch));
    // A new tax subtotal needs its tax amount first.
    EXPECT_EQ(create_value(text, UBL, "cac:TaxTotal/cac:TaxSubtotal/cbc:TaxableAmount",
                           SemanticType::Amount, "100.00", EUR),
              std::unexpected(CreateError::needs_field("cbc:TaxAmount")));
}

TEST(CreateValueTest, AttributeGoesToTheFirstElementThatLacksIt) {
    const std::string text = fixtures::ubl_invoice();
    EXPECT_EQ(create_value(text, UBL, "cac:InvoiceLine/cbc:LineExtensionAmount/@foo",
                           SemanticType::Code, "a\"b", EUR),
              fixtures::inserted(text, "<cbc:LineExtensionAmount currencyID=\"EUR\"",
                                 " foo=\"a&quot;b\""));
    EXPECT_EQ(create_value(text, UBL, "cac:InvoiceLine/cbc:InvoicedQuantity/@unitCode",
                           SemanticType::Code, "C62", EUR),
              std::unexpected(CreateError::Kind::Present));
    EXPECT_EQ(create_value(text, UBL, "cac:InvoiceLine/cbc:Note/@languageID", SemanticType::Code,
                           "de", EUR),
              std::unexpected(CreateError::Kind::Unsupported));
}

TEST(CreateValueTest, DeclaresAPrefixTheDocumentLacks) {
    std::string text = fixtures::ubl_invoice();
    // The document binds the aggregate namespace to "a" only.
    auto replace_all = [&](std::string_view from, std::string_view to) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, from.size(), to), at += to.size();
    };
    replace_all("xmlns:cac=", "xmlns:a=");
    replace_all("<cac:", "<a:");
    replace_all("</cac:", "</a:");
    auto created = create_value(text, UBL, BT31, SemanticType::Identifier, "DE1", EUR);
    ASSERT_TRUE(created);
    EXPECT_NE(created->find("<Invoice xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:"
                            "CommonAggregateComponents-2\" xmlns="),
              std::string::npos)
        << *created;
    EXPECT_NE(created->find("</a:PartyName>\n      <cac:PartyTaxScheme>"), std::string::npos);
}

TEST(CreateInstanceTest, NewInvoiceLineFromItsSkeleton) {
    const std::string text = fixtures::ubl_invoice();
    auto created = create_instance(text, UBL, "cac:InvoiceLine",
                                   tovik_format_en16931::terms::lines::InvoiceLine::meta(), EUR);
    ASSERT_TRUE(created);
    const std::string piece =
        "\n  <cac:InvoiceLine>"
        "\n    <cbc:ID></cbc:ID>"
        "\n    <cbc:InvoicedQuantity></cbc:InvoicedQuantity>"
        "\n    <cbc:LineExtensionAmount currencyID=\"EUR\"></cbc:LineExtensionAmount>"
        "\n    <cac:Item>"
        "\n      <cbc:Name></cbc:Name>"
        "\n      <cac:ClassifiedTaxCategory>"
        "\n        <cbc:ID></cbc:ID>"
        "\n        <cac:TaxScheme>"
        "\n          <cbc:ID>VAT</cbc:ID>"
        "\n        </cac:TaxScheme>"
        "\n      </cac:ClassifiedTaxCategory>"
        "\n    </cac:Item>"
        "\n    <cac:Price>"
        "\n      <cbc:PriceAmount currencyID=\"EUR\"></cbc:PriceAmount>"
        "\n    </cac:Price>"
        "\n  </cac:InvoiceLine>";
    EXPECT_EQ(created->text, fixtures::inserted(text, "</cac:InvoiceLine>", piece));
    const std::size_t at = text.find("</cac:InvoiceLine>") + 18;
    EXPECT_EQ(created->start, at);
    EXPECT_EQ(created->end, at + piece.size());
}

}  // namespace
