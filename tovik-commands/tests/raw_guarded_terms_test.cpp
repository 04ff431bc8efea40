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
        {"line rate as the typed action writes it", false, {}, "/BG-25[0]/BG-30/BT-152", "+012.50",
         "set_line_vat", R"({"line": "1", "category_code": "S", "rate": "+012.50"})"},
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

// The same document without its invoice currency.
std::string without_currency(std::string_view syntax) {
    static const std::regex UBL("<cbc:DocumentCurrencyCode>[^<]*</cbc:DocumentCurrencyCode>");
    static const std::regex CII("<ram:InvoiceCurrencyCode>[^<]*</ram:InvoiceCurrencyCode>");
    const std::string text = sample(syntax);
    std::string out = std::regex_replace(text, syntax == "ubl" ? UBL : CII, "");
    EXPECT_NE(out, text);
    return out;
}

// What the typed action refuses, the raw edit of its term refuses in the
// same words, before anything is written: no invoice currency (which would
// restate every amount in none), a line's VAT category that is empty or on
// no list (which would close the breakdown entry that taxed the line).
TEST(RawGuardedTerms, RefusedInTheWordsOfTheTypedAction) {
    struct Case {
        const char* name;
        bool no_currency;  // the document states no invoice currency
        const char* key;
        const char* text;
        const char* tool;
        const char* arguments;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"currency emptied", false, "/BT-5", "", "set_currency", R"({"currency": ""})",
         "BT-5 is missing"},
        {"currency blank", false, "/BT-5#0", "  ", "set_currency", R"({"currency": "  "})",
         "BT-5 is missing"},
        {"no currency to empty", true, "/BT-5", "", "set_currency", R"({"currency": ""})",
         "BT-5 is missing"},
        {"line category emptied", false, "/BG-25[0]/BG-30/BT-151", " ", "set_line_vat",
         R"({"line": "1", "category_code": " ", "rate": "19"})", "BT-151 is missing"},
        {"line category on no list", false, "/BG-25[0]/BG-30/BT-151", "XX", "set_line_vat",
         R"({"line": "1", "category_code": "XX", "rate": "19"})",
         "\"XX\" is on no list for BT-151"},
    };
    // clang-format on
    for (const auto& c : cases) {
        for (std::string_view syntax : {"ubl", "cii"}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::string(syntax));
            const std::string text = c.no_currency ? without_currency(syntax) : sample(syntax);
            const auto raw = set_field(text, c.key, c.text);
            const auto typed = commands_test::apply(text, c.tool, Json::parse(c.arguments));
            EXPECT_FALSE(raw.ok);
            EXPECT_EQ(raw.error, c.message);
            EXPECT_FALSE(typed.ok);
            EXPECT_EQ(typed.error, c.message);
        }
    }
}

// The price discount follows a raw net or gross price as the price action
// works it out (the gross price less the net price) and goes with the gross
// price; a net price is written in the price action's text. The texts are
// those of the typed action, byte for byte, in both syntaxes (where a new
// gross price and its discount each need the other's element).
TEST(RawGuardedTerms, PriceDiscountFollowsTheNetAndGrossPrice) {
    struct Step {
        const char* key;
        const char* text;
        const char* typed;  // the arguments of set_line_price for the same change
        const char* net;    // the line's net, gross price and discount afterwards
        const char* gross;
        const char* discount;
    };
    constexpr const char* ABSENT = "<absent>";
    // clang-format off
    const Step steps[] = {
        {"/BG-25[0]/BG-29/BT-146", "+8", R"({"line": "1", "net_price": "+8"})", "8", ABSENT, ABSENT},
        {"/BG-25[0]/BG-29/BT-148", "10.00",
         R"({"line": "1", "net_price": "8", "gross_price": "10.00"})", "8", "10.00", "2.00"},
        {"/BG-25[0]/BG-29/BT-146", "7.5", R"({"line": "1", "net_price": "7.5"})",
         "7.5", "10.00", "2.50"},
        {"/BG-25[0]/BG-29/BT-148", "", R"({"line": "1", "net_price": "7.5", "gross_price": ""})",
         "7.5", ABSENT, ABSENT},
    };
    // clang-format on
    for (std::string_view syntax : {"ubl", "cii"}) {
        std::string text = sample(syntax);
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string(syntax) + " " + step.key + " " + step.text);
            const auto raw = set_field(text, step.key, step.text);
            ASSERT_TRUE(raw.ok) << raw.error;
            const auto typed =
                commands_test::apply(text, "set_line_price", Json::parse(step.typed));
            ASSERT_TRUE(typed.ok) << typed.error;
            EXPECT_TRUE(raw.text == typed.text) << "raw and typed edits differ";
            const auto line = commands_test::read(raw.text).lines.at(0);
            ASSERT_TRUE(line.price);
            EXPECT_EQ(commands_test::text_of(line.price->net_price), step.net);
            EXPECT_EQ(commands_test::text_of(line.price->gross_price), step.gross);
            EXPECT_EQ(commands_test::text_of(line.price->price_discount), step.discount);
            text = raw.text;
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
