// A stated tax amount within one currency unit of the computed one is the
// issuer's rounding: it stands on the categories an action left as they were,
// and is worked out anew where the action changed the taxable amount or the
// rate, and by a rebuild of the breakdown.

#include <tovik_commands/recalculate.hpp>

#include "support.hpp"

namespace {

using namespace commands_test;

// The sample's 21 % entry states 9.74 (46.37 × 21 % = 9.7377); this copy
// states the issuer's own 9.70 instead.
std::string rounded_by_issuer() {
    std::string text = commands_test::ubl_sample();
    const std::string stated = R"(<cbc:TaxAmount currencyID="EUR">9.74</cbc:TaxAmount>)";
    text.replace(text.find(stated), stated.size(),
                 R"(<cbc:TaxAmount currencyID="EUR">9.70</cbc:TaxAmount>)");
    return text;
}

TEST(StaleVat, StatedTaxStandsOnlyOnUntouchedCategories) {
    struct Case {
        const char* name;
        std::string text;
        const char* tool;
        Json arguments;
        const char* tax6;   // BT-117 of the 6 % entry
        const char* tax21;  // BT-117 of the 21 % entry
        const char* total;  // BT-112
    };
    const Json more = {{"line", "1"}, {"quantity", "3"}};
    const Case cases[] = {
        // 193.18 × 6 % = 11.5908: the stated 10.99 belonged to 183.23.
        {"quantity raised", commands_test::ubl_sample(), "set_line_quantity", more, "11.59", "9.74",
         "260.88"},
        {"quantity raised, other category rounded by the issuer", rounded_by_issuer(),
         "set_line_quantity", more, "11.59", "9.70", "260.84"},
        {"no category touched",
         rounded_by_issuer(),
         "set_invoice_number",
         {{"number", "TOSL108-B"}},
         "10.99",
         "9.70",
         "250.29"},
        {"breakdown rebuilt", rounded_by_issuer(), "rebuild_vat_breakdown", Json::object(), "10.99",
         "9.74", "250.33"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = apply(c.text, c.tool, c.arguments);
        ASSERT_TRUE(out.ok) << out.error;
        const Invoice invoice = read(out.text);
        ASSERT_EQ(invoice.vat_breakdowns.size(), 2u);
        EXPECT_EQ(text_of(invoice.vat_breakdowns[0].tax_amount), c.tax6);
        EXPECT_EQ(text_of(invoice.vat_breakdowns[1].tax_amount), c.tax21);
        ASSERT_TRUE(invoice.totals.has_value());
        EXPECT_EQ(text_of(invoice.totals->total_with_vat), c.total);
    }
}

TEST(StaleVat, RebuildOnAnExactBreakdownHasNothingToDo) {
    const std::string text = commands_test::ubl_sample();
    auto out = apply(text, "rebuild_vat_breakdown", Json::object());
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.text, text);
}

}  // namespace
