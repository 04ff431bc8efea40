// A raw edit of a term that a typed action looks after does what that action
// does: whatever the action writes beside the term follows the raw edit too,
// before the totals do.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <tovik_commands/meta.hpp>

#include "support.hpp"

namespace {

using commands_test::Json;

std::string sample(std::string_view syntax) {
    return syntax == "ubl" ? commands_test::ubl_sample() : commands_test::cii_sample();
}

commands_test::Outcome set_field(std::string_view text, std::string_view key,
                                 std::string_view value) {
    return commands_test::apply(text, "set_field", Json{{"key", key}, {"text", value}});
}

// Every currency an amount of the text states.
std::set<std::string> currencies(const std::string& text) {
    static const std::regex ATTRIBUTE(R"(currencyID="([^"]*)\")");
    std::set<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), ATTRIBUTE);
         it != std::sregex_iterator(); ++it)
        out.insert((*it)[1].str());
    return out;
}

// Each raw edit gives the text, or the refusal, of the typed action that
// guards its term, on both syntaxes. `before` prepares the document.
TEST(RawGuardedTerms, RawEditDoesWhatTheTypedActionDoes) {
    using Step = std::pair<const char*, const char*>;  // tool, arguments
    struct Case {
        const char* name;
        bool small;  // the small invoice instead of the sample
        std::vector<Step> before;
        const char* key;
        const char* text;
        const char* tool;
        const char* arguments;
    };
    const Step accounting_currency{"set_vat_accounting_currency",
                                   R"({"vat_accounting_currency": "USD"})"};
    const Step accounting_amount{"set_vat_accounting_amount",
                                 R"({"vat_amount_accounting_currency": "25.00"})"};
    const Step tax_point_code{"set_tax_point_date", R"({"vat_point_date_code": "3"})"};
    const Step tax_point_date{"set_tax_point_date", R"({"vat_point_date": "2025-03-01"})"};
    // clang-format off
    const Case cases[] = {
        {"currency", false, {}, "/BT-5", "BMD", "set_currency", R"({"currency": "BMD"})"},
        {"accounting currency removed", false, {accounting_currency, accounting_amount},
         "/BT-6", "", "set_vat_accounting_currency", R"({"vat_accounting_currency": ""})"},
        {"line rate", false, {}, "/BG-25[0]/BG-30/BT-152", "12",
         "set_line_vat", R"({"line": "1", "category_code": "S", "rate": "12"})"},
        {"line category", false, {}, "/BG-25[0]/BG-30/BT-151", "AE",
         "set_line_vat", R"({"line": "1", "category_code": "AE", "rate": "6"})"},
        {"allowance rate", true, {}, "/BG-20[0]/BT-96", "7", "set_document_allowance",
         R"({"at": 0, "amount": "10.01", "vat_category": "S", "vat_rate": "7", "reason": "Discount"})"},
        {"type code", false, {}, "/BT-3", "381", "set_invoice_type", R"({"type_code": "381"})"},
        {"tax point date", false, {tax_point_code}, "/BT-7", "2025-03-01",
         "set_tax_point_date", R"({"vat_point_date": "2025-03-01"})"},
        {"tax point code", false, {tax_point_date}, "/BT-8", "3",
         "set_tax_point_date", R"({"vat_point_date_code": "3"})"},
    };
    // clang-format on
    for (const auto& c : cases) {
        for (std::string_view syntax : {"ubl", "cii"}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::string(syntax));
            std::string text = c.small ? commands_test::small(syntax) : sample(syntax);
            for (const auto& [tool, arguments] : c.before)
                text = commands_test::applied(text, tool, arguments);
            const auto typed = commands_test::apply(text, c.tool, Json::parse(c.arguments));
            const auto raw = set_field(text, c.key, c.text);
            EXPECT_EQ(raw.ok, typed.ok) << raw.error << typed.error;
            if (raw.ok != typed.ok) continue;
            EXPECT_EQ(raw.error, typed.error);
            EXPECT_TRUE(raw.text == typed.text) << "raw and typed edits differ";
            if (raw.ok) {
                EXPECT_NE(raw.text, text);
            }
        }
    }
}

// A UBL invoice cannot carry the credit note's own type code: the raw edit is
// refused as the typed one is, naming the way that works.
TEST(RawGuardedTerms, CreditNoteCodeOnAUblInvoiceIsRefusedWithTheWayOut) {
    const auto raw = set_field(commands_test::ubl_sample(), "/BT-3", " 381 ");
    ASSERT_FALSE(raw.ok);
    EXPECT_NE(raw.error.find("`make_credit_note`"), std::string::npos) << raw.error;
}

// The currency and back again: the document is what it was, byte for byte,
// and meanwhile every amount states the new currency, the VAT total once.
TEST(RawGuardedTerms, CurrencyRoundTripLeavesTheTextAsItWas) {
    struct Case {
        const char* syntax;
        const char* vat_total;  // the element of the VAT total, as it opens
    };
    const Case cases[] = {{"ubl", "<cbc:TaxAmount currencyID=\"BMD\">20.73</cbc:TaxAmount>"},
                          {"cii", "<ram:TaxTotalAmount currencyID=\"BMD\">20.73<"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.syntax);
        const std::string text = sample(c.syntax);
        const auto there = set_field(text, "/BT-5", "BMD");
        ASSERT_TRUE(there.ok) << there.error;
        EXPECT_EQ(currencies(there.text), std::set<std::string>{"BMD"});
        const auto first = there.text.find(c.vat_total);
        ASSERT_NE(first, std::string::npos);
        EXPECT_EQ(there.text.find(c.vat_total, first + 1), std::string::npos)
            << "a second VAT total";
        EXPECT_EQ(commands_test::text_of(commands_test::read(there.text).totals->vat_total),
                  "20.73");
        const auto back = set_field(there.text, "/BT-5", "EUR");
        ASSERT_TRUE(back.ok) << back.error;
        EXPECT_TRUE(back.text == text) << "the round trip changed the text";
    }
}

}  // namespace
