#include "describe.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <tovik_format_en16931/form.hpp>
#include <tovik_formats.hpp>

using tovik_mcp::session::InTab;
using tovik_mcp::session::Open;
using tovik_mcp::session::Origin;

namespace {

std::string ubl(std::string_view body) {
    return fmt::format(
        "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
        "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
        "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">{}"
        "</Invoice>",
        body);
}

const std::string SELLER =
    ubl("<cbc:ID>R-1</cbc:ID><cbc:IssueDate>2024-01-31</cbc:IssueDate>"
        "<cbc:Note>first</cbc:Note><cbc:Note> </cbc:Note><cbc:Note>third</cbc:Note>"
        "<cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>"
        "<cac:AccountingSupplierParty><cac:Party><cac:PartyLegalEntity>"
        "<cbc:RegistrationName>Example GmbH</cbc:RegistrationName>"
        "</cac:PartyLegalEntity></cac:Party></cac:AccountingSupplierParty>"
        "<cac:LegalMonetaryTotal><cbc:PayableAmount currencyID=\"EUR\">119.00</cbc:PayableAmount>"
        "</cac:LegalMonetaryTotal>"
        "<cac:InvoiceLine><cbc:ID>1</cbc:ID></cac:InvoiceLine>");

Open own(std::string text, std::optional<Origin> origin = std::nullopt) {
    return Open{"R-1", tovik_commands::history::History(text),
                std::make_shared<const std::string>(text), std::move(origin), std::nullopt};
}

}  // namespace

TEST(Describe, DocumentText) {
    auto open = own(SELLER, Origin{"/data/invoices/R-1.xml", nullptr});
    open.saved = std::make_shared<const std::string>("older");
    EXPECT_EQ(tovik_mcp::describe::document_text(open),
              "R-1 — UBL Invoice\n"
              "/data/invoices/R-1.xml\n"
              "unsaved\n"
              "8 of 184 terms carry a value\n"
              "\n"
              "Invoice\n"
              "  BT-1      Invoice number: R-1\n"
              "  BT-2      Invoice issue date: 2024-01-31\n"
              "  BT-5      Invoice currency code: EUR\n"
              "  BG-1 Invoice note 1\n"
              "    BT-22     Invoice note: first\n"
              "  BG-1 Invoice note 3\n"
              "    BT-22     Invoice note: third\n"
              "  BG-4 Seller\n"
              "    BT-27     Seller name: Example GmbH\n"
              "  BG-22 Document totals\n"
              "    BT-115    Amount due for payment: 119.00\n"
              "  BG-25 Invoice line 1\n"
              "    BT-126    Invoice line identifier: 1");
    auto data = tovik_mcp::describe::document(open)->second;
    EXPECT_EQ(data["syntax"], "ubl-invoice");
    EXPECT_EQ(data["path"], "/data/invoices/R-1.xml");
    EXPECT_EQ(data["invoice"]["groups"].size(), 5u);  // notes 1 and 3, seller, totals, line
    EXPECT_EQ(data["invoice"]["fields"][0].dump(),
              R"({"id":"BT-1","name":"Invoice number","type":"Identifier","key":"/BT-1",)"
              R"("path":"cbc:ID","values":["R-1"]})");
}

TEST(Describe, NothingFilledAndNotReadable) {
    auto empty = own(ubl(""));
    EXPECT_EQ(tovik_mcp::describe::document_text(empty),
              "R-1 — UBL Invoice\n0 of 180 terms carry a value\n");
    auto data = tovik_mcp::describe::document(empty)->second;
    EXPECT_TRUE(data["invoice"]["fields"].empty());
    EXPECT_TRUE(data["invoice"]["groups"].empty());
    auto broken = own("<no-invoice/>");
    EXPECT_EQ(tovik_mcp::describe::document_text(broken), "R-1: not readable");
    EXPECT_EQ(tovik_mcp::describe::summary(broken), "R-1 — no file, not readable");
    EXPECT_EQ(tovik_mcp::describe::summary_data(broken).dump(),
              R"({"name":"R-1","path":null,"readable":false,"in_a_tab":false,"unsaved":false,)"
              R"("commands":0,"lines":null,"amount_due":null,"currency":null,"format":null})");
}

TEST(Describe, Summaries) {
    auto open = own(SELLER);
    EXPECT_EQ(tovik_mcp::describe::summary(open), "R-1 — no file, 1 line, 119.00 EUR");
    EXPECT_EQ(tovik_mcp::describe::summary_data(open).dump(),
              R"({"name":"R-1","path":null,"readable":true,"in_a_tab":false,"unsaved":false,)"
              R"("commands":0,"lines":1,"amount_due":"119.00","currency":"EUR",)"
              R"("format":"UBL Invoice"})");
    auto tab = own(ubl("<cbc:ID>T</cbc:ID>"), Origin{"/w/t.xml", nullptr});
    tab.tab = InTab{3, true};
    EXPECT_EQ(tovik_mcp::describe::summary(tab),
              "R-1 (in a tab of the window, unsaved) — /w/t.xml, 0 lines, — —");
    EXPECT_EQ(tovik_mcp::describe::commands(0), "0 commands");
    EXPECT_EQ(tovik_mcp::describe::commands(1), "1 command");
    EXPECT_EQ(tovik_mcp::describe::commands(2), "2 commands");
}

// Past a thousand lines the lines are counted a batch at a time, not held as
// one form: the description says what the whole form says, also when the
// first thousand lines leave room for values of later ones.
TEST(Describe, ManyLinesAreCountedAsTheWholeFormCountsThem) {
    struct Case {
        std::string lines;
        std::string_view shown, hidden;
        std::size_t count = 0;
    };
    std::vector<Case> cases(2);
    cases[0].count = 2'500;
    cases[1].count = 1'200;
    for (int i = 1; i <= 2'500; ++i)
        cases[0].lines += fmt::format(
            "<cac:InvoiceLine><cbc:ID>{}</cbc:ID>{}</cac:InvoiceLine>", i,
            i % 3 == 0 ? "<cbc:Note>n</cbc:Note><cac:Item><cbc:Name>x</cbc:Name></cac:Item>" : "");
    cases[0].shown = "BG-25 Invoice line 100\n";
    cases[0].hidden = "Invoice line 1001";
    for (int i = 1; i <= 1'200; ++i)
        cases[1].lines += i <= 1'100 ? std::string("<cac:InvoiceLine/>")
                                     : fmt::format(
                                           "<cac:InvoiceLine><cbc:ID>{}</cbc:ID>"
                                           "</cac:InvoiceLine>",
                                           i);
    cases[1].shown = "BG-25 Invoice line 1199\n";
    cases[1].hidden = "more values are not shown";
    for (const auto& c : cases) {
        const auto text = ubl("<cbc:ID>R-1</cbc:ID>" + c.lines);
        const auto read = tovik_formats::read(text);
        ASSERT_TRUE(read);
        const auto whole =
            tovik_format_en16931::form::FormGroup::build(read->invoice, read->binding);
        // Every filled term here holds one value.
        const std::size_t values = whole.filled_count();
        const auto open = own(text);
        const auto described = tovik_mcp::describe::document(open);
        ASSERT_TRUE(described);
        const auto& [said, data] = *described;
        EXPECT_NE(said.find(fmt::format("{} of {} terms carry a value", whole.filled_count(),
                                        whole.term_count())),
                  std::string::npos)
            << said.substr(0, 200);
        if (values > 200) {
            EXPECT_NE(said.find(fmt::format("\n{} more values are not shown here.", values - 200)),
                      std::string::npos);
        }
        EXPECT_NE(said.find(c.shown), std::string::npos);
        EXPECT_EQ(said.find(c.hidden), std::string::npos);
        EXPECT_EQ(data["terms"], whole.term_count());
        EXPECT_EQ(data["filled"], whole.filled_count());
        EXPECT_EQ(data["values"]["count"], values);
        EXPECT_EQ(data["values"]["shown"], std::min<std::size_t>(values, 200));
        // The list, which takes what it says from the description's reading,
        // counts every line, shown or not.
        EXPECT_EQ(tovik_mcp::describe::summary(open),
                  fmt::format("R-1 — no file, {} lines, — —", c.count));
        EXPECT_EQ(tovik_mcp::describe::summary_data(open)["lines"], c.count);
    }
}
