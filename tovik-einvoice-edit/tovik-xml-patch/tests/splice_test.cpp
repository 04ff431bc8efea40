#include <gtest/gtest.h>

#include <tovik_format_cii.hpp>
#include <tovik_format_en16931/terms/totals.hpp>
#include <tovik_format_ubl.hpp>
#include <tovik_xml_patch/format/create.hpp>
#include <tovik_xml_patch/format/instance.hpp>
#include <tovik_xml_patch/format/splice.hpp>
#include <tovik_xml_patch/prune.hpp>
#include <tovik_xml_patch/reorder.hpp>

#include "fixtures.hpp"

namespace {

using tovik_xml_patch::format::CreateError;
using tovik_xml_patch::format::splice::InsertPoint;
using namespace tovik_xml_patch::format::splice;

const auto& UBL = tovik_format_ubl::Invoice::instance();
const auto& CII = tovik_format_cii::CrossIndustryInvoice::instance();

constexpr std::string_view NS =
    " xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\""
    " xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\""
    " xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\"";

// The first element child of the document element named `local`.
tovik_xmltree::Node child(const tovik_xmltree::Document& doc, std::string_view local) {
    for (auto n : doc.root_element().children())
        if (n.is_element() && n.local_name() == local) return n;
    return {};
}

TEST(InsertOffsetTest, SchemaPositionAmongExistingChildren) {
    // cac:PartyType: PartyIdentification (1), PartyName (3), PostalAddress (5) ...
    const std::string text = "<Invoice" + std::string(NS) +
                             "><cac:Party>"
                             "<cac:PartyIdentification/><cac:PartyName/><cac:PostalAddress/>"
                             "<!-- c -->x</cac:Party><cac:Empty>text<!-- c --></cac:Empty>"
                             "<cac:Closed a=\"1\" /></Invoice>";
    auto doc = tovik_xmltree::Document::parse(text);
    ASSERT_TRUE(doc);
    const auto party = child(*doc, "Party");
    auto end_of = [&](std::string_view tag) { return text.find(tag) + tag.size(); };
    struct Case {
        std::string_view child;
        std::expected<InsertPoint, CreateError> expected;
    };
    const Case cases[] = {
        // After the last child that precedes it in schema order.
        {"cac:PartyTaxScheme", InsertPoint{end_of("<cac:PostalAddress/>"), false}},
        {"cac:PostalAddress", InsertPoint{end_of("<cac:PostalAddress/>"), false}},
        {"cac:PartyName", InsertPoint{end_of("<cac:PartyName/>"), false}},
        // In front of the first child that follows it.
        {"cbc:EndpointID", InsertPoint{text.find("<cac:PartyIdentification/>"), true}},
        // Not a child of the type.
        {"cbc:Note", std::unexpected(CreateError::Kind::Unsupported)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        EXPECT_EQ(insert_offset(text, party, "cac:PartyType", c.child, UBL), c.expected);
    }
    // Only text and comments: right after the start tag.
    EXPECT_EQ(insert_offset(text, child(*doc, "Empty"), "cac:PartyType", "cbc:EndpointID", UBL),
              (InsertPoint{end_of("<cac:Empty>"), false}));
    // An empty-element tag is opened at its "/" and closed after the child.
    const auto closed =
        insert_offset(text, child(*doc, "Closed"), "cac:PartyType", "cbc:EndpointID", UBL);
    ASSERT_TRUE(closed);
    const std::size_t slash = text.find("/>", text.find("<cac:Closed"));
    EXPECT_EQ(closed->offset, slash);
    EXPECT_EQ(closed->opened_end, slash + 2);
    EXPECT_TRUE(closed->closing.ends_with("</cac:Closed>"));
}

TEST(IndentTest, IndentationOfLinesAndOffsets) {
    const std::string text = "<a>\n    <b/>\n\t  x <c/>\n<d/>";
    EXPECT_EQ(indent_at(text, text.find("<b/>")), "    ");
    EXPECT_EQ(indent_at(text, text.find("<c/>")), std::nullopt);
    EXPECT_EQ(indent_at(text, text.find("<d/>")), "");
    EXPECT_EQ(indent_at(text, 0), "");
    EXPECT_EQ(indent_of(text, text.find("<c/>")), "\t  ");
    EXPECT_EQ(indent_of(text, text.find("<d/>")), "");
    EXPECT_EQ(line_end("<a>\r\n</a>"), "\r\n");
    EXPECT_EQ(line_end("<a>\n</a>\r\n"), "\n");
    EXPECT_EQ(line_end("<a/>"), "\n");
    EXPECT_EQ(with_line_end("a\nb\r\nc\rd", "\r\n"), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(with_line_end("a\nb\r\nc\rd", "\n"), "a\nb\nc\nd");
}

TEST(AddAttributeTest, AfterTheLastAttributeOrTheName) {
    const std::string text =
        "<r xmlns=\"urn:x\"><p:a xmlns:p=\"urn:p\">1</p:a><b x='1' y=\"2\"/><c/></r>";
    auto doc = tovik_xmltree::Document::parse(text);
    ASSERT_TRUE(doc);
    auto nth = [&](int n) {
        auto node = doc->root_element().first_child();
        for (int i = 0; i < n; ++i) node = node.next_sibling();
        return node;
    };
    EXPECT_EQ(add_attribute(text, nth(0), "k", "v<\"\n"),
              "<r xmlns=\"urn:x\"><p:a k=\"v&lt;&quot; \" xmlns:p=\"urn:p\">1</p:a><b x='1' "
              "y=\"2\"/><c/></r>");
    EXPECT_EQ(
        add_attribute(text, nth(1), "z", "3"),
        "<r xmlns=\"urn:x\"><p:a xmlns:p=\"urn:p\">1</p:a><b x='1' y=\"2\" z=\"3\"/><c/></r>");
    EXPECT_EQ(
        add_attribute(text, nth(2), "z", "3"),
        "<r xmlns=\"urn:x\"><p:a xmlns:p=\"urn:p\">1</p:a><b x='1' y=\"2\"/><c z=\"3\"/></r>");
    EXPECT_EQ(add_attribute(text, nth(1), "y", "3"), std::unexpected(CreateError::Kind::Present));
    // Two prefixes declared by one edit: the later one stands first.
    EXPECT_EQ(
        tovik_xml_patch::format::create::declare_prefixes(
            text, doc->root_element(), "<cac:A>\n  <cbc:B></cbc:B>\n</cac:A>", UBL),
        "<r xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\""
        " xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-"
        "2\" xmlns=\"urn:x\">" +
            text.substr(text.find("<p:a")));
    // A prefix the binding does not know adds nothing.
    EXPECT_EQ(tovik_xml_patch::format::create::declare_prefixes(text, doc->root_element(),
                                                                "<zz:A></zz:A>", UBL),
              text);
}

TEST(PruneTest, LineAnchorAndCut) {
    using tovik_xml_patch::prune::cut_out;
    using tovik_xml_patch::prune::line_anchor;
    const std::string lf = "<a>\n  <b/>\n  x<c/>\n</a>";
    EXPECT_EQ(line_anchor(lf, lf.find("<b/>")), lf.find("\n  <b/>"));
    EXPECT_EQ(line_anchor(lf, lf.find("<c/>")), lf.find("<c/>"));
    EXPECT_EQ(line_anchor(lf, 0), 0u);
    const std::string crlf = "<a>\r\n\t<b/>\r\n</a>";
    EXPECT_EQ(line_anchor(crlf, crlf.find("<b/>")), crlf.find("\r\n\t<b/>"));
    EXPECT_EQ(cut_out(crlf, {line_anchor(crlf, crlf.find("<b/>")), crlf.find("<b/>") + 4}),
              "<a>\r\n</a>");
    const std::string u = "<a>\xC3\xBC</a>";
    EXPECT_EQ(cut_out(u, {3, 4}), std::nullopt);
    EXPECT_EQ(cut_out(u, {3, 99}), std::nullopt);
    EXPECT_EQ(cut_out(u, {3, 5}), "<a></a>");
}

TEST(ReorderTest, RotatesBlocksAndRefusesBadRanges) {
    using tovik_xml_patch::reorder::splice;
    const std::string t = "0123456789";
    EXPECT_EQ(splice(t, 6, 8, 2, true), (std::pair<std::size_t, std::string>{2, "0167234589"}));
    EXPECT_EQ(splice(t, 2, 4, 8, false), (std::pair<std::size_t, std::string>{6, "0145672389"}));
    EXPECT_EQ(splice(t, 6, 8, 7, true), std::nullopt);
    EXPECT_EQ(splice(t, 2, 4, 3, false), std::nullopt);
    EXPECT_EQ(splice(t, 4, 2, 8, false), std::nullopt);
    EXPECT_EQ(splice(t, 2, 4, 11, false), std::nullopt);
}

TEST(CreateInstanceTest, CiiChargeKeepsItsIndicatorAndAllowanceAnchorsOnAllowances) {
    const std::string text = fixtures::inserted(
        fixtures::cii_invoice(), "EUR</ram:InvoiceCurrencyCode>",
        "\n      <ram:SpecifiedTradeAllowanceCharge>"
        "\n        <ram:ChargeIndicator><udt:Indicator>false</udt:Indicator></ram:ChargeIndicator>"
        "\n      </ram:SpecifiedTradeAllowanceCharge>"
        "\n      <ram:SpecifiedTradeAllowanceCharge>"
        "\n        <ram:ChargeIndicator><udt:Indicator>true</udt:Indicator></ram:ChargeIndicator>"
        "\n      </ram:SpecifiedTradeAllowanceCharge>");
    const tovik_format_en16931::path::KnownValues known{{"BT-5", "EUR"}};
    const std::string settlement =
        "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/";
    auto charge = tovik_xml_patch::format::instance::create_instance(
        text, CII,
        settlement + "ram:SpecifiedTradeAllowanceCharge[ram:ChargeIndicator/udt:Indicator='true']",
        tovik_format_en16931::terms::totals::DocumentCharge::meta(), known);
    ASSERT_TRUE(charge);
    const std::string piece = charge->text.substr(charge->start, charge->end - charge->start);
    EXPECT_TRUE(
        piece.starts_with("\n      <ram:SpecifiedTradeAllowanceCharge>"
                          "\n        <ram:ChargeIndicator>"
                          "\n          <udt:Indicator>true</udt:Indicator>"
                          "\n        </ram:ChargeIndicator>"))
        << piece;
    // After the last charge.
    EXPECT_EQ(charge->start, text.rfind("</ram:SpecifiedTradeAllowanceCharge>") +
                                 std::string_view("</ram:SpecifiedTradeAllowanceCharge>").size());

    auto allowance = tovik_xml_patch::format::instance::create_instance(
        text, CII,
        settlement + "ram:SpecifiedTradeAllowanceCharge[ram:ChargeIndicator/udt:Indicator='false']",
        tovik_format_en16931::terms::totals::DocumentAllowance::meta(), known);
    ASSERT_TRUE(allowance);
    // After the last allowance, which stands before the charge.
    EXPECT_EQ(allowance->start,
              text.find("</ram:SpecifiedTradeAllowanceCharge>") +
                  std::string_view("</ram:SpecifiedTradeAllowanceCharge>").size());
    EXPECT_NE(allowance->text.find("<udt:Indicator>false</udt:Indicator>", allowance->start),
              std::string::npos);
}

TEST(CreateInstanceTest, RefusesWhatCannotBeCreated) {
    const std::string text = fixtures::ubl_invoice();
    const auto& meta = tovik_format_en16931::terms::totals::DocumentTotals::meta();
    // Every step exists and none repeats.
    EXPECT_EQ(tovik_xml_patch::format::instance::create_instance(text, UBL,
                                                                 "cac:LegalMonetaryTotal", meta, {})
                  .error(),
              CreateError::Kind::Present);
    // A missing step with a position.
    EXPECT_EQ(tovik_xml_patch::format::instance::create_instance(text, UBL,
                                                                 "cac:AllowanceCharge[2]", meta, {})
                  .error(),
              CreateError::Kind::Mismatch);
    EXPECT_EQ(
        tovik_xml_patch::format::instance::create_instance("<x", UBL, "cac:InvoiceLine", meta, {})
            .error(),
        CreateError::Kind::Mismatch);
    EXPECT_EQ(tovik_xml_patch::format::instance::create_instance(text, UBL, "cac:Nothing", meta, {})
                  .error(),
              CreateError::Kind::Unsupported);
}

}  // namespace
