#include <gtest/gtest.h>

#include <tovik_format_en16931/form.hpp>
#include <tovik_format_ubl.hpp>
#include <tovik_formats.hpp>

#include "fixtures.hpp"

namespace {

using namespace tovik_format_en16931;
using form::FormField;
using form::FormGroup;

FormGroup form_of(std::string_view xml) {
    auto r = tovik_formats::read(xml);
    EXPECT_TRUE(r) << (r ? "" : r.error().message());
    return FormGroup::build(r->invoice, r->binding);
}

const FormGroup* group_at(const FormGroup& g, std::string_view key) {
    if (g.key == key) return &g;
    for (const FormGroup& sub : g.groups)
        if (const FormGroup* f = group_at(sub, key)) return f;
    return nullptr;
}

const FormField* field_at(const FormGroup& g, std::string_view key) {
    for (const FormField& f : g.fields)
        if (f.key == key) return &f;
    for (const FormGroup& sub : g.groups)
        if (const FormField* f = field_at(sub, key)) return f;
    return nullptr;
}

std::optional<std::string> path_of(const FormGroup& root, std::string_view key) {
    const FormField* f = field_at(root, key);
    EXPECT_NE(f, nullptr) << key;
    return f ? f->path : std::nullopt;
}

TEST(Form, EmptyInvoiceMirrorsTheWholeTable) {
    const FormGroup root = form_of(fixtures::ubl(""));
    EXPECT_EQ(root.term_count(), 180u);
    EXPECT_EQ(root.filled_count(), 0u);
    EXPECT_EQ(root.key, "");
    EXPECT_EQ(root.path, "");
    EXPECT_TRUE(root.present);
    EXPECT_TRUE(root.required);
    EXPECT_EQ(root.title(), "Invoice");
    ASSERT_EQ(root.fields.size(), 20u);
    EXPECT_EQ(root.fields[0].key, "/BT-1");
    EXPECT_EQ(root.fields[0].path, "cbc:ID");
    const FormGroup* bg2 = group_at(root, "/BG-2");
    ASSERT_NE(bg2, nullptr);
    EXPECT_TRUE(bg2->present);
    EXPECT_EQ(bg2->kind, term_meta::ChildKind::Flat);
    EXPECT_TRUE(group_at(root, "/BG-13")->present);
    const FormGroup* notes = group_at(root, "/BG-1");
    ASSERT_NE(notes, nullptr);
    EXPECT_FALSE(notes->present);
    EXPECT_FALSE(notes->index);
    EXPECT_EQ(notes->title(), "Invoice note");
    EXPECT_EQ(notes->fields[1].key, "/BG-1/BT-22");
    const FormGroup* address = group_at(root, "/BG-4/BG-5");
    ASSERT_NE(address, nullptr);
    EXPECT_FALSE(address->present);
    EXPECT_EQ(address->fields[0].key, "/BG-4/BG-5/BT-35");
    EXPECT_EQ(address->fields[0].path,
              "cac:AccountingSupplierParty/cac:Party/cac:PostalAddress/cbc:StreetName");
    EXPECT_NE(group_at(root, "/BG-13/BG-14"), nullptr);
    EXPECT_EQ(group_at(root, "/BG-13/BG-14")->path, "cac:InvoicePeriod");
    EXPECT_EQ(path_of(root, "/BG-13/BG-14/BT-73"), "cac:InvoicePeriod/cbc:StartDate");
    EXPECT_EQ(path_of(root, "/BG-1/BT-21"), std::nullopt);
    EXPECT_EQ(group_at(root, "/BG-16/BG-17")->path, "cac:PaymentMeans/cac:PayeeFinancialAccount");
    EXPECT_EQ(path_of(root, "/BG-22/BT-110"), "cac:TaxTotal/cbc:TaxAmount[@currencyID=$BT-5]");
}

TEST(Form, InstancesKeysTitlesAndPaths) {
    const FormGroup root = form_of(fixtures::ubl(
        "<cbc:Note>first</cbc:Note>"
        "<cac:AllowanceCharge><cbc:ChargeIndicator>false</cbc:ChargeIndicator><cbc:Amount>1</"
        "cbc:Amount>"
        "</cac:AllowanceCharge>"
        "<cac:PaymentMeans><cbc:PaymentMeansCode>58</cbc:PaymentMeansCode>"
        "<cac:PayeeFinancialAccount><cbc:ID>X</cbc:ID></cac:PayeeFinancialAccount></"
        "cac:PaymentMeans>"
        "<cac:InvoiceLine><cbc:ID>1</cbc:ID></cac:InvoiceLine>"
        "<cac:InvoiceLine><cbc:ID>2</cbc:ID><cbc:Note></cbc:Note></cac:InvoiceLine>"
        "<cac:InvoiceLine><cbc:ID>3</cbc:ID><cac:Item><cac:CommodityClassification>"
        "<cbc:ItemClassificationCode "
        "listID=\"STI\">a</cbc:ItemClassificationCode></cac:CommodityClassification>"
        "<cac:CommodityClassification><cbc:ItemClassificationCode>b</cbc:ItemClassificationCode>"
        "</cac:CommodityClassification></cac:Item></cac:InvoiceLine>"));
    // Every further line instance adds a whole line's terms.
    const std::size_t line_terms = term_meta::root().children.back().group().terms().size();
    EXPECT_EQ(root.term_count(), 180u + 2 * line_terms);
    for (int i = 0; i < 3; ++i) {
        const std::string key = "/BG-25[" + std::to_string(i) + "]";
        const FormGroup* line = group_at(root, key);
        ASSERT_NE(line, nullptr) << key;
        EXPECT_EQ(line->index, static_cast<std::size_t>(i));
        EXPECT_EQ(line->title(), "Invoice line " + std::to_string(i + 1));
        EXPECT_EQ(line->path, "cac:InvoiceLine[" + std::to_string(i + 1) + "]");
        EXPECT_TRUE(line->present);
    }
    EXPECT_EQ(path_of(root, "/BG-25[1]/BT-126"), "cac:InvoiceLine[2]/cbc:ID");
    EXPECT_EQ(field_at(root, "/BG-25[1]/BT-126")->values.at(0).text, "2");
    const FormField* empty_note = field_at(root, "/BG-25[1]/BT-127");
    EXPECT_EQ(empty_note->values.size(), 1u);
    EXPECT_TRUE(empty_note->is_empty());
    const FormField* classes = field_at(root, "/BG-25[2]/BG-31/BT-158");
    ASSERT_NE(classes, nullptr);
    EXPECT_EQ(classes->values.size(), 2u);
    EXPECT_EQ(field_at(root, "/BG-25[2]/BG-31/BT-158-1")->values.size(), 1u);
    EXPECT_EQ(group_at(root, "/BG-20[0]")->path,
              "cac:AllowanceCharge[cbc:ChargeIndicator='false'][1]");
    EXPECT_EQ(path_of(root, "/BG-1[0]/BT-22"), "cbc:Note[1]/.");
    EXPECT_EQ(group_at(root, "/BG-16/BG-17[0]")->path,
              "cac:PaymentMeans/cac:PayeeFinancialAccount[1]");
    EXPECT_EQ(path_of(root, "/BG-16/BG-19/BT-89"), "cac:PaymentMeans/cac:PaymentMandate/cbc:ID");
    EXPECT_EQ(group_at(root, "/BG-21")->present, false);
    // The line placeholder groups below a present line.
    EXPECT_FALSE(group_at(root, "/BG-25[0]/BG-26")->present);
    EXPECT_EQ(group_at(root, "/BG-25[0]/BG-26")->path, "cac:InvoiceLine[1]/cac:InvoicePeriod");
    EXPECT_EQ(root.filled_count(), 9u);
}

TEST(Form, WritablePathsForAlternativesAndParentSteps) {
    const FormGroup cii = form_of(fixtures::cii(
        "<rsm:SupplyChainTradeTransaction><ram:ApplicableHeaderTradeSettlement>"
        "<ram:SpecifiedTradeSettlementPaymentMeans><ram:TypeCode>58</ram:TypeCode>"
        "<ram:PayeePartyCreditorFinancialAccount><ram:IBANID>DE1</ram:IBANID></"
        "ram:PayeePartyCreditorFinancialAccount>"
        "</ram:SpecifiedTradeSettlementPaymentMeans></ram:ApplicableHeaderTradeSettlement>"
        "</rsm:SupplyChainTradeTransaction>"));
    const std::string settlement =
        "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement";
    EXPECT_EQ(path_of(cii, "/BG-4/BT-29"),
              "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/"
              "ram:SellerTradeParty/ram:ID");
    EXPECT_EQ(
        path_of(cii, "/BG-4/BT-29-1"),
        "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/ram:SellerTradeParty/"
        "ram:GlobalID/@schemeID");
    EXPECT_EQ(path_of(cii, "/BG-13/BT-71"),
              "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeDelivery/"
              "ram:ShipToTradeParty/ram:ID");
    EXPECT_EQ(
        path_of(cii, "/BG-16/BG-17[0]/BT-84"),
        settlement +
            "/ram:SpecifiedTradeSettlementPaymentMeans/ram:PayeePartyCreditorFinancialAccount[1]/"
            "ram:IBANID");
    EXPECT_EQ(path_of(cii, "/BG-16/BG-17[0]/BT-86"),
              settlement +
                  "/ram:SpecifiedTradeSettlementPaymentMeans/"
                  "ram:PayeeSpecifiedCreditorFinancialInstitution/ram:BICID");
    EXPECT_EQ(
        path_of(cii, "/BG-4/BG-6/BT-41"),
        "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/ram:SellerTradeParty/"
        "ram:DefinedTradeContact/ram:PersonName");
    EXPECT_EQ(path_of(cii, "/BG-1/BT-21"),
              "rsm:ExchangedDocument/ram:IncludedNote/ram:SubjectCode");

    const FormGroup ubl = form_of(fixtures::ubl(""));
    EXPECT_EQ(path_of(ubl, "/BG-16/BG-19/BT-90"),
              "cac:PayeeParty/cac:PartyIdentification/cbc:ID[@schemeID='SEPA']");
}

TEST(Form, JoinAndBoundPaths) {
    EXPECT_EQ(form::join(std::nullopt, "cbc:ID", false, 0), std::nullopt);
    EXPECT_EQ(form::join(std::nullopt, "/cac:X", true, 0), "cac:X[1]");
    EXPECT_EQ(form::join(std::string(), "cbc:ID", false, 0), "cbc:ID");
    EXPECT_EQ(form::join(std::string("cac:A[2]"), "cbc:ID", true, 4), "cac:A[2]/cbc:ID[5]");
    const binding::SyntaxBinding* b = &tovik_format_ubl::Invoice::instance();
    EXPECT_EQ(form::bound_path(std::string("cac:A"), "../..", false, 0, *b), std::nullopt);
    EXPECT_EQ(form::bound_path(std::string("cac:A/cac:B"), "../cbc:C", false, 0, *b),
              "cac:A/cbc:C");
    EXPECT_EQ(form::bound_path(std::string(), "@x", false, 0, *b), std::nullopt);
    EXPECT_EQ(form::bound_path(std::string("cac:A"), "@x", false, 0, *b), "cac:A/@x");
    EXPECT_EQ(form::bound_path(std::nullopt, "cbc:B", false, 0, *b), std::nullopt);
    EXPECT_EQ(form::bound_path(std::string("cac:A"), "xx:B | cbc:C", false, 0, *b), "cac:A/cbc:C");
}

}  // namespace
