// The totals actions through the apply pipeline: paid and rounding amounts,
// the VAT amount in the accounting currency, exemption reasons, and the
// recalculation they end with.

#include "support.hpp"

namespace {

using namespace commands_test;

TEST(LinesTotals, PaidAmountIsWrittenWithCentsAndMovesTheAmountDue) {
    struct Case {
        const char* given;
        const char* paid;  // BT-113 afterwards
        const char* due;   // BT-115 afterwards
        const char* error;
    };
    const Case cases[] = {
        {"100", "100.00", "126.00", ""},
        {" 12.340 ", "12.34", "213.66", ""},
        {"12.345", "", "", "\"12.345\" is not an amount with at most two decimals"},
        {"ten", "", "", "\"ten\" is not an amount with at most two decimals"},
        {"2000000000000", "", "", "BT-113 is too large to work out: 2000000000000.00"},
    };
    const std::string base = fixture();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        auto out = apply(base, "set_paid_amount", {{"paid_amount", c.given}});
        if (*c.error) {
            EXPECT_FALSE(out.ok);
            EXPECT_EQ(out.error, c.error);
            continue;
        }
        ASSERT_TRUE(out.ok) << out.error;
        auto invoice = read(out.text);
        ASSERT_TRUE(invoice.totals);
        EXPECT_EQ(text_of(invoice.totals->paid_amount), c.paid);
        EXPECT_EQ(text_of(invoice.totals->amount_due), c.due);
    }
}

TEST(LinesTotals, EmptyPaidAmountRemovesItAndTheDueAmountFollows) {
    auto paid = apply(fixture(), "set_paid_amount", {{"paid_amount", "26"}});
    ASSERT_TRUE(paid.ok) << paid.error;
    EXPECT_EQ(text_of(read(paid.text).totals->amount_due), "200.00");
    auto removed = apply(paid.text, "set_paid_amount", {{"paid_amount", "  "}});
    ASSERT_TRUE(removed.ok) << removed.error;
    auto invoice = read(removed.text);
    EXPECT_EQ(text_of(invoice.totals->paid_amount), "<absent>");
    EXPECT_EQ(text_of(invoice.totals->amount_due), "226.00");
    EXPECT_EQ(removed.text, fixture());
}

TEST(LinesTotals, RoundingAmountMovesTheAmountDue) {
    auto out = apply(fixture(), "set_rounding_amount", {{"rounding_amount", "-0.02"}});
    ASSERT_TRUE(out.ok) << out.error;
    auto invoice = read(out.text);
    EXPECT_EQ(text_of(invoice.totals->rounding_amount), "-0.02");
    EXPECT_EQ(text_of(invoice.totals->amount_due), "225.98");
}

TEST(LinesTotals, VatAccountingAmountNeedsAnAccountingCurrency) {
    for (const char* given : {"5", ""}) {
        auto out = apply(fixture(), "set_vat_accounting_amount",
                         {{"vat_amount_accounting_currency", given}});
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, "without an accounting currency (BT-6) there is no amount to convert");
    }
}

TEST(LinesTotals, RecalculateTotalsChangesNothingWhenTheTotalsAgree) {
    auto out = apply(fixture(), "recalculate_totals", Json::object());
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.text, fixture());
}

TEST(LinesTotals, RecalculateTotalsRepairsWrongTotals) {
    std::string broken = fixture();
    const std::string from = "<cbc:TaxInclusiveAmount currencyID=\"EUR\">226.00";
    broken.replace(broken.find(from), from.size(),
                   "<cbc:TaxInclusiveAmount currencyID=\"EUR\">999");
    auto out = apply(broken, "recalculate_totals", Json::object());
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.text, fixture());
}

TEST(LinesTotals, ExemptionReasonFindsItsBreakdown) {
    struct Case {
        Json arguments;
        const char* error;
    };
    const Case cases[] = {
        {{{"category", "e"}}, "\"e\" is on no list for BT-118"},
        {{{"category", " "}}, "BT-118 is missing"},
        {{{"category", "S"}}, "BT-119 is missing"},
        {{{"category", "E"}, {"rate", "5"}}, "no breakdown with category E at 5 %"},
        {{{"category", "E"}}, "no breakdown with category E"},
        {{{"category", "S"}, {"rate", "16"}}, "no breakdown with category S at 16 %"},
        {{{"category", "S"}, {"rate", "x"}}, "BT-119 is not a number: \"x\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.dump());
        auto out = apply(fixture(), "set_vat_exemption_reason", c.arguments);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, c.error);
    }
    auto out = apply(fixture(), "set_vat_exemption_reason",
                     {{"category", "S"},
                      {"rate", "7.0"},
                      {"exemption_reason", " Reduced "},
                      {"exemption_reason_code", nullptr}});
    ASSERT_TRUE(out.ok) << out.error;
    auto invoice = read(out.text);
    EXPECT_EQ(text_of(invoice.vat_breakdowns[1].exemption_reason), "Reduced");
    EXPECT_EQ(text_of(invoice.vat_breakdowns[0].exemption_reason), "<absent>");
}

TEST(LinesTotals, SummariesAndHeadlines) {
    auto summary = [](std::string_view tool, Json arguments) {
        auto meta = tovik_commands::meta::Meta::from_tool(tool, std::move(arguments));
        EXPECT_TRUE(meta);
        std::string out = meta->headline() + ":";
        for (const auto& item : meta->arguments())
            out += std::string(item.kind == tovik_commands::meta::action::Argument::Kind::Amount
                                   ? " money "
                                   : " text ") +
                   item.text;
        return out;
    };
    EXPECT_EQ(summary("set_paid_amount", {{"paid_amount", " 10 "}}),
              "Change the prepaid amount: money 10");
    EXPECT_EQ(summary("set_paid_amount", {{"paid_amount", ""}}),
              "Change the prepaid amount: text Anzahlung entfernt");
    EXPECT_EQ(summary("set_rounding_amount", {{"rounding_amount", ""}}),
              "Change the rounding amount: text Rundungsbetrag entfernt");
    EXPECT_EQ(summary("set_vat_accounting_amount", {{"vat_amount_accounting_currency", ""}}),
              "Change the VAT amount in the accounting currency: money ");
    EXPECT_EQ(summary("set_vat_exemption_reason", {{"category", "E"},
                                                   {"exemption_reason", " "},
                                                   {"exemption_reason_code", "VATEX-EU-132"}}),
              "Change the exemption reason for E: text VATEX-EU-132");
    EXPECT_EQ(summary("set_vat_exemption_reason", {{"category", "E"}}),
              "Change the exemption reason for E: text Grund entfernt");
    EXPECT_EQ(summary("recalculate_totals", Json::object()), "Work the totals out again:");
}

}  // namespace
