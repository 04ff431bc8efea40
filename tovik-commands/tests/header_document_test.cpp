// Header, reference, note, currency and document-kind actions on UBL and CII
// invoices, through the apply pipeline.

#include <algorithm>

#include <fmt/core.h>
#include <fmt/ranges.h>

#include "support.hpp"

namespace {

using namespace commands_test;

struct Syntax {
    std::string_view name;
    std::string_view date;  // 2025-03-01 in the syntax's style
};
constexpr Syntax SYNTAXES[] = {{"ubl", "2025-03-01"}, {"cii", "20250301"}};

TEST(HeaderActions, InvoiceNumberAndBuyerReferenceAreWrittenTrimmed) {
    for (const auto& s : SYNTAXES) {
        auto doc = applied(small(s.name), "set_invoice_number", R"({"number": "  R-2024-17 "})");
        doc = applied(doc, "set_buyer_reference", R"({"buyer_reference": " 04011000-12345-03 "})");
        const auto invoice = read(doc);
        EXPECT_EQ(text_of(invoice.number), "R-2024-17") << s.name;
        EXPECT_EQ(text_of(invoice.buyer_reference), "04011000-12345-03") << s.name;
        doc = applied(doc, "set_buyer_reference", R"({"buyer_reference": "  "})");
        EXPECT_FALSE(read(doc).buyer_reference) << s.name;
    }
    EXPECT_EQ(summary("set_invoice_number", R"({"number": " R-2024-17 "})"),
              std::vector<std::string>{"Nummer R-2024-17"});
    EXPECT_EQ(summary("set_buyer_reference", R"({"buyer_reference": ""})"),
              std::vector<std::string>{"buyer reference removed"});
}

// A huge number is written whole, but its summary cites only its start and
// its length.
TEST(HeaderActions, TheSummaryOfAHugeInvoiceNumberCitesItShortened) {
    const std::string number(1'000'000, '7');
    const auto shown = summary("set_invoice_number", fmt::format(R"({{"number": "{}"}})", number));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], fmt::format("Nummer \"{}…\" (1000000 characters)", std::string(100, '7')));
    const std::string hundred(100, '7');
    EXPECT_EQ(summary("set_invoice_number", fmt::format(R"({{"number": "{}"}})", hundred)),
              std::vector<std::string>{"Nummer " + hundred});
}

TEST(HeaderActions, DatesAreWrittenInTheSyntaxStyle) {
    for (const auto& s : SYNTAXES) {
        for (std::string_view given : {"2025-03-01", " 20250301 "}) {
            auto doc = applied(small(s.name), "set_issue_date",
                               fmt::format(R"({{"issue_date": "{}"}})", given));
            doc = applied(doc, "set_due_date", fmt::format(R"({{"due_date": "{}"}})", given));
            const auto invoice = read(doc);
            EXPECT_EQ(text_of(invoice.issue_date), s.date) << s.name << given;
            EXPECT_EQ(text_of(invoice.due_date), s.date) << s.name << given;
            doc = applied(doc, "set_due_date", R"({"due_date": ""})");
            EXPECT_FALSE(read(doc).due_date);
        }
        for (std::string_view bad : {"01.03.2025", "", "2025-02-30", "2025-3-01"}) {
            EXPECT_EQ(refusal(small(s.name), "set_issue_date",
                              fmt::format(R"({{"issue_date": "{}"}})", bad)),
                      fmt::format("BT-2 is not a date: \"{}\"", bad));
        }
    }
}

TEST(HeaderActions, TaxPointIsADateOrACode) {
    for (const auto& s : SYNTAXES) {
        const auto base = small(s.name);
        // Both absent: nothing changes.
        auto none = run(base, "set_tax_point_date", "{}");
        ASSERT_TRUE(none);
        EXPECT_EQ(none->text, base);
        auto doc = applied(base, "set_tax_point_date",
                           R"({"vat_point_date": "2025-03-01", "vat_point_date_code": ""})");
        EXPECT_EQ(text_of(read(doc).vat_point_date), s.date);
        doc = applied(doc, "set_tax_point_date",
                      R"({"vat_point_date": "", "vat_point_date_code": "432"})");
        EXPECT_FALSE(read(doc).vat_point_date) << s.name;
        EXPECT_EQ(text_of(read(doc).vat_point_date_code), "432") << s.name;
        EXPECT_EQ(refusal(base, "set_tax_point_date",
                          R"({"vat_point_date": "2025-03-01", "vat_point_date_code": "432"})"),
                  "the date and the code of the tax point rule each other out");
    }
    EXPECT_EQ(make("set_tax_point_date", "{}").headline(), "Leave the tax point as it is");
    EXPECT_EQ(
        summary("set_tax_point_date", R"({"vat_point_date": " ", "vat_point_date_code": "3"})"),
        std::vector<std::string>{"tax point by code 3"});
}

TEST(HeaderActions, PaymentTermsCheckTheDiscountLines) {
    struct Case {
        std::string_view terms;
        bool accepted;
    };
    const Case cases[] = {
        {"#SKONTO#TAGE=14#PROZENT=2.00#", true},
        {"#SKONTO#TAGE=14#PROZENT=2.00#BASISBETRAG=150.00#", true},
        {"#SKONTO#TAGE=14#PROZENT=2.00#BASISBETRAG=-5.00#", true},
        {"#SKONTO#TAGE=14#PROZENT=2#", false},
        {"#SKONTO#TAGE=14#PROZENT=2.5#", false},
        {"#SKONTO#TAGE=#PROZENT=2.00#", false},
        {"#SKONTO#TAGE=14#PROZENT=2.00", false},
        {"#skonto#tage=14#prozent=2.00#", false},
        {"# a remark", false},
    };
    for (const auto& s : SYNTAXES) {
        const auto base = small(s.name);
        for (const auto& c : cases) {
            const auto args =
                Json{{"payment_terms", "Zahlbar sofort.\n" + std::string(c.terms)}}.dump();
            auto result = run(base, "set_payment_terms", args);
            if (!c.accepted) {
                ASSERT_FALSE(result) << c.terms;
                EXPECT_EQ(result.error().message(),
                          "a cash discount line has to read #SKONTO#TAGE=n#PROZENT=n.nn#");
                continue;
            }
            ASSERT_TRUE(result) << c.terms << ": " << result.error().message();
            const auto written = read(result->text).payment_terms;
            ASSERT_TRUE(written);
            EXPECT_EQ(written->text, "Zahlbar sofort.\n" + std::string(c.terms)) << s.name;
            // A line feed closes a text with discount lines.
            EXPECT_NE(result->text.find(std::string(c.terms) + "\n<"), std::string::npos) << s.name;
        }
        // Words alone are written as they are.
        auto words = applied(base, "set_payment_terms", R"({"payment_terms": " 14 Tage netto "})");
        EXPECT_NE(words.find(">14 Tage netto<"), std::string::npos);
        auto removed = applied(words, "set_payment_terms", R"({"payment_terms": ""})");
        EXPECT_FALSE(read(removed).payment_terms);
    }
}

TEST(HeaderActions, CurrencyAndAccountingCurrency) {
    for (const auto& s : SYNTAXES) {
        auto doc = applied(small(s.name), "set_currency", R"({"currency": " USD "})");
        auto invoice = read(doc);
        EXPECT_EQ(text_of(invoice.currency), "USD") << s.name;
        doc = applied(doc, "set_vat_accounting_currency", R"({"vat_accounting_currency": "EUR"})");
        EXPECT_EQ(text_of(read(doc).vat_accounting_currency), "EUR") << s.name;
        doc = applied(doc, "set_vat_accounting_currency", R"({"vat_accounting_currency": ""})");
        invoice = read(doc);
        EXPECT_FALSE(invoice.vat_accounting_currency) << s.name;
        EXPECT_TRUE(!invoice.totals || !invoice.totals->vat_total_accounting_currency) << s.name;
    }
}

// A currency code is checked against the currency list before anything is
// written; the refusal quotes at most 100 characters of what was given.
TEST(HeaderActions, CurrencyCodesAreOnTheList) {
    const std::string doc = small("ubl");
    const std::string long_code(1000000, 'Q');
    struct Case {
        std::string tool, arguments, message;
    };
    const Case cases[] = {
        {"set_currency", R"({"currency": " X "})", "\"X\" is on no list for BT-5"},
        {"set_currency", R"({"currency": "eur"})", "\"eur\" is on no list for BT-5"},
        {"convert_currency", R"({"currency": "EURO", "rate": "2"})",
         "\"EURO\" is on no list for BT-5"},
        {"set_currency", fmt::format(R"({{"currency": "{}"}})", long_code),
         fmt::format("\"{}…\" (1000000 characters) is on no list for BT-5", std::string(100, 'Q'))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(doc, c.tool, c.arguments), c.message) << c.arguments.substr(0, 40);
}

TEST(HeaderActions, InvoiceTypeRefusesACreditNoteCodeOnAUblInvoice) {
    EXPECT_EQ(refusal(small("ubl"), "set_invoice_type", R"({"type_code": " 381 "})"),
              "381 is a credit note's own code and this document is a UBL invoice, which cannot "
              "carry it. "
              "`make_credit_note` is the way a correction is made here: type 384, the invoice "
              "referenced, "
              "every amount reversed");
    EXPECT_EQ(
        text_of(
            read(applied(small("cii"), "set_invoice_type", R"({"type_code": "381"})")).type_code),
        "381");
    EXPECT_EQ(
        text_of(
            read(applied(small("ubl"), "set_invoice_type", R"({"type_code": "389"})")).type_code),
        "389");
}

TEST(DocumentKind, CreditNoteReversesEveryAmount) {
    for (const auto& s : SYNTAXES) {
        auto result =
            run(small(s.name), "make_credit_note", R"({"number": "G-1", "date": "2025-03-01"})");
        ASSERT_TRUE(result) << s.name << ": " << result.error().message();
        const auto invoice = read(result->text);
        ASSERT_EQ(invoice.lines.size(), 2u);
        const auto& line = invoice.lines[0];
        ASSERT_EQ(line.allowances.size(), 1u);
        EXPECT_EQ(text_of(line.allowances[0].amount), "-5.00") << s.name;
        EXPECT_EQ(text_of(line.quantity), "-2") << s.name;
        EXPECT_EQ(text_of(line.net_amount), "-15.00") << s.name;
        EXPECT_EQ(text_of(line.price->net_price), "10.00") << s.name;
        EXPECT_EQ(text_of(invoice.lines[1].net_amount), "-0.50") << s.name;
        ASSERT_EQ(invoice.allowances.size(), 1u);
        EXPECT_EQ(text_of(invoice.allowances[0].amount), "-10.01") << s.name;
        ASSERT_TRUE(invoice.totals);
        EXPECT_FALSE(invoice.totals->paid_amount) << s.name;
        EXPECT_EQ(text_of(invoice.totals->rounding_amount), "-0.01") << s.name;
        EXPECT_EQ(text_of(invoice.type_code), "384");
        EXPECT_EQ(text_of(invoice.number), "G-1");
        // The new issue date in the syntax's style; the reference keeps the old one.
        EXPECT_EQ(text_of(invoice.issue_date), s.date) << s.name;
        ASSERT_EQ(invoice.preceding_invoices.size(), 1u);
        EXPECT_EQ(text_of(invoice.preceding_invoices[0].reference), "R-1");
        EXPECT_EQ(text_of(invoice.preceding_invoices[0].issue_date),
                  s.name == "ubl" ? "2025-01-15" : "20250115");

        EXPECT_EQ(refusal(result->text, "make_credit_note", R"({"number": "G-2"})"),
                  "is already a credit note");
        EXPECT_EQ(refusal(small(s.name), "make_credit_note", R"({"number": " R-1 "})"),
                  "the correction would carry the same number R-1");
        EXPECT_EQ(
            refusal(small(s.name), "make_credit_note", R"({"number": "G-1", "date": "morgen"})"),
            "BT-2 is not a date: \"morgen\"");
        // Without an invoice number there is nothing to refer to.
        auto unnumbered = small(s.name);
        const std::string number =
            s.name == "ubl" ? "<cbc:ID>R-1</cbc:ID>" : "<ram:ID>R-1</ram:ID>";
        unnumbered.replace(unnumbered.find(number), number.size(), "");
        ASSERT_FALSE(read(unnumbered).number);
        EXPECT_EQ(refusal(unnumbered, "make_credit_note", R"({"number": "G-1"})"),
                  "the invoice has no number for the credit note to refer to — set the invoice "
                  "number first");
    }
    EXPECT_EQ(summary("make_credit_note", R"({"number": " G-1 ", "date": " 2025-03-01"})"),
              (std::vector<std::string>{"Nummer G-1", "vom 2025-03-01"}));
}

TEST(DocumentKind, ProcessAndRuleset) {
    for (const auto& s : SYNTAXES) {
        auto doc = applied(small(s.name), "set_specification", R"({"ruleset": " xrechnung "})");
        EXPECT_EQ(text_of(read(doc).process_control.specification_identifier),
                  "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0");
        doc = applied(doc, "set_business_process",
                      R"({"business_process": "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0"})");
        EXPECT_EQ(text_of(read(doc).process_control.business_process),
                  "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0");
        doc = applied(doc, "set_business_process", R"({"business_process": "  "})");
        EXPECT_FALSE(read(doc).process_control.business_process);
    }
    for (std::string_view bad : {"EN16931", "XRechnung", "peppol"}) {
        EXPECT_EQ(refusal(small("ubl"), "set_specification", Json{{"ruleset", bad}}.dump()),
                  fmt::format("`ruleset` is `en16931` or `xrechnung`, not `{}`. Those are the two "
                              "this server checks "
                              "against; any other identifier goes into BT-24 through `set_field`, "
                              "and the document "
                              "is then read as whatever the validator makes of it",
                              bad));
    }
    EXPECT_EQ(summary("set_specification", R"({"ruleset": "en16931"})"),
              std::vector<std::string>{"Regelwerk EN 16931"});
    EXPECT_EQ(summary("set_business_process", R"({"business_process": ""})"),
              std::vector<std::string>{"Geschäftsprozess entfernt"});
}

TEST(CurrencyConversion, ConvertsStatedAmountsAndWorksLineNetsOut) {
    for (const auto& s : SYNTAXES) {
        auto result =
            run(small(s.name), "convert_currency", R"({"currency": "USD", "rate": " 0.5 "})");
        ASSERT_TRUE(result) << s.name << ": " << result.error().message();
        const auto invoice = read(result->text);
        EXPECT_EQ(text_of(invoice.currency), "USD");
        EXPECT_EQ(text_of(invoice.allowances[0].amount), "5.01") << s.name;  // 5.005 away from zero
        EXPECT_EQ(text_of(invoice.lines[1].price->net_price), "0.0625") << s.name;
        EXPECT_EQ(text_of(invoice.lines[1].net_amount), "0.25") << s.name;
        EXPECT_EQ(text_of(invoice.lines[0].price->net_price), "5.000") << s.name;
        EXPECT_EQ(text_of(invoice.lines[0].allowances[0].amount), "2.50") << s.name;
        EXPECT_EQ(text_of(invoice.lines[0].net_amount), "7.50") << s.name;
        EXPECT_EQ(text_of(invoice.totals->paid_amount), "0.50") << s.name;
        EXPECT_EQ(text_of(invoice.totals->rounding_amount), "0.01")
            << s.name;  // 0.005 away from zero
        for (std::string_view rate : {"0", "-1", "1,1"}) {
            EXPECT_EQ(refusal(small(s.name), "convert_currency",
                              Json{{"currency", "USD"}, {"rate", rate}}.dump()),
                      fmt::format("\"{}\" is no rate to convert at", rate));
        }
        EXPECT_EQ(
            refusal(small(s.name), "convert_currency", R"({"currency": "EUR", "rate": "1.0856"})"),
            "the invoice is written in EUR already");
    }
    EXPECT_EQ(summary("convert_currency", R"({"currency": " USD", "rate": "0.5 "})"),
              (std::vector<std::string>{"currency USD", "rate 0.5"}));
}

// Every currencyID attribute of the text, in document order.
std::vector<std::string> currency_ids(const std::string& text) {
    std::vector<std::string> out;
    constexpr std::string_view ATTR = "currencyID=\"";
    for (auto at = text.find(ATTR); at != std::string::npos; at = text.find(ATTR, at)) {
        at += ATTR.size();
        out.push_back(text.substr(at, text.find('"', at) - at));
    }
    return out;
}

TEST(CurrencyConversion, EveryUblAmountCarriesTheNewCurrency) {
    // The third sample states its VAT total in the accounting currency EUR as
    // well (DKK invoice): that one amount keeps EUR.
    const std::pair<std::string, std::size_t> documents[] = {
        {small("ubl"), 0},
        {sample(UBL_SAMPLE), 0},
        {sample("cen-en16931/ubl/examples/ubl-tc434-example5.xml"), 1},
    };
    const std::string_view steps[][2] = {
        {"set_currency", R"({"currency": "USD"})"},
        {"convert_currency", R"({"currency": "USD", "rate": "0.5"})"},
    };
    std::size_t i = 0;
    for (const auto& [base, kept] : documents) {
        ASSERT_FALSE(base.empty()) << i;
        for (const auto& [tool, arguments] : steps) {
            auto result = run(base, tool, arguments);
            ASSERT_TRUE(result) << i << " " << tool << ": " << result.error().message();
            const auto ids = currency_ids(result->text);
            ASSERT_GT(ids.size(), 5u) << i;
            const auto usd = static_cast<std::size_t>(std::count(ids.begin(), ids.end(), "USD"));
            EXPECT_EQ(usd, ids.size() - kept)
                << i << " " << tool << ": " << fmt::format("{}", fmt::join(ids, " "));
            const auto invoice = read(result->text);
            EXPECT_EQ(text_of(invoice.currency), "USD") << i << " " << tool;
            ASSERT_TRUE(invoice.totals) << i << " " << tool;
            EXPECT_TRUE(invoice.totals->vat_total) << i << " " << tool;
            if (kept != 0) {
                EXPECT_EQ(text_of(invoice.totals->vat_total_accounting_currency), "628.62") << i;
                EXPECT_EQ(text_of(invoice.vat_accounting_currency), "EUR") << i;
            }
        }
        ++i;
    }
}

TEST(References, OneTermEachTrimmedAndEmptied) {
    const std::pair<std::string_view, std::string_view> tools[] = {
        {"set_purchase_order_reference", "purchase_order_reference"},
        {"set_sales_order_reference", "sales_order_reference"},
        {"set_contract_reference", "contract_reference"},
        {"set_project_reference", "project_reference"},
        {"set_tender_reference", "tender_or_lot_reference"},
        {"set_receiving_advice_reference", "receiving_advice_reference"},
        {"set_despatch_advice_reference", "despatch_advice_reference"},
        {"set_accounting_reference", "buyer_accounting_reference"},
    };
    for (const auto& s : SYNTAXES) {
        auto doc = small(s.name);
        // CII wants a project name beside its reference; the edit layer
        // refuses it there and the document stays as it was. The advice
        // references go into the delivery, which the fixture writes as an
        // empty-element tag that is opened for them.
        const auto writable = [&](std::string_view tool) {
            return s.name == "ubl" || tool != "set_project_reference";
        };
        for (const auto& [tool, field] : tools) {
            if (writable(tool)) {
                doc = applied(doc, tool, Json{{field, "  REF-7 "}}.dump());
            } else {
                auto refused = run(doc, tool, Json{{field, "REF-7"}}.dump());
                ASSERT_FALSE(refused) << tool;
                EXPECT_TRUE(std::holds_alternative<MetaError::Patch>(refused.error().value))
                    << tool;
            }
        }
        auto invoice = read(doc);
        const std::pair<std::string_view, const tovik_format_en16931::terms::OptValue*> values[] = {
            {"set_purchase_order_reference", &invoice.purchase_order_reference},
            {"set_sales_order_reference", &invoice.sales_order_reference},
            {"set_contract_reference", &invoice.contract_reference},
            {"set_project_reference", &invoice.project_reference},
            {"set_tender_reference", &invoice.tender_or_lot_reference},
            {"set_receiving_advice_reference", &invoice.receiving_advice_reference},
            {"set_despatch_advice_reference", &invoice.despatch_advice_reference},
            {"set_accounting_reference", &invoice.buyer_accounting_reference},
        };
        for (const auto& [tool, value] : values) {
            if (writable(tool)) {
                EXPECT_EQ(text_of(*value), "REF-7") << s.name << " " << tool;
            }
        }
        // The same value again changes nothing.
        for (const auto& [tool, field] : tools) {
            if (!writable(tool)) continue;
            auto again = run(doc, tool, Json{{field, "REF-7"}}.dump());
            ASSERT_TRUE(again) << tool;
            EXPECT_EQ(again->text, doc) << tool;
        }
        for (const auto& [tool, field] : tools) {
            if (writable(tool)) doc = applied(doc, tool, Json{{field, " "}}.dump());
        }
        invoice = read(doc);
        EXPECT_FALSE(invoice.purchase_order_reference || invoice.sales_order_reference ||
                     invoice.contract_reference || invoice.project_reference ||
                     invoice.tender_or_lot_reference || invoice.receiving_advice_reference ||
                     invoice.despatch_advice_reference || invoice.buyer_accounting_reference)
            << s.name;

        doc = applied(doc, "set_invoiced_object",
                      R"({"invoiced_object_identifier": "M-1", "invoiced_object_scheme": "AUN"})");
        EXPECT_EQ(text_of(read(doc).invoiced_object_identifier), "M-1");
        EXPECT_EQ(text_of(read(doc).invoiced_object_scheme), "AUN");
        doc = applied(doc, "set_invoiced_object",
                      R"({"invoiced_object_identifier": "M-2", "invoiced_object_scheme": ""})");
        EXPECT_EQ(text_of(read(doc).invoiced_object_identifier), "M-2");
        EXPECT_FALSE(read(doc).invoiced_object_scheme);
    }
    EXPECT_EQ(summary("set_contract_reference", R"({"contract_reference": " "})"),
              std::vector<std::string>{"Vertragsreferenz entfernt"});
    EXPECT_EQ(summary("set_invoiced_object",
                      R"({"invoiced_object_identifier": "", "invoiced_object_scheme": "AUN"})"),
              std::vector<std::string>{"Rechnungsobjekt entfernt"});
}

TEST(Notes, AddChangeAndRemoveByPosition) {
    for (const auto& s : SYNTAXES) {
        auto doc = applied(small(s.name), "add_note", R"({"note": "first"})");
        doc = applied(doc, "add_note", R"({"note": " second "})");
        doc = applied(doc, "add_note", R"({"note": "third"})");
        ASSERT_EQ(read(doc).notes.size(), 3u);
        doc = applied(doc, "set_note", R"({"at": 1, "note": "changed"})");
        EXPECT_EQ(text_of(read(doc).notes[1].note), "changed");
        doc = applied(doc, "remove_note", R"({"at": 0})");
        const auto notes = read(doc).notes;
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(text_of(notes[0].note), "changed");
        EXPECT_EQ(refusal(doc, "remove_note", R"({"at": 2})"),
                  "there is no note 3, the invoice carries 2");
        EXPECT_EQ(refusal(doc, "set_note", R"({"at": 5, "note": ""})"),
                  "there is no note 6, the invoice carries 2");
        EXPECT_EQ(refusal(doc, "set_note", R"({"at": 0, "note": " "})"), "BT-22 is missing");
        EXPECT_EQ(refusal(doc, "add_note", R"({"note": ""})"), "BT-22 is missing");
    }
    // CII carries the subject code.
    auto doc = applied(small("cii"), "add_note", R"({"subject_code": "AAI", "note": "coded"})");
    EXPECT_EQ(text_of(read(doc).notes[0].subject_code), "AAI");
    doc = applied(doc, "set_note", R"({"at": 0, "note": "coded"})");
    EXPECT_EQ(text_of(read(doc).notes[0].subject_code), "AAI");
    doc = applied(doc, "set_note", R"({"at": 0, "subject_code": " ", "note": "coded"})");
    EXPECT_FALSE(read(doc).notes[0].subject_code);
    EXPECT_EQ(make("remove_note", R"({"at": 0})").headline(), "Remove note 1");
    EXPECT_EQ(summary("add_note", R"({"subject_code": " ", "note": " n "})"),
              std::vector<std::string>{"n"});
}

// The last position an index can name is said as such, never as 0.
TEST(Positions, TheLastIndexIsNotPositionZero) {
    const std::string doc = applied(small("ubl"), "add_note", R"({"note": "first"})");
    constexpr std::string_view MAX = R"("at": 18446744073709551615)";
    struct Case {
        std::string tool, arguments, message;
    };
    const Case cases[] = {
        {"remove_note", fmt::format("{{{}}}", MAX),
         "there is no note 18446744073709551616, the invoice carries 1"},
        {"set_note", fmt::format(R"({{{}, "note": "n"}})", MAX),
         "there is no note 18446744073709551616, the invoice carries 1"},
        {"remove_document_allowance", fmt::format("{{{}}}", MAX),
         "there is no allowance 18446744073709551616, the invoice carries 1"},
        {"remove_preceding_invoice", fmt::format("{{{}}}", MAX),
         "there is no reference 18446744073709551616, the invoice carries 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(doc, c.tool, c.arguments), c.message) << c.tool;
    EXPECT_EQ(make("remove_note", fmt::format("{{{}}}", MAX)).headline(),
              "Remove note 18446744073709551616");
}

// CII carries one preceding invoice reference at most, UBL several: a second
// one is refused on CII with a message that says so, by adding it and by
// making a credit note, and the document stays as it was.
TEST(Notes, OnePrecedingReferenceOnCii) {
    const std::string one_ref = R"({"reference": "R-1"})";
    const std::string second_ref = R"({"reference": "R-2"})";
    for (const auto& s : SYNTAXES) {
        const std::string doc = applied(small(s.name), "add_preceding_invoice", one_ref);
        if (s.name == "ubl") {
            EXPECT_EQ(
                read(applied(doc, "add_preceding_invoice", second_ref)).preceding_invoices.size(),
                2u);
            continue;
        }
        const std::string refused =
            "a CII invoice refers to one preceding invoice at most, and this one does already";
        EXPECT_EQ(refusal(doc, "add_preceding_invoice", second_ref), refused);
        EXPECT_EQ(refusal(doc, "make_credit_note", R"({"number": "CN-1"})"), refused);
        EXPECT_EQ(read(doc).preceding_invoices.size(), 1u);
    }
}

TEST(Notes, PrecedingInvoiceReferences) {
    for (const auto& s : SYNTAXES) {
        auto doc = applied(small(s.name), "add_preceding_invoice",
                           R"({"reference": " R-0 ", "issue_date": "2024-12-01"})");
        auto refs = read(doc).preceding_invoices;
        ASSERT_EQ(refs.size(), 1u);
        EXPECT_EQ(text_of(refs[0].reference), "R-0");
        EXPECT_EQ(text_of(refs[0].issue_date), s.name == "ubl" ? "2024-12-01" : "20241201");
        EXPECT_EQ(refusal(doc, "add_preceding_invoice",
                          R"({"reference": "R-9", "issue_date": "2024-02-30"})"),
                  "BT-26 is not a date: \"2024-02-30\"");
        EXPECT_EQ(refusal(doc, "add_preceding_invoice", R"({"reference": " "})"),
                  "BT-25 is missing");
        EXPECT_EQ(refusal(doc, "remove_preceding_invoice", R"({"at": 1})"),
                  "there is no reference 2, the invoice carries 1");
        doc = applied(doc, "remove_preceding_invoice", R"({"at": 0})");
        EXPECT_TRUE(read(doc).preceding_invoices.empty());
    }
    EXPECT_EQ(summary("add_preceding_invoice", R"({"reference": "R-0", "issue_date": " "})"),
              std::vector<std::string>{"R-0"});
    EXPECT_EQ(summary("add_preceding_invoice", R"({"reference": "R-0", "issue_date": "20241201"})"),
              (std::vector<std::string>{"R-0", "vom 20241201"}));
}

}  // namespace

namespace {

using namespace commands_test;
namespace tool = tovik_commands::meta::tool;

TEST(HeaderCatalogue, RowsAndSchemasOfTheHeaderFamilies) {
    std::size_t counted = 0;
    for (const auto& t : tool::TOOLS) {
        const auto family = static_cast<int>(t.family());
        if (family > 3 && family != 8 && family != 9) continue;
        ++counted;
        EXPECT_FALSE(t.label().empty()) << t.name;
        EXPECT_FALSE(t.aliases().empty()) << t.name;
        EXPECT_FALSE(t.description().empty()) << t.name;
    }
    EXPECT_EQ(counted, 60u);

    const auto* payee = tool::find("set_payee");
    ASSERT_NE(payee, nullptr);
    const auto schema = payee->raw_schema();
    EXPECT_EQ(schema["description"],
              "The name is required in this group; the other four fields stay as they\nare for as "
              "long as the call "
              "does not name them.");
    EXPECT_EQ(schema["properties"]["identifier_scheme"]["term"], "BT-60-1");
    EXPECT_EQ(schema["required"], Json::array({"name"}));

    const auto delivery = tool::find("set_delivery")->raw_schema();
    EXPECT_EQ(delivery["properties"]["period"]["group"], "BG-14");
    EXPECT_EQ(delivery["properties"]["period"]["description"],
              "Left out, it stays; with two empty dates it falls away.");
    EXPECT_EQ(delivery["properties"]["address"]["required"], Json::array({"country"}));

    const auto transfer = tool::find("set_credit_transfer")->raw_schema();
    EXPECT_EQ(transfer["properties"]["at"]["index_of"], "BG-17");
    EXPECT_EQ(transfer["required"], Json::array({"at", "account_identifier"}));
    EXPECT_EQ(tool::find("make_credit_note")->description(),
              "Turns the invoice into a corrected invoice: type 384, the old number as the "
              "reference, and every "
              "amount the other way round.");
}

}  // namespace
