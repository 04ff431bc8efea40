// The VAT treatment actions and the shared breakdown and line-value helpers.

#include <tovik_commands/meta/shared/implied.hpp>
#include <tovik_commands/meta/shared/vat.hpp>

#include "support.hpp"

namespace {

using namespace commands_test;
using money::decimal::Decimal;
namespace implied = tovik_commands::meta::implied;
namespace vat = tovik_commands::meta::vat;

Decimal dec(std::string_view text) { return *Decimal::parse(text); }

// Category and rate of every entry, line, allowance and charge, in one text.
std::string vat_picture(std::string_view text) {
    auto invoice = read(text);
    std::string out;
    for (const auto& entry : invoice.vat_breakdowns)
        out += "entry " + text_of(entry.category_code) + "/" + text_of(entry.rate) + " " +
               text_of(entry.taxable_amount) + " " + text_of(entry.tax_amount) + " " +
               text_of(entry.exemption_reason) + "; ";
    for (const auto& line : invoice.lines)
        out += "line " +
               (line.vat ? text_of(line.vat->category_code) + "/" + text_of(line.vat->rate)
                         : std::string("-")) +
               "; ";
    for (const auto& charge : invoice.charges)
        out += "charge " + text_of(charge.vat_category) + "/" + text_of(charge.vat_rate) + "; ";
    return out + "due " + text_of(invoice.totals->amount_due);
}

TEST(LinesVat, SwitchesPutTheWholeInvoiceOnOneCategory) {
    struct Case {
        const char* tool;
        Json arguments;
        const char* picture;
    };
    const Case cases[] = {
        {"set_reverse_charge",
         {{"reason", " Reverse charge "}},
         "entry AE/0 200.00 0.00 Reverse charge; line AE/0; line AE/0; due 200.00"},
        {"set_not_subject_to_vat",
         {{"reason", "Outside the scope"}},
         "entry O/<absent> 200.00 0.00 Outside the scope; line O/<absent>; line O/<absent>; due "
         "200.00"},
        {"set_standard_vat",
         {{"rate", "19.00"}},
         "entry S/19.00 200.00 38.00 <absent>; line S/19.00; line S/19.00; due 238.00"},
        {"set_standard_vat",
         {{"rate", ""}},
         "entry S/<absent> 200.00 0.00 <absent>; line S/<absent>; line S/<absent>; due 200.00"},
        {"set_exempt_from_vat",
         {{"reason", "Kleinunternehmer"}, {"reason_code", "VATEX-EU-132"}},
         "entry E/0 200.00 0.00 Kleinunternehmer; line E/0; line E/0; due 200.00"},
        {"set_export",
         {{"reason", " Export outside the EU "}},
         "entry G/0 200.00 0.00 Export outside the EU; line G/0; line G/0; due 200.00"},
        {"set_intra_community_supply",
         {{"reason", "Intra-community supply"}},
         "entry K/0 200.00 0.00 Intra-community supply; line K/0; line K/0; due 200.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool + c.arguments.dump());
        auto out = apply(fixture(), c.tool, c.arguments);
        ASSERT_TRUE(out.ok) << out.error;
        EXPECT_EQ(vat_picture(out.text), c.picture);
    }
    auto standard = apply(fixture(), "set_standard_vat", {{"rate", "19%"}});
    EXPECT_EQ(standard.error, "BT-152 is not a number: \"19%\"");
}

TEST(LinesVat, StandardRateReusesTheEntryOfThatRate) {
    auto out = apply(fixture(), "set_standard_vat", {{"rate", "7.0"}});
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(vat_picture(out.text),
              "entry S/7.0 200.00 14.00 <absent>; line S/7.0; line S/7.0; due 214.00");
}

TEST(LinesVat, ExemptionCodeLeftOutStays) {
    auto first =
        apply(fixture(), "set_exempt_from_vat", {{"reason", "a"}, {"reason_code", "VATEX-EU-132"}});
    ASSERT_TRUE(first.ok) << first.error;
    auto kept = apply(first.text, "set_exempt_from_vat", {{"reason", "b"}});
    ASSERT_TRUE(kept.ok) << kept.error;
    EXPECT_EQ(text_of(read(kept.text).vat_breakdowns[0].exemption_reason_code), "VATEX-EU-132");
    auto removed = apply(kept.text, "set_exempt_from_vat", {{"reason", "b"}, {"reason_code", ""}});
    ASSERT_TRUE(removed.ok) << removed.error;
    EXPECT_EQ(text_of(read(removed.text).vat_breakdowns[0].exemption_reason_code), "<absent>");
}

TEST(LinesVat, VatRateOfNamedLines) {
    auto one = apply(fixture(), "set_vat_rate", {{"rate", "7"}, {"only", Json::array({"1"})}});
    ASSERT_TRUE(one.ok) << one.error;
    EXPECT_EQ(vat_picture(one.text),
              "entry S/7 200.00 14.00 <absent>; line S/7; line S/7; due 214.00");
    auto all = apply(fixture(), "set_vat_rate", {{"rate", "16"}});
    ASSERT_TRUE(all.ok) << all.error;
    EXPECT_EQ(vat_picture(all.text),
              "entry S/16 200.00 32.00 <absent>; line S/16; line S/16; due 232.00");
    auto none = apply(fixture(), "set_vat_rate", {{"rate", "16"}, {"only", Json::array()}});
    ASSERT_TRUE(none.ok) << none.error;
    EXPECT_EQ(none.text, fixture());
    EXPECT_EQ(
        apply(fixture(), "set_vat_rate", {{"rate", "16"}, {"only", Json::array({"5"})}}).error,
        "there is no line 5 — there is 1, 2");
}

TEST(LinesVat, RebuildOpensAndClosesEntries) {
    // Line 2 moved to 19 % by hand: the 7 % entry is fed by nothing, and a
    // zero-rated line without an entry needs one.
    std::string text = fixture();
    const std::string seven = "<cbc:ID>S</cbc:ID>\n        <cbc:Percent>7</cbc:Percent>";
    text.replace(text.rfind(seven), seven.size(),
                 "<cbc:ID>Z</cbc:ID>\n        <cbc:Percent>0</cbc:Percent>");
    auto out = apply(text, "rebuild_vat_breakdown", Json::object());
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(vat_picture(out.text),
              "entry S/19 100.00 19.00 <absent>; entry Z/0 100.00 0.00 <absent>; line S/19; line "
              "Z/0; due 219.00");
}

TEST(LinesVat, PositionOfACategoryAndRate) {
    tovik_format_en16931::terms::totals::VatBreakdown s19, s_blank, e;
    auto v = [](const char* t) {
        tovik_format_en16931::value::Value value;
        value.text = t;
        return value;
    };
    s19.category_code = v("S");
    s19.rate = v("19.00");
    s_blank.category_code = v("S");
    s_blank.rate = v("");
    e.category_code = v("E");
    e.rate = v("5");
    const std::vector entries{s19, s_blank, e};
    EXPECT_EQ(vat::position(entries, "S", dec("19")), 0u);
    EXPECT_EQ(vat::position(entries, "S", std::nullopt), 1u);
    EXPECT_EQ(vat::position(entries, "S", dec("7")), std::nullopt);
    EXPECT_EQ(vat::position(entries, "E", dec("0")), 2u);
    EXPECT_EQ(vat::position(entries, "AE", std::nullopt), std::nullopt);
}

TEST(LinesVat, BaseQuantity) {
    EXPECT_EQ(implied::base_quantity("100").value(), 100u);
    EXPECT_EQ(implied::base_quantity("4294967295").value(), 4294967295u);
    for (const char* refused : {"2.5", "0", "-3", "5000000000"})
        EXPECT_EQ(implied::base_quantity(refused).error().message(),
                  "the price per base quantity is not worked out here")
            << refused;
    EXPECT_EQ(implied::base_quantity("").error().message(), "BT-149 is not a number: \"\"");
    EXPECT_EQ(implied::base_quantity("x").error().message(), "BT-149 is not a number: \"x\"");
}

TEST(LinesVat, LineNetAmount) {
    implied::LineNet net;
    net.quantity = dec("3");
    net.net_price = dec("10");
    net.base_quantity = 4;
    net.allowances = {dec("1.25")};
    EXPECT_EQ(net.amount().value(), "6.25");
    implied::LineNet tiny;
    tiny.quantity = dec("1");
    tiny.net_price = dec("0.005");
    EXPECT_EQ(tiny.amount().value(), "0.01");
    implied::LineNet thirds;
    thirds.quantity = dec("1");
    thirds.net_price = dec("1");
    thirds.base_quantity = 3;
    thirds.charges = {dec("0.004")};
    EXPECT_EQ(thirds.amount().value(), "0.34");
    implied::LineNet huge;
    huge.quantity = dec("79228162514264337593543950335");
    huge.net_price = dec("10");
    EXPECT_EQ(huge.amount().error().message(),
              "the calculation failed: arithmetischer Überlauf in Operation 'BT-129 × BT-146'");
    implied::LineNet large;
    large.quantity = dec("1000000000");
    large.net_price = dec("10000");
    EXPECT_EQ(large.amount().error().message(),
              "BT-131 is too large to work out: 10000000000000.00");
}

TEST(LinesVat, PriceDiscount) {
    EXPECT_EQ(implied::price_discount("12", dec("10")).value(), std::optional<std::string>("2"));
    EXPECT_EQ(implied::price_discount(" ", dec("10")).value(), std::nullopt);
    EXPECT_EQ(implied::price_discount("9.50", dec("10")).value(),
              std::optional<std::string>("-0.50"));
    EXPECT_EQ(implied::price_discount("abc", dec("1")).error().message(),
              "BT-148 is not a number: \"abc\"");
}

}  // namespace
