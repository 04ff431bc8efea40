#include <gtest/gtest.h>

#include <tovik_format_cii.hpp>
#include <tovik_format_en16931/extract.hpp>
#include <tovik_format_ubl.hpp>
#include <tovik_formats.hpp>

#include "fixtures.hpp"

namespace {

using namespace tovik_format_en16931;
using fixtures::slice;
using term_meta::GroupMeta;
using term_meta::TermMeta;
using value::ValueKind;

terms::invoice::Invoice read_ok(std::string_view xml) {
    auto r = tovik_formats::read(xml);
    EXPECT_TRUE(r) << (r ? "" : r.error().message());
    return r ? r->invoice : terms::invoice::Invoice{};
}

// Records the walk as lines: "+BG-4", "-BG-4", "+BG-25[1]", "BT-29:a,b".
class Trace : public term_meta::Visitor {
  public:
    std::vector<std::string> lines;
    void term(const TermMeta& t, std::span<const value::Value> values) override {
        std::string line = std::string(t.id) + ":";
        for (std::size_t i = 0; i < values.size(); ++i) line += (i ? "," : "") + values[i].text;
        lines.push_back(line);
    }
    void group_start(const GroupMeta& g, std::optional<std::size_t> index) override {
        lines.push_back("+" + std::string(g.id) +
                        (index ? "[" + std::to_string(*index) + "]" : ""));
    }
    void group_end(const GroupMeta& g) override { lines.push_back("-" + std::string(g.id)); }
    bool has(std::string_view line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST(Read, Detection) {
    struct Case {
        std::string xml;
        std::string_view binding;  // empty: unknown format
    };
    const Case cases[] = {
        {fixtures::ubl(""), "ubl-invoice"},
        {"<CreditNote xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2\"/>",
         "ubl-credit-note"},
        {fixtures::cii(""), "cii"},
        {"<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2\"/>", ""},
        {"<CreditNote xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\"/>", ""},
        {"<CrossIndustryInvoice xmlns=\"urn:other\"/>", ""},
        {"<Invoice/>", ""},
        {"<CrossIndustryInvoice/>", ""},
        {"<invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\"/>", ""},
        {"<Order xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Order-2\"><ID>1</ID></Order>",
         ""},
    };
    for (const Case& c : cases) {
        auto r = tovik_formats::read(c.xml);
        if (c.binding.empty()) {
            ASSERT_FALSE(r) << c.xml;
            EXPECT_EQ(r.error().kind, ExtractError::Kind::UnknownFormat);
            EXPECT_EQ(r.error().message(), "kein bekanntes Rechnungsformat");
        } else {
            ASSERT_TRUE(r) << c.xml;
            EXPECT_EQ(r->binding.id(), c.binding);
        }
    }
}

TEST(Read, ReaderErrors) {
    for (std::string_view xml :
         {std::string_view(""), std::string_view("<Invoice>"),
          std::string_view("<!DOCTYPE Invoice><Invoice/>"), std::string_view("just text")}) {
        auto r = tovik_formats::read(xml);
        ASSERT_FALSE(r) << xml;
        EXPECT_EQ(r.error().kind, ExtractError::Kind::Xml);
        EXPECT_TRUE(r.error().message().starts_with("XML nicht parsebar: ")) << r.error().message();
        EXPECT_GT(r.error().message().size(), std::string_view("XML nicht parsebar: ").size());
    }
}

TEST(Read, ValueRanges) {
    const std::string xml = fixtures::ubl(
        "<cbc:ID>  Müller-AG \u00e9</cbc:ID>"
        "<cbc:Note>A &amp; B</cbc:Note>"
        "<cbc:Note/>"
        "<cbc:Note></cbc:Note>"
        "<cbc:Note>one<!-- c -->two</cbc:Note>"
        "<cbc:Note><![CDATA[x]]></cbc:Note>"
        "<cbc:Note xmlns:q=\"urn:a>b\" />"
        "<cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>"
        "<cac:LegalMonetaryTotal><cbc:PayableAmount currencyID=\" EUR \">10.00</cbc:PayableAmount>"
        "</cac:LegalMonetaryTotal>");
    const auto inv = read_ok(xml);

    ASSERT_TRUE(inv.number);
    EXPECT_EQ(inv.number->text, "Müller-AG \u00e9");
    ASSERT_TRUE(inv.number->span);
    EXPECT_EQ(slice(xml, *inv.number->span), inv.number->text);
    EXPECT_EQ(slice(xml, *inv.number->content), "  Müller-AG \u00e9");
    EXPECT_EQ(slice(xml, inv.number->element), "<cbc:ID>  Müller-AG \u00e9</cbc:ID>");
    EXPECT_EQ(inv.number->kind, ValueKind::Element);

    ASSERT_EQ(inv.notes.size(), 6u);
    const auto& amp = *inv.notes[0].note;
    EXPECT_EQ(amp.text, "A & B");
    EXPECT_FALSE(amp.span);
    EXPECT_EQ(slice(xml, *amp.content), "A &amp; B");

    const auto& empty_tag = *inv.notes[1].note;
    EXPECT_EQ(empty_tag.text, "");
    EXPECT_FALSE(empty_tag.span);
    EXPECT_EQ(slice(xml, *empty_tag.content), "/>");
    EXPECT_EQ(empty_tag.kind, ValueKind::EmptyElement);

    const auto& empty_pair = *inv.notes[2].note;
    EXPECT_FALSE(empty_pair.span);
    EXPECT_EQ(empty_pair.content->start, empty_pair.content->end);
    EXPECT_EQ(xml[empty_pair.content->start - 1], '>');
    EXPECT_EQ(slice(xml, {empty_pair.content->start, empty_pair.element.end}), "</cbc:Note>");
    EXPECT_EQ(empty_pair.kind, ValueKind::Element);

    const auto& split = *inv.notes[3].note;
    EXPECT_EQ(split.text, "onetwo");
    EXPECT_FALSE(split.span);
    EXPECT_FALSE(split.content);

    const auto& cdata = *inv.notes[4].note;
    EXPECT_EQ(cdata.text, "x");
    EXPECT_FALSE(cdata.span);

    // A ">" in a quoted value does not end the start tag.
    const auto& quoted_gt = *inv.notes[5].note;
    EXPECT_EQ(slice(xml, *quoted_gt.content), "/>");
    EXPECT_EQ(quoted_gt.kind, ValueKind::EmptyElement);

    const auto& due = *inv.totals->amount_due;
    EXPECT_EQ(due.text, "10.00");
    // BT-5's first value feeds "$BT-5".
    EXPECT_EQ(inv.currency->text, "EUR");
}

TEST(Read, AttributeValues) {
    const std::string xml = fixtures::ubl(
        "<cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:InvoicedQuantity unitCode=\" C62 "
        "\">2</cbc:InvoicedQuantity>"
        "<cbc:LineExtensionAmount "
        "currencyID=\"EUR\">3</cbc:LineExtensionAmount></cac:InvoiceLine>");
    const auto inv = read_ok(xml);
    ASSERT_EQ(inv.lines.size(), 1u);
    const auto& unit = *inv.lines[0].quantity_unit;
    EXPECT_EQ(unit.text, "C62");
    EXPECT_EQ(unit.kind, ValueKind::Attribute);
    EXPECT_EQ(slice(xml, *unit.span), "C62");
    EXPECT_EQ(slice(xml, *unit.content), " C62 ");
    EXPECT_EQ(slice(xml, unit.element),
              "<cbc:InvoicedQuantity unitCode=\" C62 \">2</cbc:InvoicedQuantity>");
}

TEST(Read, ExactSpan) {
    using extract::exact_span;
    const std::string_view t = " \u00a0ab&amp;c ";
    EXPECT_EQ(exact_span(t, {0, t.size()}, "ab&amp;c"), (value::ByteRange{3, 11}));
    EXPECT_EQ(exact_span(t, {0, t.size()}, "ab&c"), std::nullopt);
    EXPECT_EQ(exact_span("&amp;", {0, 5}, "&"), std::nullopt);
    EXPECT_EQ(exact_span(t, {2, 4}, "a"), std::nullopt);  // starts inside a character
    EXPECT_EQ(exact_span(t, {4, 3}, ""), std::nullopt);
    EXPECT_EQ(exact_span("   ", {0, 3}, ""), (value::ByteRange{3, 3}));
    // The raw text must be the value and white space only.
    EXPECT_EQ(exact_span(" x ", {0, 3}, ""), std::nullopt);
    EXPECT_EQ(exact_span(" x ", {0, 3}, "x"), (value::ByteRange{1, 2}));
}

TEST(Read, CurrenciesSelectTheTaxTotals) {
    const std::string xml = fixtures::ubl(
        "<cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode><cbc:TaxCurrencyCode>SEK</"
        "cbc:TaxCurrencyCode>"
        "<cac:TaxTotal><cbc:TaxAmount currencyID=\"SEK\">95</cbc:TaxAmount></cac:TaxTotal>"
        "<cac:TaxTotal><cbc:TaxAmount currencyID=\"USD\">7</cbc:TaxAmount></cac:TaxTotal>"
        "<cac:TaxTotal><cbc:TaxAmount currencyID=\"EUR\">9</cbc:TaxAmount></cac:TaxTotal>"
        "<cac:LegalMonetaryTotal/>");
    const auto inv = read_ok(xml);
    ASSERT_TRUE(inv.totals);
    EXPECT_EQ(inv.totals->vat_total->text, "9");
    EXPECT_EQ(inv.totals->vat_total_accounting_currency->text, "95");
}

TEST(Read, RepeatableTermsAndRecords) {
    const std::string xml = fixtures::ubl(
        "<cbc:Note>n</cbc:Note>"
        "<cac:AccountingSupplierParty><cac:Party>"
        "<cac:PartyIdentification><cbc:ID schemeID=\"0088\">a</cbc:ID></cac:PartyIdentification>"
        "<cac:PartyIdentification><cbc:ID>b</cbc:ID></cac:PartyIdentification>"
        "<cac:PartyIdentification><cbc:ID "
        "schemeID=\"SEPA\">DE98ZZZ</cbc:ID></cac:PartyIdentification>"
        "<cac:Contact/></cac:Party></cac:AccountingSupplierParty>"
        "<cac:PaymentMeans><cbc:PaymentMeansCode>58</cbc:PaymentMeansCode>"
        "<cac:PayeeFinancialAccount><cbc:ID>IBAN1</cbc:ID></cac:PayeeFinancialAccount></"
        "cac:PaymentMeans>"
        "<cac:PaymentMeans><cbc:PaymentMeansCode>30</cbc:PaymentMeansCode>"
        "<cac:PayeeFinancialAccount><cbc:ID>IBAN2</cbc:ID></cac:PayeeFinancialAccount></"
        "cac:PaymentMeans>"
        "<cac:InvoiceLine><cbc:ID>1</cbc:ID></cac:InvoiceLine><cac:InvoiceLine><cbc:ID>2</cbc:ID></"
        "cac:InvoiceLine>"
        "<cac:InvoiceLine><cbc:ID>3</cbc:ID></cac:InvoiceLine>");
    const auto inv = read_ok(xml);
    ASSERT_TRUE(inv.seller);
    ASSERT_EQ(inv.seller->identifiers.size(), 2u);
    EXPECT_EQ(inv.seller->identifiers[1].text, "b");
    ASSERT_EQ(inv.seller->identifier_schemes.size(), 1u);
    ASSERT_TRUE(inv.seller->contact);
    EXPECT_FALSE(inv.seller->contact->contact_point);
    EXPECT_FALSE(inv.seller->postal_address);
    EXPECT_EQ(inv.payment_instructions->type_code->text, "58");
    ASSERT_EQ(inv.payment_instructions->credit_transfers.size(), 2u);
    EXPECT_EQ(inv.payment_instructions->credit_transfers[1].account_identifier->text, "IBAN2");
    EXPECT_EQ(inv.payment_instructions->direct_debit.creditor_identifier->text, "DE98ZZZ");
    EXPECT_FALSE(inv.notes[0].subject_code);
    EXPECT_FALSE(inv.buyer);

    Trace trace;
    inv.visit(trace);
    EXPECT_EQ(trace.lines.front(), "BT-1:");
    EXPECT_TRUE(trace.has("BT-29:a,b"));
    EXPECT_TRUE(trace.has("BT-21:"));
    EXPECT_FALSE(trace.has("+BG-7"));
    EXPECT_FALSE(trace.has("BT-44:"));
    const auto contact = std::find(trace.lines.begin(), trace.lines.end(), "+BG-6");
    ASSERT_NE(contact, trace.lines.end());
    EXPECT_EQ(std::vector<std::string>(contact, contact + 5),
              (std::vector<std::string>{"+BG-6", "BT-41:", "BT-42:", "BT-43:", "-BG-6"}));
    std::vector<std::string> line_starts;
    for (const auto& l : trace.lines)
        if (l.starts_with("+BG-25")) line_starts.push_back(l);
    EXPECT_EQ(line_starts, (std::vector<std::string>{"+BG-25[0]", "+BG-25[1]", "+BG-25[2]"}));
    EXPECT_TRUE(trace.has("+BG-1[0]"));
    EXPECT_TRUE(trace.has("+BG-17[1]"));
}

TEST(Read, EmptyDocumentStillWalksEveryRootTerm) {
    const auto inv = read_ok(fixtures::ubl(""));
    Trace trace;
    inv.visit(trace);
    std::vector<std::string> expected;
    for (const auto& child : term_meta::root().children)
        if (child.kind == term_meta::ChildKind::Term)
            expected.push_back(std::string(child.term->id) + ":");
    expected.insert(expected.end(), {"+BG-2", "BT-23:", "BT-24:", "-BG-2", "+BG-13",
                                     "BT-70:", "BT-71:", "BT-71-1:", "BT-72:", "-BG-13"});
    EXPECT_EQ(trace.lines, expected);
    EXPECT_EQ(inv, terms::invoice::Invoice{});
}

TEST(Read, CiiPaths) {
    const std::string xml = fixtures::cii(
        "<rsm:ExchangedDocument><ram:ID>INV-1</ram:ID><ram:IncludedNote><ram:Content>c</"
        "ram:Content>"
        "<ram:SubjectCode>AAI</ram:SubjectCode></ram:IncludedNote></rsm:ExchangedDocument>"
        "<rsm:SupplyChainTradeTransaction><ram:ApplicableHeaderTradeAgreement><ram:"
        "SellerTradeParty>"
        "<ram:ID>s1</ram:ID><ram:GlobalID "
        "schemeID=\"0088\">g1</ram:GlobalID></ram:SellerTradeParty>"
        "</ram:ApplicableHeaderTradeAgreement><ram:ApplicableHeaderTradeSettlement>"
        "<ram:CreditorReferenceID>CRED</ram:CreditorReferenceID>"
        "<ram:SpecifiedTradeSettlementPaymentMeans><ram:TypeCode>58</ram:TypeCode>"
        "<ram:PayeePartyCreditorFinancialAccount><ram:IBANID>DE1</ram:IBANID></"
        "ram:PayeePartyCreditorFinancialAccount>"
        "<ram:PayeeSpecifiedCreditorFinancialInstitution><ram:BICID>BIC1</ram:BICID>"
        "</ram:PayeeSpecifiedCreditorFinancialInstitution></"
        "ram:SpecifiedTradeSettlementPaymentMeans>"
        "</ram:ApplicableHeaderTradeSettlement></rsm:SupplyChainTradeTransaction>");
    const auto inv = read_ok(xml);
    EXPECT_EQ(inv.number->text, "INV-1");
    EXPECT_EQ(inv.notes.at(0).subject_code->text, "AAI");
    ASSERT_EQ(inv.seller->identifiers.size(), 2u);
    EXPECT_EQ(inv.seller->identifier_schemes.size(), 1u);
    const auto& transfer = inv.payment_instructions->credit_transfers.at(0);
    EXPECT_EQ(transfer.account_identifier->text, "DE1");
    EXPECT_EQ(transfer.service_provider_identifier->text, "BIC1");
    EXPECT_EQ(inv.payment_instructions->direct_debit.creditor_identifier->text, "CRED");

    // A mandate without payment means is not read: BG-19 hangs on BG-16.
    const auto no_means = read_ok(fixtures::cii(
        "<rsm:SupplyChainTradeTransaction><ram:ApplicableHeaderTradeSettlement><ram:"
        "SpecifiedTradePaymentTerms>"
        "<ram:DirectDebitMandateID>M</ram:DirectDebitMandateID></ram:SpecifiedTradePaymentTerms>"
        "</ram:ApplicableHeaderTradeSettlement></rsm:SupplyChainTradeTransaction>"));
    EXPECT_FALSE(no_means.payment_instructions);
}

TEST(Read, FromXmlWithAGivenBinding) {
    const std::string xml = fixtures::ubl("<cbc:ID>7</cbc:ID>");
    auto with_cii =
        terms::invoice::Invoice::from_xml(xml, tovik_format_cii::CrossIndustryInvoice::instance());
    ASSERT_TRUE(with_cii);
    EXPECT_FALSE(with_cii->number);
    EXPECT_TRUE(with_cii->delivery == terms::delivery::Delivery{});
    auto with_ubl = terms::invoice::Invoice::from_xml(xml, tovik_format_ubl::Invoice::instance());
    EXPECT_EQ(with_ubl->number->text, "7");
    EXPECT_FALSE(terms::invoice::Invoice::from_xml("<x", tovik_format_ubl::Invoice::instance()));
}

TEST(Read, DeepNestingIsRefusedNotCrashing) {
    std::string deep = "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\">";
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    auto r = tovik_formats::read(deep);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, ExtractError::Kind::Xml);

    // Deep content within the reader's limits is walked without recursion.
    std::string inner;
    for (int i = 0; i < 1000; ++i) inner += "<x>";
    inner += "t";
    for (int i = 0; i < 1000; ++i) inner += "</x>";
    const auto inv = read_ok(fixtures::ubl("<cbc:Note>" + inner + "</cbc:Note>"));
    ASSERT_EQ(inv.notes.size(), 1u);
    EXPECT_EQ(inv.notes[0].note->text, "t");
    EXPECT_FALSE(inv.notes[0].note->content);
}

}  // namespace
