// Delivery, payment instruction and supporting document actions on UBL and
// CII invoices, through the apply pipeline.

#include <fmt/core.h>

#include <tovik_commands/meta/payment/set_payment_card.hpp>

#include "support.hpp"

namespace {

using namespace commands_test;

struct Syntax {
    std::string_view name;
    std::string_view start, end;  // 2025-01-01 and 2025-01-31 in the syntax's style
};
constexpr Syntax SYNTAXES[] = {{"ubl", "2025-01-01", "2025-01-31"},
                               {"cii", "20250101", "20250131"}};

TEST(DeliveryActions, DatesInTheSyntaxStyleAndThePeriodOrder) {
    for (const auto& s : SYNTAXES) {
        auto doc =
            applied(small(s.name), "set_delivery", R"({"period": {"start_date": "20250101"}})");
        auto delivery = read(doc).delivery;
        ASSERT_TRUE(delivery.invoicing_period) << s.name;
        EXPECT_EQ(text_of(delivery.invoicing_period->start_date), s.start) << s.name;

        // A new end date is written before the start date goes, so the
        // period never falls away in between.
        doc = applied(doc, "set_delivery",
                      R"({"period": {"start_date": "", "end_date": "2025-01-31"}})");
        delivery = read(doc).delivery;
        ASSERT_TRUE(delivery.invoicing_period) << s.name;
        EXPECT_FALSE(delivery.invoicing_period->start_date) << s.name;
        EXPECT_EQ(text_of(delivery.invoicing_period->end_date), s.end) << s.name;

        // Emptying the last date removes the period.
        doc = applied(doc, "set_delivery", R"({"period": {"end_date": ""}})");
        EXPECT_FALSE(read(doc).delivery.invoicing_period) << s.name;

        // An empty period changes nothing.
        auto same = run(doc, "set_delivery", R"({"period": {}})");
        ASSERT_TRUE(same);
        EXPECT_EQ(same->text, doc);

        // A bad date refuses the whole action, the name included.
        EXPECT_EQ(refusal(doc, "set_delivery",
                          R"({"deliver_to_name": "X", "actual_delivery_date": "2025-02-30"})"),
                  "BT-72 is not a date: \"2025-02-30\"");

        doc = applied(doc, "remove_delivery", "{}");
        delivery = read(doc).delivery;
        EXPECT_FALSE(delivery.invoicing_period) << s.name;
        auto again = run(doc, "remove_delivery", "{}");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->text, doc);
    }
    auto named = applied(small("ubl"), "set_delivery",
                         R"({"deliver_to_name": " Lager ", "actual_delivery_date": "20250101"})");
    EXPECT_EQ(text_of(read(named).delivery.deliver_to_name), "Lager");
    EXPECT_EQ(text_of(read(named).delivery.actual_delivery_date), "2025-01-01");
    named = applied(named, "set_delivery",
                    R"({"address": {"line1": "Dock 4", "city": "Hamburg", "country": "DE"}})");
    const auto address = read(named).delivery.deliver_to_address;
    ASSERT_TRUE(address);
    EXPECT_EQ(text_of(address->city), "Hamburg");
    EXPECT_EQ(text_of(address->line1), "Dock 4");
    const auto removed = applied(named, "remove_delivery", "{}");
    const auto gone = read(removed).delivery;
    EXPECT_FALSE(gone.deliver_to_name || gone.actual_delivery_date || gone.deliver_to_address);
    named = applied(named, "set_delivery", R"({"address": null, "actual_delivery_date": ""})");
    named = applied(named, "remove_delivery", "{}");
    EXPECT_EQ(named, small("ubl"));
    EXPECT_EQ(summary("set_delivery", "{}"), std::vector<std::string>{"no delivery details"});
    EXPECT_EQ(summary("set_delivery", R"({"period": {}})"), std::vector<std::string>{"no period"});
    EXPECT_EQ(
        summary("set_delivery",
                R"({"location_identifier": "L", "period": {"start_date": "a", "end_date": "b"}})"),
        (std::vector<std::string>{"Lieferort L", "a bis b"}));
}

TEST(PaymentActions, MeansAndTheFirstAccountOnly) {
    for (const auto& s : SYNTAXES) {
        const auto base = small(s.name);
        EXPECT_EQ(refusal(base, "add_credit_transfer",
                          R"({"account_identifier": "DE02120300000000202051"})"),
                  "the invoice does not say how it is to be paid — set the payment means first");
        EXPECT_EQ(refusal(base, "set_payment_means", R"({"type_code": "  "})"), "BT-81 is missing");
        auto doc =
            applied(base, "set_payment_means", R"({"type_code": "58", "means_text": "SEPA"})");
        EXPECT_EQ(text_of(read(doc).payment_instructions->type_code), "58") << s.name;
        EXPECT_EQ(refusal(doc, "add_credit_transfer", R"({"account_identifier": " "})"),
                  "BT-84 is missing");
        doc = applied(
            doc, "add_credit_transfer",
            R"({"account_identifier": " DE02 1203 0000 0000 2020 51 ", "account_name": "Muster", "service_provider_identifier": ""})");
        auto payment = *read(doc).payment_instructions;
        ASSERT_EQ(payment.credit_transfers.size(), 1u) << s.name;
        EXPECT_EQ(text_of(payment.credit_transfers[0].account_identifier),
                  "DE02 1203 0000 0000 2020 51")
            << s.name;
        EXPECT_EQ(text_of(payment.credit_transfers[0].account_name), "Muster") << s.name;
        EXPECT_FALSE(payment.credit_transfers[0].service_provider_identifier) << s.name;
        EXPECT_EQ(refusal(doc, "add_credit_transfer", R"({"account_identifier": "DE2"})"),
                  "a second bank account would get a payment instruction of its own, and its "
                  "payment means "
                  "cannot be written here");
        EXPECT_EQ(refusal(doc, "set_credit_transfer", R"({"at": 1, "account_identifier": ""})"),
                  "there is no bank account 2, the invoice names 1");
        doc = applied(
            doc, "set_credit_transfer",
            R"({"at": 0, "account_identifier": "DE75512108001245126199", "account_name": ""})");
        payment = *read(doc).payment_instructions;
        EXPECT_EQ(text_of(payment.credit_transfers[0].account_identifier), "DE75512108001245126199")
            << s.name;
        EXPECT_FALSE(payment.credit_transfers[0].account_name) << s.name;
        // A new means code keeps the account.
        doc = applied(doc, "set_payment_means", R"({"type_code": "30"})");
        payment = *read(doc).payment_instructions;
        EXPECT_EQ(payment.credit_transfers.size(), 1u) << s.name;
        EXPECT_EQ(text_of(payment.means_text), "SEPA") << s.name;
        doc = applied(doc, "remove_credit_transfer", R"({"at": 0})");
        EXPECT_TRUE(read(doc).payment_instructions->credit_transfers.empty()) << s.name;

        doc = applied(doc, "set_remittance_information", R"({"remittance_information": " R-1 "})");
        EXPECT_EQ(text_of(read(doc).payment_instructions->remittance_information), "R-1") << s.name;
        doc = applied(doc, "set_remittance_information", R"({"remittance_information": ""})");
        EXPECT_FALSE(read(doc).payment_instructions->remittance_information) << s.name;
    }
    EXPECT_EQ(summary("set_payment_means", R"({"type_code": "zz9", "means_text": ""})"),
              (std::vector<std::string>{"zz9", "Zahlungsart-Text entfernt"}));
    EXPECT_EQ(summary("set_payment_means", R"({"type_code": "58"})").front().rfind("58 — ", 0), 0u);
}

TEST(PaymentActions, DirectDebit) {
    for (const auto& s : SYNTAXES) {
        auto doc = applied(small(s.name), "set_payment_means", R"({"type_code": "59"})");
        EXPECT_EQ(
            refusal(
                doc, "set_direct_debit",
                R"({"mandate_reference": "M-1", "creditor_identifier": " ", "debited_account": "DE1"})"),
            "BT-90 is missing");
        doc = applied(
            doc, "set_direct_debit",
            R"({"mandate_reference": "M-1", "creditor_identifier": "DE98ZZZ09999999999", "debited_account": "DE02120300000000202051"})");
        const auto debit = read(doc).payment_instructions->direct_debit;
        EXPECT_EQ(text_of(debit.mandate_reference), "M-1") << s.name;
        EXPECT_EQ(text_of(debit.debited_account), "DE02120300000000202051") << s.name;
        doc = applied(doc, "remove_direct_debit", "{}");
        const auto gone = read(doc).payment_instructions->direct_debit;
        EXPECT_FALSE(gone.mandate_reference || gone.creditor_identifier || gone.debited_account)
            << s.name;
        auto again = run(small(s.name), "remove_direct_debit", "{}");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->text, small(s.name));
    }
    EXPECT_EQ(
        summary(
            "set_direct_debit",
            R"({"mandate_reference": "M", "creditor_identifier": "C", "debited_account": "A"})"),
        (std::vector<std::string>{"Mandat M", "creditor C", "A"}));
}

TEST(PaymentActions, CardNumberIsMaskedBeforeItGoesAnywhere) {
    const auto meta =
        make("set_payment_card",
             R"({"primary_account_number": " 4111 1111 1111 1234 ", "holder_name": "A B"})");
    // Neither the record, its summary nor its export keeps the full number.
    EXPECT_EQ(meta.to_arguments()["primary_account_number"], " 4111 11XX XXXX 1234 ");
    EXPECT_EQ(meta.arguments().front().text, "4111 11XX XXXX 1234");
    {
        // A UBL card account needs its network, which the action has no field for.
        auto doc = applied(small("ubl"), "set_payment_means", R"({"type_code": "48"})");
        auto refused = tovik_commands::meta::apply(doc, meta);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(),
                  "Given(\"BT-87\") failed: Requires(\"cbc:NetworkID\")");
    }
    for (const auto& s : {SYNTAXES[1]}) {
        auto doc = applied(small(s.name), "set_payment_means", R"({"type_code": "48"})");
        auto result = tovik_commands::meta::apply(doc, meta);
        ASSERT_TRUE(result) << result.error().message();
        EXPECT_EQ(result->text.find("1111 1111"), std::string::npos);
        const auto card = read(result->text).payment_instructions->payment_card;
        ASSERT_TRUE(card) << s.name;
        EXPECT_EQ(text_of(card->primary_account_number), "4111 11XX XXXX 1234") << s.name;
        EXPECT_EQ(text_of(card->holder_name), "A B") << s.name;
        doc = applied(result->text, "remove_payment_card", "{}");
        EXPECT_FALSE(read(doc).payment_instructions->payment_card) << s.name;
    }
    EXPECT_EQ(tovik_commands::meta::set_payment_card::masked("4111111111111234"),
              "411111XXXXXX1234");
    EXPECT_EQ(tovik_commands::meta::set_payment_card::masked("411111XXXXXX1234"),
              "411111XXXXXX1234");
    EXPECT_EQ(tovik_commands::meta::set_payment_card::masked("1234"), "1234");
}

TEST(SupportingDocuments, AddChangeAndRemove) {
    for (const auto& s : SYNTAXES) {
        auto doc = applied(small(s.name), "add_supporting_document", R"({"reference": " D-1 "})");
        auto docs = read(doc).supporting_documents;
        ASSERT_EQ(docs.size(), 1u) << s.name;
        EXPECT_EQ(text_of(docs[0].reference), "D-1");
        EXPECT_EQ(refusal(doc, "add_supporting_document", R"({"reference": "  "})"),
                  "BT-122 is missing");
        doc = applied(
            doc, "add_supporting_document",
            R"({"reference": "D-2", "description": "Lieferschein", "attached_document": "aGVsbG8=", "attached_document_mime_code": "application/pdf", "attached_document_filename": "a.pdf"})");
        docs = read(doc).supporting_documents;
        ASSERT_EQ(docs.size(), 2u) << s.name;
        EXPECT_EQ(text_of(docs[1].attached_document_mime_code), "application/pdf") << s.name;
        doc = applied(doc, "set_supporting_document",
                      R"({"at": 1, "reference": "D-2", "attached_document_filename": "b.pdf"})");
        docs = read(doc).supporting_documents;
        EXPECT_EQ(text_of(docs[1].attached_document), "aGVsbG8=") << s.name;
        EXPECT_EQ(text_of(docs[1].attached_document_mime_code), "application/pdf") << s.name;
        EXPECT_EQ(text_of(docs[1].attached_document_filename), "b.pdf") << s.name;
        doc = applied(doc, "set_supporting_document",
                      R"({"at": 1, "reference": "D-2", "attached_document": ""})");
        docs = read(doc).supporting_documents;
        EXPECT_FALSE(docs[1].attached_document || docs[1].attached_document_mime_code ||
                     docs[1].attached_document_filename)
            << s.name;
        EXPECT_EQ(text_of(docs[1].description), "Lieferschein") << s.name;
        EXPECT_EQ(refusal(doc, "set_supporting_document", R"({"at": 2, "reference": "x"})"),
                  "there is no document 3, the invoice carries 2");
        doc = applied(doc, "remove_supporting_document", R"({"at": 0})");
        docs = read(doc).supporting_documents;
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(text_of(docs[0].reference), "D-2");
    }
    EXPECT_EQ(make("remove_supporting_document", R"({"at": 0})").headline(), "Remove document 1");
    EXPECT_EQ(
        summary("add_supporting_document",
                R"({"reference": "R", "description": " ", "attached_document_filename": "f"})"),
        (std::vector<std::string>{"R", "f"}));
}

}  // namespace
