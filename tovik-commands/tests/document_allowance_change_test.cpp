// Changing document allowances and charges through the apply pipeline.

#include <tovik_commands/meta/allowances_charges/set_document_allowance.hpp>
#include <tovik_commands/meta/allowances_charges/set_document_charge.hpp>

#include "support.hpp"

namespace {

using namespace commands_test;

std::string with_allowance() {
    auto out = apply(fixture(), "add_document_allowance",
                     {{"amount", "5"},
                      {"base_amount", "50"},
                      {"percentage", "10"},
                      {"vat_category", "S"},
                      {"vat_rate", "19"},
                      {"reason", "Loyalty"},
                      {"reason_code", "95"}});
    EXPECT_TRUE(out.ok) << out.error;
    return out.text;
}

TEST(DocumentAllowanceChange, ChangeKeepsLeftOutFieldsAndClearsBlankOnes) {
    auto out = apply(with_allowance(), "set_document_allowance",
                     {{"at", 0},
                      {"amount", "0.125"},
                      {"base_amount", ""},
                      {"vat_category", " S "},
                      {"vat_rate", "19.0"},
                      {"reason", " "}});
    ASSERT_TRUE(out.ok) << out.error;
    auto invoice = read(out.text);
    ASSERT_EQ(invoice.allowances.size(), 1u);
    const auto& a = invoice.allowances[0];
    EXPECT_EQ(text_of(a.amount), "0.13");
    EXPECT_EQ(text_of(a.base_amount), "<absent>");
    EXPECT_EQ(text_of(a.percentage), "10");
    EXPECT_EQ(text_of(a.vat_category), "S");
    EXPECT_EQ(text_of(a.vat_rate), "19.0");
    EXPECT_EQ(text_of(a.reason), "<absent>");
    EXPECT_EQ(text_of(a.reason_code), "95");
    EXPECT_EQ(text_of(invoice.totals->allowance_total), "0.13");
}

TEST(DocumentAllowanceChange, ChangeACharge) {
    auto charged = apply(fixture(), "add_document_charge",
                         {{"amount", "10"}, {"vat_category", "S"}, {"vat_rate", "19"}});
    ASSERT_TRUE(charged.ok) << charged.error;
    auto out = apply(charged.text, "set_document_charge",
                     {{"at", 0},
                      {"amount", "-0.125"},
                      {"base_amount", "80"},
                      {"percentage", "7"},
                      {"vat_category", "S"},
                      {"reason", " Freight "}});
    ASSERT_TRUE(out.ok) << out.error;
    auto invoice = read(out.text);
    ASSERT_EQ(invoice.charges.size(), 1u);
    const auto& c = invoice.charges[0];
    EXPECT_EQ(text_of(c.amount), "-0.13");
    EXPECT_EQ(text_of(c.base_amount), "80.00");
    EXPECT_EQ(text_of(c.percentage), "7");
    EXPECT_EQ(text_of(c.vat_rate), "19");
    EXPECT_EQ(text_of(c.reason), "Freight");
}

TEST(DocumentAllowanceChange, ChangeRefusalsAndHeadline) {
    const std::string allowed = with_allowance();
    struct Case {
        const char* tool;
        Json arguments;
        const char* error;
    };
    const Case cases[] = {
        {"set_document_charge",
         {{"at", 0}, {"amount", "1"}, {"vat_category", "S"}},
         "there is no charge 1, the invoice carries 0"},
        {"set_document_allowance",
         {{"at", 1}, {"amount", "1"}, {"vat_category", "S"}},
         "there is no allowance 2, the invoice carries 1"},
        {"set_document_allowance",
         {{"at", 0}, {"amount", " "}, {"vat_category", ""}},
         "BT-92 is missing"},
        {"set_document_allowance",
         {{"at", 0}, {"amount", "1"}, {"vat_category", ""}, {"vat_rate", "x"}},
         "BT-95 is missing"},
        {"set_document_allowance",
         {{"at", 0}, {"amount", "1"}, {"vat_category", "S"}, {"percentage", "x"}},
         "BT-94 is not a number: \"x\""},
        {"set_document_allowance",
         {{"at", 0}, {"amount", "1000000000000.005"}, {"vat_category", "S"}},
         "BT-92 is too large to work out: 1000000000000.01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        auto out = apply(allowed, c.tool, c.arguments);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, c.error);
    }
}

// With two bad arguments the first check names the refusal: a charge checks
// its base amount and percentage before its category, an allowance after it.
TEST(DocumentAllowanceChange, AddRefusesWithTheFirstFailingCheck) {
    struct Case {
        const char* tool;
        Json arguments;
        const char* error;
    };
    const Case cases[] = {
        {"add_document_charge",
         {{"amount", "1"}, {"base_amount", "x"}, {"vat_category", " "}},
         "BT-100 is not a number: \"x\""},
        {"add_document_charge",
         {{"amount", "1"}, {"percentage", "y"}, {"vat_category", ""}},
         "BT-101 is not a number: \"y\""},
        {"add_document_charge",
         {{"amount", "1"}, {"vat_category", ""}, {"vat_rate", "z"}},
         "BT-102 is missing"},
        {"add_document_allowance",
         {{"amount", "1"}, {"base_amount", "x"}, {"vat_category", " "}},
         "BT-95 is missing"},
        {"add_document_allowance",
         {{"amount", ""}, {"base_amount", "x"}, {"vat_category", ""}},
         "BT-92 is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + ": " + c.error);
        auto out = apply(fixture(), c.tool, c.arguments);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, c.error);
    }
}

TEST(DocumentAllowanceChange, HeadlinesCountFromOne) {
    using tovik_commands::meta::set_document_allowance::SetDocumentAllowance;
    using tovik_commands::meta::set_document_charge::SetDocumentCharge;
    EXPECT_EQ(tovik_commands::meta::set_document_allowance::headline(
                  SetDocumentAllowance{.at = 2,
                                       .amount = {},
                                       .base_amount = {},
                                       .percentage = {},
                                       .vat_category = {},
                                       .vat_rate = {},
                                       .reason = {},
                                       .reason_code = {}}),
              "Change allowance 3");
    EXPECT_EQ(
        tovik_commands::meta::set_document_charge::headline(SetDocumentCharge{.at = 0,
                                                                              .amount = {},
                                                                              .base_amount = {},
                                                                              .percentage = {},
                                                                              .vat_category = {},
                                                                              .vat_rate = {},
                                                                              .reason = {},
                                                                              .reason_code = {}}),
        "Change charge 1");
}

}  // namespace
