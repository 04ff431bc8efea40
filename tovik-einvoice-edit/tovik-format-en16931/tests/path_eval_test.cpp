#include <gtest/gtest.h>

#include <tovik_format_cii.hpp>
#include <tovik_format_en16931/extract.hpp>
#include <tovik_format_en16931/path.hpp>
#include <tovik_format_en16931/path/parse.hpp>
#include <tovik_format_ubl.hpp>

#include "fixtures.hpp"

namespace {

using namespace tovik_format_en16931;
using namespace tovik_format_en16931::path;
using fixtures::slice;
using tovik_xmltree::Document;

const binding::SyntaxBinding& ubl() { return tovik_format_ubl::Invoice::instance(); }

// Evaluates a path from the document element and gives the text of each hit:
// the element's bytes, or "@name=value" for an attribute hit.
std::vector<std::string> hits(std::string_view xml, std::string_view path_text,
                              const KnownValues& known = {}) {
    auto doc = Document::parse(xml, reader_options());
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().message());
    auto set = parse::parse(path_text, ubl());
    EXPECT_TRUE(set) << path_text;
    std::vector<std::string> out;
    const auto root = doc->root_element();
    for (const PathHit& h : (*set)->eval(root, root, known)) {
        if (h.attribute)
            out.push_back("@" + std::string(*h.attribute) + "=" +
                          std::string(*h.element.attribute(*h.attribute)));
        else
            out.push_back(
                std::string(xml.substr(h.element.range().start, h.element.range().size())));
    }
    return out;
}

using V = std::vector<std::string>;

TEST(PathEval, NamesMatchByNamespaceWhateverThePrefix) {
    const std::string own =
        "<x:Invoice xmlns:x=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
        "xmlns:b=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">"
        "<b:ID>1</b:ID><ID>2</ID></x:Invoice>";
    EXPECT_EQ(hits(own, "cbc:ID"), (V{"<b:ID>1</b:ID>"}));
    const std::string deflt =
        "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\">"
        "<ID "
        "xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">3</ID></"
        "Invoice>";
    EXPECT_EQ(hits(deflt, "cbc:ID").size(), 1u);
    EXPECT_EQ(hits("<Invoice><ID>1</ID></Invoice>", "cbc:ID"), V{});
}

TEST(PathEval, AlternativesAndPositions) {
    const std::string xml = fixtures::ubl(
        "<cbc:ID>A</cbc:ID>"
        "<cac:InvoiceLine><cbc:Note>1a</cbc:Note><cbc:Note>1b</cbc:Note></cac:InvoiceLine>"
        "<cac:InvoiceLine><cbc:Note>2a</cbc:Note><cbc:Note>2b</cbc:Note></cac:InvoiceLine>");
    EXPECT_EQ(hits(xml, "cbc:ID | cbc:ID"), (V{"<cbc:ID>A</cbc:ID>", "<cbc:ID>A</cbc:ID>"}));
    EXPECT_EQ(hits(xml, "cac:InvoiceLine/cbc:Note[2]"), (V{"<cbc:Note>1b</cbc:Note>"}));
    EXPECT_EQ(hits(xml, "cac:InvoiceLine/cbc:Note[4]"), (V{"<cbc:Note>2b</cbc:Note>"}));
    EXPECT_EQ(hits(xml, "cac:InvoiceLine/cbc:Note[5]"), V{});
    EXPECT_EQ(hits(xml, "cac:InvoiceLine[2]/cbc:Note[1]"), (V{"<cbc:Note>2a</cbc:Note>"}));
}

TEST(PathEval, BooleanIndicatorsMatchInEitherLexicalForm) {
    const std::string xml = fixtures::ubl(
        "<cac:AllowanceCharge><cbc:ChargeIndicator>false</cbc:ChargeIndicator></cac:AllowanceCharge>"
        "<cac:AllowanceCharge><cbc:ChargeIndicator> 0 </cbc:ChargeIndicator></cac:AllowanceCharge>"
        "<cac:AllowanceCharge><cbc:ChargeIndicator>1</cbc:ChargeIndicator></cac:AllowanceCharge>"
        "<cac:AllowanceCharge><cbc:ChargeIndicator>yes</cbc:ChargeIndicator></cac:AllowanceCharge>");
    EXPECT_EQ(hits(xml, "cac:AllowanceCharge[cbc:ChargeIndicator='false']").size(), 2u);
    EXPECT_EQ(hits(xml, "cac:AllowanceCharge[cbc:ChargeIndicator='true']").size(), 1u);
    EXPECT_EQ(hits(xml, "cac:AllowanceCharge[not(cbc:ChargeIndicator='true')]").size(), 3u);
}

TEST(PathEval, Comparisons) {
    const std::string xml = fixtures::ubl(
        "<cac:AdditionalDocumentReference><cbc:ID>a</cbc:ID><cbc:DocumentTypeCode> "
        "130\n</cbc:DocumentTypeCode>"
        "</cac:AdditionalDocumentReference>"
        "<cac:AdditionalDocumentReference><cbc:ID>b</cbc:ID><cbc:DocumentTypeCode><!-- c -->130"
        "</cbc:DocumentTypeCode></cac:AdditionalDocumentReference>"
        "<cbc:ID schemeID=\" SEPA \">s</cbc:ID>"
        "<cbc:ID xmlns:o=\"urn:other\" o:schemeID=\"SEPA\">t</cbc:ID>"
        "<cbc:ID>u</cbc:ID>");
    EXPECT_EQ(hits(xml, "cac:AdditionalDocumentReference[cbc:DocumentTypeCode='130']/cbc:ID"),
              (V{"<cbc:ID>a</cbc:ID>"}));
    EXPECT_EQ(hits(xml, "cac:AdditionalDocumentReference[not(cbc:DocumentTypeCode='130')]/cbc:ID"),
              (V{"<cbc:ID>b</cbc:ID>"}));
    EXPECT_EQ(hits(xml, "cbc:ID[@schemeID='SEPA']").size(), 2u);
    EXPECT_EQ(hits(xml, "cbc:ID[not(@schemeID='SEPA')]"), (V{"<cbc:ID>u</cbc:ID>"}));
    // The literal is never trimmed; only the document's text is.
    EXPECT_EQ(hits(xml, "cbc:ID[@schemeID=' SEPA ']"), V{});
}

TEST(PathEval, TermReferences) {
    const std::string xml = fixtures::ubl(
        "<cac:TaxTotal><cbc:TaxAmount currencyID=\"EUR\">1</cbc:TaxAmount></cac:TaxTotal>"
        "<cac:TaxTotal><cbc:TaxAmount currencyID=\"SEK\">2</cbc:TaxAmount></cac:TaxTotal>");
    EXPECT_EQ(hits(xml, "cac:TaxTotal/cbc:TaxAmount[@currencyID=$BT-5]"), V{});
    EXPECT_EQ(hits(xml, "cac:TaxTotal/cbc:TaxAmount[not(@currencyID=$BT-5)]").size(), 2u);
    EXPECT_EQ(hits(xml, "cac:TaxTotal/cbc:TaxAmount[@currencyID=$BT-5]", {{"BT-5", "SEK"}}),
              (V{"<cbc:TaxAmount currencyID=\"SEK\">2</cbc:TaxAmount>"}));
}

TEST(PathEval, ParentCurrentAndAttributeSteps) {
    const std::string xml = fixtures::ubl(
        "<cac:PaymentMeans><cbc:ID>1</cbc:ID><cbc:ID schemeID=\"x\">2</cbc:ID></cac:PaymentMeans>");
    EXPECT_EQ(hits(xml, "../cbc:ID"), V{});
    const auto parents = hits(xml, "cac:PaymentMeans/cbc:ID/..");
    ASSERT_EQ(parents.size(), 2u);
    EXPECT_EQ(parents[0], parents[1]);
    EXPECT_EQ(hits(xml, "cac:PaymentMeans/./cbc:ID/@schemeID"), (V{"@schemeID=x"}));
    EXPECT_EQ(hits(xml, "/cac:PaymentMeans/cbc:ID[2]/.").size(), 1u);
}

TEST(PathEval, ElementRanges) {
    const std::string xml =
        fixtures::ubl("<cbc:ID schemeID=\"x\">1</cbc:ID><cbc:Note>n</cbc:Note>");
    const auto ranges = element_ranges(xml, ubl(), "cbc:Note", {});
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(slice(xml, ranges[0]), "<cbc:Note>n</cbc:Note>");
    EXPECT_TRUE(element_ranges(xml, ubl(), "cbc:ID/@schemeID", {}).empty());
    EXPECT_TRUE(element_ranges(xml, ubl(), "cbc:ID[", {}).empty());
    EXPECT_TRUE(element_ranges("<Invoice", ubl(), "cbc:ID", {}).empty());
    const std::string_view paths[] = {"cbc:ID", "bad", "cbc:Note | cbc:ID"};
    const auto many = element_ranges_many(xml, ubl(), paths, {});
    ASSERT_EQ(many.size(), 3u);
    EXPECT_EQ(many[0].size(), 1u);
    EXPECT_TRUE(many[1].empty());
    EXPECT_EQ(many[2].size(), 2u);
    const auto broken = element_ranges_many("<!DOCTYPE x><x/>", ubl(), paths, {});
    EXPECT_EQ(broken.size(), 3u);
}

TEST(PathEval, EnclosingElements) {
    const std::string xml = fixtures::ubl(
        "<cac:AccountingSupplierParty><cac:Party><cac:PartyIdentification>"
        "<cbc:ID>X</cbc:ID></cac:PartyIdentification><cac:PartyName> "
        "<cbc:Name>N</cbc:Name></cac:PartyName>"
        "</cac:Party></cac:AccountingSupplierParty><cbc:Note>n</cbc:Note>"
        "<cac:Unknown><cac:Party><cbc:ID>Y</cbc:ID></cac:Party></cac:Unknown>");
    const auto id = element_ranges(
        xml, ubl(), "cac:AccountingSupplierParty/cac:Party/cac:PartyIdentification/cbc:ID", {});
    ASSERT_EQ(id.size(), 1u);
    const auto enc = enclosing_elements(xml, ubl(), id[0]);
    ASSERT_EQ(enc.size(), 3u);
    EXPECT_TRUE(slice(xml, enc[0].range).starts_with("<cac:PartyIdentification>"));
    EXPECT_FALSE(enc[0].required);
    EXPECT_TRUE(slice(xml, enc[1].range).starts_with("<cac:Party>"));
    EXPECT_TRUE(slice(xml, enc[2].range).starts_with("<cac:AccountingSupplierParty>"));
    EXPECT_TRUE(enc[2].required);
    ASSERT_EQ(enc[1].text_ranges.size(), 2u);
    EXPECT_EQ(slice(xml, enc[1].text_ranges[0]), "X");
    EXPECT_EQ(slice(xml, enc[1].text_ranges[1]), "N");

    const auto unknown = element_ranges(xml, ubl(), "cac:Unknown/cac:Party/cbc:ID", {});
    const auto enc2 = enclosing_elements(xml, ubl(), unknown.at(0));
    ASSERT_EQ(enc2.size(), 2u);
    EXPECT_TRUE(enc2[0].required);
    EXPECT_TRUE(enc2[1].required);

    const auto note = element_ranges(xml, ubl(), "cbc:Note", {});
    EXPECT_TRUE(enclosing_elements(xml, ubl(), note.at(0)).empty());
    EXPECT_TRUE(enclosing_elements(xml, ubl(), {0, xml.size()}).empty());
    EXPECT_TRUE(enclosing_elements(xml, ubl(), {id[0].start + 1, id[0].end}).empty());
    EXPECT_TRUE(enclosing_elements(xml, ubl(), {id[0].start, id[0].end - 1}).empty());
}

TEST(PathEval, LongestMatch) {
    const std::string xml = fixtures::ubl("<cac:Delivery><cac:DeliveryLocation/></cac:Delivery>");
    auto doc = Document::parse(xml, reader_options());
    ASSERT_TRUE(doc);
    const auto root = doc->root_element();
    auto deep = parse::parse("cac:Delivery/cac:DeliveryLocation/cac:Address/cbc:CityName", ubl());
    auto m = (*deep)->longest_match_all(root, {});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->second, 2u);
    ASSERT_EQ(m->first.size(), 1u);
    EXPECT_EQ(m->first[0].local_name(), "DeliveryLocation");
    auto none = parse::parse("cac:Other/cbc:X", ubl());
    auto n = (*none)->longest_match_all(root, {});
    EXPECT_EQ(n->second, 0u);
    EXPECT_EQ(n->first[0], root);
    auto full = parse::parse("./cac:Delivery/cac:DeliveryLocation", ubl());
    EXPECT_EQ((*full)->longest_match_all(root, {})->second, 2u);
    auto alt = parse::parse("cbc:A | cbc:B", ubl());
    EXPECT_FALSE((*alt)->longest_match_all(root, {}));
}

TEST(PathEval, QualifiedNames) {
    const std::string xml =
        "<c:CreditNote "
        "xmlns:c=\"urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2\"><x/></c:CreditNote>";
    auto doc = Document::parse(xml, reader_options());
    ASSERT_TRUE(doc);
    EXPECT_EQ(qname_of(doc->root_element(), ubl()), "cn:CreditNote");
    EXPECT_EQ(qname_of(doc->root_element(), tovik_format_ubl::CreditNote::instance()),
              "cn:CreditNote");
    EXPECT_EQ(qname_of(doc->root_element(), tovik_format_cii::CrossIndustryInvoice::instance()),
              std::nullopt);
    EXPECT_EQ(qname_of(doc->root_element().first_child(), ubl()), std::nullopt);
}

}  // namespace
