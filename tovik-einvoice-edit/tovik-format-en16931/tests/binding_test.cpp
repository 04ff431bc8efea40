#include <gtest/gtest.h>

#include <set>
#include <tovik_format_cii.hpp>
#include <tovik_format_en16931/term_meta.hpp>
#include <tovik_format_ubl.hpp>

namespace {

using namespace tovik_format_en16931;
using term_meta::SemanticType;

const binding::SyntaxBinding& ubl() { return tovik_format_ubl::Invoice::instance(); }
const binding::SyntaxBinding& cn() { return tovik_format_ubl::CreditNote::instance(); }
const binding::SyntaxBinding& cii() { return tovik_format_cii::CrossIndustryInvoice::instance(); }

TEST(Bindings, Constants) {
    EXPECT_EQ(ubl().id(), "ubl-invoice");
    EXPECT_EQ(cn().id(), "ubl-credit-note");
    EXPECT_EQ(cii().id(), "cii");
    EXPECT_EQ(cn().label(), "UBL CreditNote");
    EXPECT_EQ(cii().version(), "D16B");
    EXPECT_EQ(ubl().root_type(), "inv:InvoiceType");
    EXPECT_EQ(cn().root_type(), "cn:CreditNoteType");
    EXPECT_EQ(cii().root_type(), "rsm:CrossIndustryInvoiceType");
    EXPECT_EQ(ubl().date_style(), date::DateStyle::Hyphenated);
    EXPECT_EQ(cii().date_style(), date::DateStyle::Compact);
    EXPECT_EQ(&ubl().sequence(), &cn().sequence());
    EXPECT_EQ(tovik_format_ubl::TERMS.rows().size(), 179u);
    EXPECT_EQ(tovik_format_ubl::GROUPS.rows().size(), 29u);
    EXPECT_EQ(tovik_format_cii::TERMS.rows().size(), 180u);
    EXPECT_EQ(tovik_format_cii::GROUPS.rows().size(), 29u);
}

TEST(Bindings, TableRowsFollowTheTermTable) {
    std::vector<std::string_view> order;
    for (const auto* t : term_meta::root().terms()) order.push_back(t->id);
    std::vector<std::string_view> cii_rows;
    for (const auto& row : tovik_format_cii::TERMS.rows()) cii_rows.push_back(row.first);
    EXPECT_EQ(cii_rows, order);
    std::vector<std::string_view> ubl_rows;
    for (const auto& row : tovik_format_ubl::TERMS.rows()) ubl_rows.push_back(row.first);
    order.erase(std::find(order.begin(), order.end(), "BT-21"));
    EXPECT_EQ(ubl_rows, order);
}

TEST(Bindings, PathLookups) {
    EXPECT_EQ(ubl().term_path("BT-21"), std::nullopt);
    EXPECT_EQ(cn().term_path("BT-21"), std::nullopt);
    EXPECT_EQ(cii().term_path("BT-21"), "ram:SubjectCode");
    EXPECT_EQ(cn().term_path("BT-1"), "cbc:ID");
    EXPECT_EQ(cn().term_path("BT-129"), "cbc:CreditedQuantity");
    EXPECT_EQ(ubl().term_path("BT-129"), "cbc:InvoicedQuantity");
    EXPECT_EQ(cn().group_path("BG-25"), "cac:CreditNoteLine");
    EXPECT_EQ(cn().group_path("BG-4"), "cac:AccountingSupplierParty/cac:Party");
    EXPECT_EQ(ubl().term_path("BT-22"), ".");
    EXPECT_EQ(cii().term_path("BT-86"),
              "../ram:PayeeSpecifiedCreditorFinancialInstitution/ram:BICID");
    for (const auto* b : {&ubl(), &cn(), &cii()}) {
        for (std::string_view flat : {"BG-2", "BG-13", "BG-19", "BG-99", ""})
            EXPECT_EQ(b->group_path(flat), std::nullopt);
        EXPECT_EQ(b->term_path("BT-4"), std::nullopt);
    }
}

TEST(Bindings, ValueAttributesAndImpliedContent) {
    EXPECT_TRUE(ubl().value_attrs(SemanticType::Quantity).empty());
    ASSERT_EQ(ubl().value_attrs(SemanticType::UnitPriceAmount).size(), 1u);
    EXPECT_EQ(ubl().value_attrs(SemanticType::Amount)[0],
              (binding::ValueAttr{"currencyID", {binding::AttrValue::Kind::Term, "BT-5"}}));
    EXPECT_TRUE(cii().value_attrs(SemanticType::Amount).empty());
    EXPECT_EQ(cii().value_attrs(SemanticType::Date)[0],
              (binding::ValueAttr{"format", {binding::AttrValue::Kind::Literal, "102"}}));
    ASSERT_EQ(cii().implied().size(), 2u);
    EXPECT_EQ(cii().implied()[0].element, "ram:ChargeIndicator");
    EXPECT_EQ(cii().implied()[0].children[0].path, "udt:Indicator");
    EXPECT_EQ(cii().implied()[0].children[0].text, "false");
    EXPECT_EQ(ubl().implied()[0].element, "cac:TaxScheme");
}

TEST(Bindings, Namespaces) {
    const std::string_view cn_uri = "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2";
    EXPECT_EQ(ubl().ns_prefix(cn_uri), "cn");
    EXPECT_EQ(cn().ns_prefix(cn_uri), "cn");
    EXPECT_EQ(cii().ns_prefix(cn_uri), std::nullopt);
    EXPECT_EQ(ubl().ns_uri("udt"), std::nullopt);
    EXPECT_EQ(cii().ns_uri("udt"), "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100");
    EXPECT_EQ(ubl().namespaces().size(), 5u);
    EXPECT_EQ(cii().namespaces()[0].first, "rsm");
}

}  // namespace
