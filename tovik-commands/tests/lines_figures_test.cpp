// Price, quantity, unit and VAT of one line through the apply pipeline.

#include "support.hpp"

namespace {

using namespace commands_test;

// The price group and amounts of line 1 after the action, in one text.
std::string line_picture(std::string_view text) {
    auto invoice = read(text);
    const auto& line = invoice.lines[0];
    std::string out = "qty " + text_of(line.quantity) + " net " + text_of(line.net_amount);
    if (line.price)
        out += " price " + text_of(line.price->net_price) + " disc " +
               text_of(line.price->price_discount) + " gross " + text_of(line.price->gross_price) +
               " per " + text_of(line.price->base_quantity) + " " +
               text_of(line.price->base_quantity_unit);
    return out + " | due " + text_of(invoice.totals->amount_due);
}

TEST(LinesFigures, LinePriceAndQuantity) {
    struct Case {
        const char* tool;
        Json arguments;
        const char* picture;  // or the error text
        bool ok;
    };
    const Case cases[] = {
        {"set_line_quantity",
         {{"line", "1"}, {"quantity", " 4 "}},
         "qty 4 net 200.00 price 50.00 disc <absent> gross <absent> per <absent> <absent> | due "
         "345.00",
         true},
        {"set_line_quantity",
         {{"line", "1"}, {"quantity", ""}},
         "BT-129 is not a number: \"\"",
         false},
        {"set_line_price",
         {{"line", "1"}, {"net_price", "9.50"}, {"gross_price", "12.00"}},
         "qty 2 net 19.00 price 9.50 disc 2.50 gross 12.00 per <absent> <absent> | due 129.61",
         true},
        {"set_line_price",
         {{"line", "1"}, {"net_price", "10"}, {"price_discount", "1"}, {"gross_price", "20"}},
         "qty 2 net 20.00 price 10 disc 1 gross 20 per <absent> <absent> | due 130.80",
         true},
        {"set_line_price",
         {{"line", "1"},
          {"net_price", "150"},
          {"base_quantity", "100.00"},
          {"base_quantity_unit", "C62"}},
         "qty 2 net 3.00 price 150 disc <absent> gross <absent> per 100 C62 | due 110.57",
         true},
        {"set_line_price",
         {{"line", "1"}, {"net_price", "1"}, {"base_quantity", "2.5"}},
         "the price per base quantity is not worked out here",
         false},
        {"set_line_price",
         {{"line", "1"}, {"net_price", "1"}, {"base_quantity", "0"}},
         "the price per base quantity is not worked out here",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool + c.arguments.dump());
        auto out = apply(fixture(), c.tool, c.arguments);
        ASSERT_EQ(out.ok, c.ok) << out.error;
        EXPECT_EQ(c.ok ? line_picture(out.text) : out.error, c.picture);
    }
}

TEST(LinesFigures, NetPriceAloneWorksTheDiscountOutOrRemovesIt) {
    auto priced = apply(fixture(), "set_line_price",
                        {{"line", "1"},
                         {"net_price", "10.00"},
                         {"price_discount", "2.00"},
                         {"gross_price", "12.00"}});
    ASSERT_TRUE(priced.ok) << priced.error;
    auto again = apply(priced.text, "set_line_price", {{"line", "1"}, {"net_price", "9.50"}});
    ASSERT_TRUE(again.ok) << again.error;
    // The new price changed the 19 % category's taxable amount: its tax
    // amount stated after the first price (3.80) gives way to 3.61, though
    // within one unit of it.
    EXPECT_EQ(
        line_picture(again.text),
        "qty 2 net 19.00 price 9.50 disc 2.50 gross 12.00 per <absent> <absent> | due 129.61");
    auto no_gross = apply(priced.text, "set_line_price",
                          {{"line", "1"}, {"net_price", "9"}, {"gross_price", ""}});
    ASSERT_TRUE(no_gross.ok) << no_gross.error;
    EXPECT_EQ(line_picture(no_gross.text),
              "qty 2 net 18.00 price 9 disc <absent> gross <absent> per <absent> <absent> | due "
              "128.42");
}

TEST(LinesFigures, LineVatMovesTheTurnover) {
    auto exempt = apply(fixture(), "set_line_vat", {{"line", "1"}, {"category_code", "E"}});
    ASSERT_TRUE(exempt.ok) << exempt.error;
    auto invoice = read(exempt.text);
    EXPECT_EQ(text_of(invoice.lines[0].vat->rate), "<absent>");
    ASSERT_EQ(invoice.vat_breakdowns.size(), 2u);
    EXPECT_EQ(text_of(invoice.vat_breakdowns[0].rate), "7");
    EXPECT_EQ(text_of(invoice.vat_breakdowns[1].category_code), "E");
    EXPECT_EQ(text_of(invoice.totals->amount_due), "207.00");
    EXPECT_EQ(apply(fixture(), "set_line_vat", {{"line", "1"}, {"category_code", " s "}}).error,
              "\"s\" is on no list for BT-151");
}

TEST(LinesFigures, UnitAndLineAmounts) {
    auto unit = apply(fixture(), "set_line_unit", {{"line", "2"}, {"quantity_unit", " XYZ "}});
    ASSERT_TRUE(unit.ok) << unit.error;
    EXPECT_EQ(text_of(read(unit.text).lines[1].quantity_unit), "XYZ");
    std::string wrong = fixture();
    const std::string from = "<cbc:LineExtensionAmount currencyID=\"EUR\">100.00";
    wrong.replace(wrong.rfind(from), from.size(),
                  "<cbc:LineExtensionAmount currencyID=\"EUR\">90.00");
    auto fixed = apply(wrong, "recalculate_line_amounts", Json::object());
    ASSERT_TRUE(fixed.ok) << fixed.error;
    EXPECT_EQ(fixed.text, fixture());
}

}  // namespace
