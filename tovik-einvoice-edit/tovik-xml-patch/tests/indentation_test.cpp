// New elements line up with the siblings they join and nest by the step the
// document itself uses: two or four spaces or a tab, in UBL and CII alike,
// whether they join siblings, go first among them or into an empty parent.

#include <gtest/gtest.h>

#include <tovik_format_cii.hpp>
#include <tovik_format_en16931/terms/lines.hpp>
#include <tovik_format_ubl.hpp>
#include <tovik_xml_patch/format/create.hpp>
#include <tovik_xml_patch/format/instance.hpp>
#include <tovik_xml_patch/format/splice.hpp>
#include <tovik_xmltree/tree.hpp>

#include "fixtures.hpp"

namespace indentation_test {

using tovik_format_en16931::path::KnownValues;
using tovik_format_en16931::term_meta::SemanticType;
using tovik_xml_patch::format::create::create_value;
using tovik_xml_patch::format::instance::create_instance;

const auto& UBL = tovik_format_ubl::Invoice::instance();
const auto& CII = tovik_format_cii::CrossIndustryInvoice::instance();
const KnownValues EUR{{"BT-5", "EUR"}};

// The CII fixture with an empty document header: its first child is new.
std::string cii_empty_header() {
    std::string text = fixtures::cii_invoice();
    const std::string id = "\n    <ram:ID>471102</ram:ID>";
    text.erase(text.find(id), id.size());
    return text;
}

struct Case {
    const char* name;
    bool cii;
    std::string (*text)();  // laid out with two-space steps
    std::string_view path;
    SemanticType semantic;
    std::string_view value;
    std::string_view after;  // the piece goes right after this
    std::string_view piece;  // each "|" one step of the document's indentation
};

const Case CASES[] = {
    {"BuyerReferenceAmongTheRootsChildren", false, fixtures::ubl_invoice, "cbc:BuyerReference",
     SemanticType::Text, "REF-7", "EUR</cbc:DocumentCurrencyCode>",
     "\n|<cbc:BuyerReference>REF-7</cbc:BuyerReference>"},
    {"SellerVatIdentifierAmongThePartysChildren", false, fixtures::ubl_invoice,
     "cac:AccountingSupplierParty/cac:Party/"
     "cac:PartyTaxScheme[cac:TaxScheme/cbc:ID='VAT']/cbc:CompanyID",
     SemanticType::Identifier, "DE123456789", "</cac:PartyName>",
     "\n|||<cac:PartyTaxScheme>"
     "\n||||<cbc:CompanyID>DE123456789</cbc:CompanyID>"
     "\n||||<cac:TaxScheme>"
     "\n|||||<cbc:ID>VAT</cbc:ID>"
     "\n||||</cac:TaxScheme>"
     "\n|||</cac:PartyTaxScheme>"},
    {"UblAmountFirstAmongItsSiblings", false, fixtures::ubl_invoice,
     "cac:LegalMonetaryTotal/cbc:LineExtensionAmount", SemanticType::Amount, "100.00",
     "<cac:LegalMonetaryTotal>",
     "\n||<cbc:LineExtensionAmount currencyID=\"EUR\">100.00</cbc:LineExtensionAmount>"},
    {"CiiTaxEntryAmongTheSettlementsChildren", true, fixtures::cii_invoice,
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/"
     "ram:ApplicableTradeTax/ram:CategoryCode",
     SemanticType::Code, "S", "EUR</ram:InvoiceCurrencyCode>",
     "\n|||<ram:ApplicableTradeTax>"
     "\n||||<ram:TypeCode>VAT</ram:TypeCode>"
     "\n||||<ram:CategoryCode>S</ram:CategoryCode>"
     "\n|||</ram:ApplicableTradeTax>"},
    {"CiiDateFirstAmongItsSiblings", true, fixtures::cii_invoice,
     "rsm:ExchangedDocument/ram:IssueDateTime/udt:DateTimeString", SemanticType::Date, "20240131",
     "471102</ram:ID>",
     "\n||<ram:IssueDateTime>"
     "\n|||<udt:DateTimeString format=\"102\">20240131</udt:DateTimeString>"
     "\n||</ram:IssueDateTime>"},
    {"CiiFirstChildOfAnEmptyParent", true, cii_empty_header, "rsm:ExchangedDocument/ram:ID",
     SemanticType::Identifier, "471102", "<rsm:ExchangedDocument>", "\n||<ram:ID>471102</ram:ID>"},
};

struct Unit {
    const char* name;
    std::string_view text;
};

const Unit UNITS[] = {{"TwoSpaces", "  "}, {"FourSpaces", "    "}, {"Tab", "\t"}};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
void PrintTo(const Unit& u, std::ostream* out) { *out << u.name; }

std::string with_unit(std::string_view piece, std::string_view unit) {
    std::string out;
    for (char c : piece) {
        if (c == '|')
            out += unit;
        else
            out += c;
    }
    return out;
}

class NewElementIndentation : public ::testing::TestWithParam<std::tuple<Case, Unit>> {};

TEST_P(NewElementIndentation, LinesUpWithItsSiblings) {
    const auto& [c, unit] = GetParam();
    const std::string text = fixtures::indented(c.text(), unit.text);
    const auto& binding =
        c.cii ? static_cast<const tovik_format_en16931::binding::SyntaxBinding&>(CII)
              : static_cast<const tovik_format_en16931::binding::SyntaxBinding&>(UBL);
    const auto created = create_value(text, binding, c.path, c.semantic, c.value, EUR);
    ASSERT_TRUE(created);
    EXPECT_EQ(*created, fixtures::inserted(text, c.after, with_unit(c.piece, unit.text)));
}

INSTANTIATE_TEST_SUITE_P(Documents, NewElementIndentation,
                         ::testing::Combine(::testing::ValuesIn(CASES), ::testing::ValuesIn(UNITS)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

class NewInstanceIndentation : public ::testing::TestWithParam<Unit> {};

TEST_P(NewInstanceIndentation, NestsByTheDocumentsStep) {
    const std::string text = fixtures::indented(fixtures::ubl_invoice(), GetParam().text);
    const auto created = create_instance(
        text, UBL, "cac:InvoiceLine", tovik_format_en16931::terms::lines::InvoiceLine::meta(), EUR);
    ASSERT_TRUE(created);
    const std::string piece = with_unit(
        "\n|<cac:InvoiceLine>"
        "\n||<cbc:ID></cbc:ID>"
        "\n||<cbc:InvoicedQuantity></cbc:InvoicedQuantity>"
        "\n||<cbc:LineExtensionAmount currencyID=\"EUR\"></cbc:LineExtensionAmount>"
        "\n||<cac:Item>"
        "\n|||<cbc:Name></cbc:Name>"
        "\n|||<cac:ClassifiedTaxCategory>"
        "\n||||<cbc:ID></cbc:ID>"
        "\n||||<cac:TaxScheme>"
        "\n|||||<cbc:ID>VAT</cbc:ID>"
        "\n||||</cac:TaxScheme>"
        "\n|||</cac:ClassifiedTaxCategory>"
        "\n||</cac:Item>"
        "\n||<cac:Price>"
        "\n|||<cbc:PriceAmount currencyID=\"EUR\"></cbc:PriceAmount>"
        "\n||</cac:Price>"
        "\n|</cac:InvoiceLine>",
        GetParam().text);
    EXPECT_EQ(created->text, fixtures::inserted(text, "</cac:InvoiceLine>", piece));
}

INSTANTIATE_TEST_SUITE_P(Documents, NewInstanceIndentation, ::testing::ValuesIn(UNITS),
                         [](const auto& info) { return std::string(info.param.name); });

// The step a document shows, and where it shows none.
TEST(IndentStepTest, ReadFromTheFirstChildOnALineOfItsOwn) {
    using tovik_xml_patch::format::splice::indent_step;
    const struct {
        std::string_view text;
        std::string_view step;
    } cases[] = {
        {"<a>\n    <b/>\n</a>", "    "},
        {"<a>\n\t<b/>\n</a>", "\t"},
        {"<a><b>\n   <c/>\n</b></a>", "   "},  // the first level on one line
        {"<a><b/></a>", "  "},                 // no line of its own anywhere
        {"  <a>\n  <b/>\n  </a>", "  "},       // children no deeper than their parent
    };
    for (const auto& c : cases) {
        const auto doc = tovik_xmltree::Document::parse(c.text);
        ASSERT_TRUE(doc) << c.text;
        EXPECT_EQ(indent_step(c.text, doc->root_element()), c.step) << c.text;
    }
}

}  // namespace indentation_test
