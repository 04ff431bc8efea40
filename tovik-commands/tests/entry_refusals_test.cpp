// Refusals of the actions that change or remove an entry they find by its
// position or by its text: the message names the entry and what there is.

#include <gtest/gtest.h>

#include "support.hpp"

namespace {

using namespace commands_test;

TEST(EntryRefusals, AnEntryThatIsNotThereIsRefusedWithWhatThereIs) {
    std::string doc(sample(UBL_SAMPLE));
    doc = applied(doc, "add_line_attribute", R"({"line": "1", "name": "Colour", "value": "red"})");
    doc =
        applied(doc, "add_line_attribute", R"({"line": "1", "name": " Colour ", "value": "blue"})");
    doc = applied(doc, "add_line_classification",
                  R"({"line": "1", "identifier": "8471", "scheme": "HS"})");
    doc = applied(doc, "add_line_classification",
                  R"({"line": "1", "identifier": "8471", "scheme": "CV"})");
    const Invoice invoice = read(doc);
    ASSERT_EQ(invoice.notes.size(), 1u);
    ASSERT_TRUE(invoice.payment_instructions);
    ASSERT_EQ(invoice.payment_instructions->credit_transfers.size(), 2u);
    ASSERT_TRUE(invoice.supporting_documents.empty());
    ASSERT_TRUE(invoice.preceding_invoices.empty());

    struct Case {
        const char* tool;
        const char* arguments;
        const char* refusal;
    };
    const Case cases[] = {
        {"set_note", R"({"at": 1, "note": "x"})", "there is no note 2, the invoice carries 1"},
        {"remove_note", R"({"at": 3})", "there is no note 4, the invoice carries 1"},
        {"set_credit_transfer", R"({"at": 2, "account_identifier": "DE02"})",
         "there is no bank account 3, the invoice names 2"},
        {"remove_credit_transfer", R"({"at": 5})",
         "there is no bank account 6, the invoice names 2"},
        {"set_supporting_document", R"({"at": 0, "reference": "R"})",
         "there is no document 1, the invoice carries 0"},
        {"remove_supporting_document", R"({"at": 0})",
         "there is no document 1, the invoice carries 0"},
        {"remove_preceding_invoice", R"({"at": 0})",
         "there is no reference 1, the invoice carries 0"},
        {"set_line_attribute", R"({"line": "1", "name": "Size", "value": "L"})",
         "the line has no attribute \"Size\""},
        {"remove_line_attribute", R"({"line": "1", "name": "Colour"})",
         "the line has several attributes \"Colour\""},
        {"set_line_attribute", R"({"line": "2", "name": "Colour", "value": "L"})",
         "the line has no attribute \"Colour\""},
        {"remove_line_classification", R"({"line": "1", "identifier": " 8471"})",
         "the line has several classifications \"8471\""},
        {"remove_line_classification", R"({"line": "2", "identifier": "8471"})",
         "the line has no classification \"8471\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(refusal(doc, c.tool, c.arguments), c.refusal);
    }
}

}  // namespace
