#include <gtest/gtest.h>

#include <cmath>

#include <schematron_xpath/decimal.hpp>

namespace {

using schematron_xpath::decimal::Decimal;

std::string text(const std::optional<Decimal>& d) { return d ? d->to_string() : "none"; }
Decimal dec(std::string_view s) { return *Decimal::parse(s); }

TEST(Decimal, ParsesAndRoundsExcessFractionDigitsHalfToEven) {
    EXPECT_EQ(text(Decimal::parse("+1.50")), "1.5");
    EXPECT_EQ(text(Decimal::parse("-0.0")), "0");
    EXPECT_EQ(text(Decimal::parse("79228162514264337593543950335")),
              "79228162514264337593543950335");
    EXPECT_EQ(text(Decimal::parse("79228162514264337593543950336")), "none");
    EXPECT_EQ(text(Decimal::parse("0.00000000000000000000000000005")), "0");
    EXPECT_EQ(text(Decimal::parse("0.00000000000000000000000000015")),
              "0.0000000000000000000000000002");
    EXPECT_EQ(text(Decimal::parse("0.000000000000000000000000000250000001")),
              "0.0000000000000000000000000003");
    EXPECT_EQ(text(Decimal::parse("1.5e3", true)), "1500");
    EXPECT_EQ(text(Decimal::parse("1.5e3")), "none");
    EXPECT_EQ(text(Decimal::parse(".")), "none");
    EXPECT_EQ(text(Decimal::parse("1..2")), "none");
    // Many digits: the integer part decides, the fraction is rounded.
    EXPECT_EQ(text(Decimal::parse("1.2345678901234567890123456789012345")),
              "1.2345678901234567890123456789");
}

TEST(Decimal, Arithmetic) {
    EXPECT_EQ(text(dec("0.1").add(dec("0.2"))), "0.3");
    EXPECT_EQ(text(dec("1").sub(dec("1.000"))), "0");
    EXPECT_EQ(text(dec("-2.5").mul(dec("4"))), "-10");
    EXPECT_EQ(text(dec("1").div(dec("3"))), "0.3333333333333333333333333333");
    EXPECT_EQ(text(dec("-2").div(dec("3"))), "-0.6666666666666666666666666667");
    EXPECT_EQ(text(dec("1").div(dec("0"))), "none");
    EXPECT_EQ(text(dec("79228162514264337593543950335").add(dec("0.4"))),
              "79228162514264337593543950335");
    EXPECT_EQ(text(dec("79228162514264337593543950335").add(dec("1"))), "none");
    EXPECT_EQ(text(dec("79228162514264337593543950335").mul(dec("2"))), "none");
    EXPECT_EQ(text(dec("10000000000000000000000000000").add(dec("0.5"))),
              "10000000000000000000000000000");
    EXPECT_EQ(text(dec("-5.5").rem(dec("2"))), "-1.5");
    EXPECT_EQ(text(dec("5.5").rem(dec("-2"))), "1.5");
    EXPECT_EQ(dec("-7.5").div_trunc(dec("2")), -3);
    EXPECT_EQ(dec("1.0").compare(dec("1")), 0);
    EXPECT_EQ(dec("-0.1").compare(dec("0")), -1);
}

TEST(Decimal, ConversionsFromBinaryFloatingPoint) {
    EXPECT_EQ(text(Decimal::from_f64_exact(0.1)), "0.1000000000000000055511151231");
    EXPECT_EQ(text(Decimal::from_f64_exact(12345.678)), "12345.677999999999883584678173");
    EXPECT_EQ(text(Decimal::from_f64_exact(-2.5)), "-2.5");
    EXPECT_EQ(text(Decimal::from_f64_exact(1e28)),
              "9999999999999999583119736832");  // the double nearest 1e28
    EXPECT_EQ(text(Decimal::from_f64_exact(1e29)), "none");
    EXPECT_EQ(text(Decimal::from_f64_exact(std::nan(""))), "none");
    EXPECT_EQ(text(Decimal::from_f32_exact(0.1f)), "0.100000001490116119384765625");
    EXPECT_EQ(text(Decimal::from_f64_shortest(0.1)), "0.1");
    EXPECT_EQ(text(Decimal::from_f64_shortest(1e-30)), "0");
    EXPECT_EQ(text(Decimal::from_f32_shortest(0.1f)), "0.1");
    EXPECT_EQ(dec("0.1").to_f64(), 0.1);
    EXPECT_EQ(dec("-12.75").trunc_to_i128(), -12);
}

}  // namespace
