// Document allowances and charges through the apply pipeline.

#include "support.hpp"

namespace {

using namespace commands_test;

TEST(LinesDocument, AddedChargeAndAllowanceFeedTheirBreakdown) {
    auto charged = apply(fixture(), "add_document_charge",
                         {{"amount", "10"},
                          {"vat_category", " S "},
                          {"vat_rate", "19"},
                          {"reason", " Freight "},
                          {"percentage", nullptr}});
    ASSERT_TRUE(charged.ok) << charged.error;
    auto allowed = apply(charged.text, "add_document_allowance",
                         {{"amount", "5.004"},
                          {"base_amount", "50"},
                          {"percentage", "10.0"},
                          {"vat_category", "S"},
                          {"vat_rate", "7"},
                          {"reason_code", "95"}});
    ASSERT_TRUE(allowed.ok) << allowed.error;
    auto invoice = read(allowed.text);
    ASSERT_EQ(invoice.charges.size(), 1u);
    EXPECT_EQ(text_of(invoice.charges[0].amount), "10.00");
    EXPECT_EQ(text_of(invoice.charges[0].vat_category), "S");
    EXPECT_EQ(text_of(invoice.charges[0].reason), "Freight");
    ASSERT_EQ(invoice.allowances.size(), 1u);
    EXPECT_EQ(text_of(invoice.allowances[0].amount), "5.00");
    EXPECT_EQ(text_of(invoice.allowances[0].base_amount), "50.00");
    EXPECT_EQ(text_of(invoice.allowances[0].percentage), "10.0");
    EXPECT_EQ(text_of(invoice.allowances[0].reason_code), "95");
    EXPECT_EQ(text_of(invoice.vat_breakdowns[0].taxable_amount), "110.00");
    EXPECT_EQ(text_of(invoice.vat_breakdowns[0].tax_amount), "20.90");
    EXPECT_EQ(text_of(invoice.vat_breakdowns[1].taxable_amount), "95.00");
    // The allowance changed the category's taxable amount: the stated 7.00,
    // though within one unit, belonged to the old one and gives way to 6.65.
    EXPECT_EQ(text_of(invoice.vat_breakdowns[1].tax_amount), "6.65");
    EXPECT_EQ(text_of(invoice.totals->allowance_total), "5.00");
    EXPECT_EQ(text_of(invoice.totals->charge_total), "10.00");
    EXPECT_EQ(text_of(invoice.totals->amount_due), "232.55");
}

TEST(LinesDocument, ChargeOfACategoryWithoutEntryOpensNone) {
    auto out = apply(fixture(), "add_document_charge",
                     {{"amount", "10"}, {"vat_category", "S"}, {"vat_rate", "16"}});
    ASSERT_TRUE(out.ok) << out.error;
    // S has entries, so one at 16 % is opened for the charge.
    EXPECT_EQ(read(out.text).vat_breakdowns.size(), 3u);
    auto exempt =
        apply(fixture(), "add_document_charge", {{"amount", "10"}, {"vat_category", "E"}});
    ASSERT_TRUE(exempt.ok) << exempt.error;
    EXPECT_EQ(read(exempt.text).vat_breakdowns.size(), 2u);
}

TEST(LinesDocument, Refusals) {
    struct Case {
        const char* tool;
        Json arguments;
        const char* error;
    };
    const Case cases[] = {
        {"add_document_charge", {{"amount", " "}, {"vat_category", "S"}}, "BT-99 is missing"},
        {"add_document_charge", {{"amount", "1"}, {"vat_category", ""}}, "BT-102 is missing"},
        {"add_document_allowance",
         {{"amount", "x"}, {"vat_category", "S"}},
         "BT-92 is not a number: \"x\""},
        {"add_document_allowance",
         {{"amount", "1"}, {"vat_category", "S"}, {"vat_rate", "%"}},
         "BT-96 is not a number: \"%\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(apply(fixture(), c.tool, c.arguments).error, c.error);
    }
}

}  // namespace

namespace {

using namespace commands_test;

TEST(LinesDocument, RemoveAChargeByPosition) {
    auto charged = apply(fixture(), "add_document_charge",
                         {{"amount", "10"}, {"vat_category", "S"}, {"vat_rate", "19"}});
    ASSERT_TRUE(charged.ok) << charged.error;
    EXPECT_EQ(apply(charged.text, "remove_document_charge", {{"at", 1}}).error,
              "there is no charge 2, the invoice carries 1");
    EXPECT_EQ(apply(charged.text, "remove_document_allowance", {{"at", 0}}).error,
              "there is no allowance 1, the invoice carries 0");
    auto removed = apply(charged.text, "remove_document_charge", {{"at", 0}});
    ASSERT_TRUE(removed.ok) << removed.error;
    auto invoice = read(removed.text);
    EXPECT_TRUE(invoice.charges.empty());
    // The charge total stays stated, now as zero; derived amounts are never removed.
    EXPECT_EQ(text_of(invoice.totals->charge_total), "0.00");
    EXPECT_EQ(text_of(invoice.totals->amount_due), "226.00");
}

}  // namespace
