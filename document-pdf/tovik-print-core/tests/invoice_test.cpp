#include <tovik_print_core/invoice.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <morvelpdf_core/format.hpp>
#include <tovik_format_en16931/codelist.hpp>
#include <tovik_formats.hpp>

namespace {

namespace en = tovik_format_en16931;
using namespace tovik_print_core::invoice;

OptValue val(std::string text) {
    en::value::Value value;
    value.text = std::move(text);
    return value;
}

en::terms::lines::InvoiceLine priced_line(std::string id, std::string price) {
    en::terms::lines::InvoiceLine line;
    line.identifier = val(std::move(id));
    line.price.emplace();
    line.price->net_price = val(std::move(price));
    return line;
}

std::string sample(const char* relative) {
    std::ifstream in(std::string(TOVIK_ARTEFACTS_DIR) + "/samples/cen-en16931/" + relative,
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(MinorUnits, DecimalTextToMinorUnitsWithoutFloatingPoint) {
    struct Case {
        const char* text;
        std::uint32_t decimals;
        std::optional<std::int64_t> units;
    };
    const Case cases[] = {
        {"12.345", 2, 1235},
        {"12.344", 2, 1234},
        {"-0.005", 2, -1},
        {"+7", 2, 700},
        {"7.", 2, 700},
        {".5", 2, 50},
        {" 1436.50 ", 2, 143650},
        {"1234.5", 0, 1235},
        {".5", 0, {}},
        {"1,50", 2, {}},
        {"1.2.3", 2, {}},
        {"", 2, {}},
        {"-", 2, {}},
        {".", 2, {}},
        {"1e3", 2, {}},
        {"99999999999999999999", 2, {}},
        {"92233720368547758.07", 2, INT64_MAX},
        {"92233720368547758.075", 2, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(minor_units(c.text, c.decimals), c.units) << c.text;
}

TEST(LineItem, PriceFromPriceDetailsElseLineAmountAndMessages) {
    const auto eur = currency("EUR");
    auto line = priced_line("3", "12.345");
    line.quantity = val("2,5");  // unreadable: counts as 1
    auto item = line_item(line, eur);
    ASSERT_TRUE(item) << item.error();
    EXPECT_EQ(item->unit_price, 1235);
    EXPECT_EQ(item->quantity, 1);
    EXPECT_EQ(item->description, "Line 3");
    EXPECT_FALSE(item->line_amount);

    en::terms::lines::InvoiceLine by_amount;
    by_amount.identifier = val("4");
    by_amount.net_amount = val("19.99");
    by_amount.quantity = val("2");
    by_amount.quantity_unit = val("H87");
    by_amount.item.emplace();
    by_amount.item->name = val("Schraube");
    by_amount.item->description = val("  ");
    item = line_item(by_amount, eur);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->unit_price, 1999);
    EXPECT_EQ(item->line_amount, 1999);  // the stated line amount is printed
    EXPECT_EQ(item->description, "Schraube");
    EXPECT_EQ(item->unit, "piece");
    EXPECT_FALSE(item->detail);

    en::terms::lines::InvoiceLine unpriced;
    unpriced.identifier = val("7");
    EXPECT_EQ(line_item(unpriced, eur).error(), "line 7 has no price");
    EXPECT_EQ(line_item(priced_line("8", "1,50"), eur).error(),
              "line 8: \"1,50\" is not an amount");
    EXPECT_EQ(line_item(priced_line("9", "a\"b\\"), eur).error(),
              "line 9: \"a\\\"b\\\\\" is not an amount");
    // A character that takes no room on screen is shown by its number.
    EXPECT_EQ(line_item(priced_line("10", "1\u200B5"), eur).error(),
              "line 10: \"1\\u{200b}5\" is not an amount");
}

TEST(Convert, DocumentKindOfTheTypeCode) {
    using morvelpdf_core::DocumentKind;
    struct Case {
        const char* code;
        DocumentKind kind;
    };
    const Case cases[] = {
        {"380", DocumentKind::Invoice},      {"", DocumentKind::Invoice},
        {"326", DocumentKind::Invoice},      {"389", DocumentKind::SelfBilled},
        {"384", DocumentKind::Correction},   {"81", DocumentKind::CreditNote},
        {"83", DocumentKind::CreditNote},    {"261", DocumentKind::CreditNote},
        {"262", DocumentKind::CreditNote},   {"296", DocumentKind::CreditNote},
        {"308", DocumentKind::CreditNote},   {"381", DocumentKind::CreditNote},
        {"396", DocumentKind::CreditNote},   {"420", DocumentKind::CreditNote},
        {"458", DocumentKind::CreditNote},   {"532", DocumentKind::CreditNote},
        {" 381 ", DocumentKind::CreditNote}, {"3810", DocumentKind::Invoice},
        {"527", DocumentKind::SelfBilled},   {" 527 ", DocumentKind::SelfBilled},
    };
    for (const auto& c : cases) EXPECT_EQ(document_kind(c.code), c.kind) << c.code;

    const auto credit_note = tovik_formats::read(sample("ubl/examples/ubl-tc434-creditnote1.xml"));
    ASSERT_TRUE(credit_note);
    const auto model = convert(credit_note->invoice);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->kind, DocumentKind::CreditNote);
    EXPECT_EQ(morvelpdf_core::document_title(model->kind), "Gutschrift");
    EXPECT_EQ(morvelpdf_core::document_title(DocumentKind::SelfBilled), "Gutschrift");
}

// Every code the program's type-code list names a self-billed invoice prints
// as one, and the list names at least the one of German practice.
TEST(Convert, EverySelfBilledCodeOfTheCodeList) {
    const auto codes = tovik_format_en16931::codelist::codes("BT-3");
    ASSERT_TRUE(codes);
    std::vector<std::string_view> self_billed;
    for (const auto& [code, name] : *codes) {
        std::string lower(name);
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find("self-billed") == std::string::npos &&
            lower.find("self billed") == std::string::npos)
            continue;
        self_billed.push_back(code);
        EXPECT_EQ(document_kind(code), morvelpdf_core::DocumentKind::SelfBilled)
            << code << " " << name;
    }
    EXPECT_NE(std::find(self_billed.begin(), self_billed.end(), "389"), self_billed.end());
    EXPECT_NE(std::find(self_billed.begin(), self_billed.end(), "527"), self_billed.end());
}

// The price keeps every decimal the invoice gives, with the quantity it is
// for when that is not 1, and the line's allowances and charges.
TEST(LineItem, ExactPriceBaseQuantityAndAdjustments) {
    const auto eur = currency("EUR");
    struct Case {
        const char* price;
        const char* base;  // BT-149, or nullptr
        morvelpdf_core::Price exact;
        std::optional<std::string> printed_base;
    };
    const Case cases[] = {
        {"0.1212", nullptr, {1212, 4}, std::nullopt},
        {"36109.00", "100.", {3610900, 2}, "100"},
        {"5", "1.000", {500, 2}, std::nullopt},
        {"2.5", "0.5", {250, 2}, "0,5"},
        {"-0.123456789", nullptr, {-123456789, 9}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto line = priced_line("1", c.price);
        line.quantity_unit = val("LTR");
        if (c.base) line.price->base_quantity = val(c.base);
        const auto item = line_item(line, eur);
        ASSERT_TRUE(item) << item.error();
        ASSERT_TRUE(item->price) << c.price;
        EXPECT_EQ(item->price->units, c.exact.units) << c.price;
        EXPECT_EQ(item->price->decimals, c.exact.decimals) << c.price;
        EXPECT_EQ(item->base_quantity, c.printed_base) << c.price;
        if (c.printed_base) {
            EXPECT_EQ(item->base_unit, "litre");
        }
    }

    auto line = priced_line("2", "10");
    line.allowances.emplace_back();
    line.allowances.back().amount = val("1.50");
    line.allowances.back().reason = val("Rabatt");
    line.charges.emplace_back();
    line.charges.back().amount = val("330.00");
    line.charges.back().reason_code = val("FC");
    line.charges.emplace_back();
    line.charges.back().amount = val("1,5");
    EXPECT_EQ(line_item(line, eur).error(), "line 2: \"1,5\" is not an amount");
    line.charges.pop_back();
    const auto item = line_item(line, eur);
    ASSERT_TRUE(item) << item.error();
    ASSERT_EQ(item->adjustments.size(), 2u);
    EXPECT_FALSE(item->adjustments[0].charge);
    EXPECT_EQ(item->adjustments[0].amount, 150);
    EXPECT_EQ(item->adjustments[0].reason, "Rabatt");
    EXPECT_TRUE(item->adjustments[1].charge);
    EXPECT_EQ(item->adjustments[1].amount, 33000);
    EXPECT_EQ(item->adjustments[1].reason, "FC");
}

TEST(Convert, CurrencyTable) {
    struct Case {
        const char* code;
        const char* symbol;
        std::uint32_t decimals;
        bool before;
    };
    const Case cases[] = {{"", "€", 2, false},     {"EUR", "€", 2, false},   {"USD", "$", 2, true},
                          {"GBP", "£", 2, true},   {"CHF", "CHF", 2, false}, {"JPY", "¥", 0, true},
                          {"eur", "eur", 2, false}};
    for (const auto& c : cases) {
        const auto cur = currency(c.code);
        EXPECT_EQ(cur.symbol, c.symbol) << c.code;
        EXPECT_EQ(cur.decimals, c.decimals) << c.code;
        EXPECT_EQ(cur.symbol_before, c.before) << c.code;
    }
}

TEST(Convert, DatesAddressesPeriodNoteAndTaxRate) {
    EXPECT_EQ(german_date_str("2025-03-07"), "07.03.2025");
    EXPECT_EQ(german_date_str("20250307"), "07.03.2025");
    EXPECT_EQ(german_date_str("2025-13-45"), "45.13.2025");
    EXPECT_EQ(german_date_str("7.3.2025"), "7.3.2025");
    EXPECT_EQ(address_lines(val(" "), val("Hauptstr. 1"), {}, val("10115"), {}, val("DE")),
              (std::vector<std::string>{"Hauptstr. 1", "10115", "DE"}));
    EXPECT_EQ(address_lines({}, {}, {}, {}, val("Berlin"), {}),
              (std::vector<std::string>{"Berlin"}));

    en::terms::invoice::Invoice invoice;
    invoice.delivery.invoicing_period.emplace();
    invoice.delivery.invoicing_period->end_date = val("2025-01-31");
    invoice.notes.resize(2);
    invoice.notes[0].note = val("   ");
    invoice.notes[1].note = val("second");
    invoice.vat_breakdowns.resize(1);
    invoice.vat_breakdowns[0].rate = val("19.0");
    invoice.lines.push_back(priced_line("1", "1"));
    invoice.lines[0].vat.emplace();
    invoice.lines[0].vat->rate = val("7");
    auto model = convert(invoice);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->service_period, "31.01.2025");
    EXPECT_FALSE(model->note);
    EXPECT_EQ(model->tax_rate, 19);
    EXPECT_EQ(model->currency.code, "EUR");
    EXPECT_EQ(model->seller.name, "");

    invoice.delivery.invoicing_period->start_date = val("2025-01-01");
    invoice.vat_breakdowns[0].rate = val("19 %");  // unreadable: the first line's rate
    model = convert(invoice);
    EXPECT_EQ(model->service_period, "01.01.2025 \u2013 31.01.2025");
    EXPECT_EQ(model->tax_rate, 7);

    // Out of range a rate reads as infinity or zero, not as unreadable.
    invoice.vat_breakdowns[0].rate = val("1e400");
    EXPECT_EQ(convert(invoice)->tax_rate, HUGE_VAL);
    invoice.vat_breakdowns[0].rate = val("1e-400");
    EXPECT_EQ(convert(invoice)->tax_rate, 0);

    invoice.delivery.invoicing_period.emplace();
    EXPECT_FALSE(convert(invoice)->service_period);
}

// Printed totals are the invoice's own: two VAT rates and an exempt one,
// document allowances and charges, a prepaid amount.
TEST(Convert, StatedTotalsAndVatRowsOfASample) {
    const auto xml = sample("ubl/examples/ubl-tc434-example2.xml");
    auto read = tovik_formats::read(xml);
    ASSERT_TRUE(read);
    auto model = convert(read->invoice);
    ASSERT_TRUE(model) << model.error();
    const auto& t = model->totals;
    EXPECT_EQ(t.line_net_total, 143650);
    EXPECT_EQ(t.allowance_total, 10000);
    EXPECT_EQ(t.charge_total, 10000);
    EXPECT_EQ(t.total_without_vat, 143650);
    EXPECT_EQ(t.total_with_vat, 180178);
    EXPECT_EQ(t.paid_amount, 100000);
    EXPECT_EQ(t.amount_due, 80178);
    EXPECT_EQ(model->currency.code, "NOK");
    ASSERT_EQ(model->vat.size(), 3u);
    EXPECT_EQ(model->vat[0].category, "S");
    EXPECT_EQ(model->vat[0].rate, "25");
    EXPECT_EQ(model->vat[0].taxable, 146050);
    EXPECT_EQ(model->vat[0].tax, 36513);
    EXPECT_EQ(model->vat[2].category, "E");
    EXPECT_EQ(model->vat[2].taxable, -2500);
    EXPECT_EQ(model->items.front().amount(), 127300);
}

TEST(Convert, CreditNoteAndCiiSample) {
    auto xml = sample("ubl/examples/ubl-tc434-creditnote1.xml");
    auto read = tovik_formats::read(xml);
    ASSERT_TRUE(read);
    auto model = convert(read->invoice);
    ASSERT_TRUE(model) << model.error();
    EXPECT_EQ(model->totals.amount_due, 10011);
    EXPECT_EQ(morvelpdf_core::format_money(*model->totals.amount_due, model->currency),
              "100,11\u00a0€");

    const auto cii = sample("cii/examples/CII_example1.xml");
    auto cii_read = tovik_formats::read(cii);
    ASSERT_TRUE(cii_read);
    model = convert(cii_read->invoice);
    ASSERT_TRUE(model) << model.error();
    EXPECT_FALSE(model->number.empty());
    EXPECT_TRUE(model->totals.amount_due);
    EXPECT_FALSE(model->vat.empty());
}

TEST(Convert, StatedTotalThatIsNoAmountStopsPrinting) {
    en::terms::invoice::Invoice invoice;
    invoice.totals.emplace();
    invoice.totals->amount_due = val("12,00");
    EXPECT_EQ(convert(invoice).error(), "BT-115: \"12,00\" is not an amount");
}

TEST(DeDecimalText, RatesPrintedWithoutFloatingPoint) {
    EXPECT_EQ(de_decimal_text("19.00"), "19");
    EXPECT_EQ(de_decimal_text("5.5"), "5,5");
    EXPECT_EQ(de_decimal_text("0"), "0");
    EXPECT_EQ(de_decimal_text(".50"), "0,5");
    EXPECT_EQ(de_decimal_text("n/a"), "n/a");
}

}  // namespace
