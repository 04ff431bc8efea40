#include <fmt/format.h>
#include <gtest/gtest.h>

#include <money/decimal.hpp>
#include <money/math.hpp>

namespace {

using money::decimal::Decimal;
using money::decimal::ParseError;
using money::decimal::Rounding;

Decimal d(std::string_view text) {
    auto v = Decimal::parse(text);
    if (!v) ADD_FAILURE() << "cannot parse " << text << ": " << message(v.error());
    return v.value_or(Decimal{});
}

// Value and representation: the text form shows the scale and the sign bit.
void expect_text(const std::optional<Decimal>& v, std::string_view text) {
    ASSERT_TRUE(v.has_value()) << "expected " << text;
    EXPECT_EQ(v->to_string(), text);
}

TEST(Decimal, ConstructsFromMantissaAndScale) {
    EXPECT_EQ(Decimal(1, 0).to_string(), "1");
    EXPECT_EQ(Decimal(1999, 2).to_string(), "19.99");
    EXPECT_EQ(Decimal(-50, 2).to_string(), "-0.50");
    EXPECT_EQ(Decimal(5, 28).to_string(), "0.0000000000000000000000000005");
    EXPECT_EQ(Decimal(INT64_MIN, 0).to_string(), "-9223372036854775808");
    EXPECT_EQ(Decimal().to_string(), "0");
}

TEST(DecimalDeathTest, ScaleAbove28Stops) {
    EXPECT_DEATH(Decimal(1, 29), "Scale exceeds maximum supported scale");
}

TEST(Decimal, AddsAndSubtractsExactlyAtTheLargerScale) {
    expect_text(d("0.1").checked_add(d("0.2")), "0.3");
    expect_text(d("1.10").checked_add(d("2.205")), "3.305");
    expect_text(d("1.5").checked_add(d("0.25")), "1.75");
    expect_text(d("2.00").checked_sub(d("1")), "1.00");
    expect_text(d("1").checked_sub(d("1.00")), "0.00");
    expect_text(d("-0").checked_add(d("-0.0")), "-0.0");
}

TEST(Decimal, MultipliesWithTheSumOfTheScales) {
    expect_text(d("1.5").checked_mul(d("1.25")), "1.875");
    expect_text(d("-2.0").checked_mul(d("0.50")), "-1.000");
    // A scale beyond 28 is lowered with rounding half to even.
    expect_text(d("0.00000000000001").checked_mul(d("0.000000000000015")),
                "0.0000000000000000000000000002");
}

TEST(Decimal, OverflowGivesNothing) {
    Decimal max = Decimal::from_parts(false, Decimal::MAX_MANTISSA, 0);
    EXPECT_FALSE(max.checked_add(max).has_value());
    EXPECT_FALSE(max.checked_add(Decimal(1, 0)).has_value());
    EXPECT_FALSE(max.negated().checked_sub(Decimal(1, 0)).has_value());
    EXPECT_FALSE(max.checked_mul(Decimal(2, 0)).has_value());
    // A sum that fits once a decimal place is given up is rounded half to even...
    expect_text(max.checked_add(Decimal(4, 1)), "79228162514264337593543950335");
    expect_text(Decimal::from_parts(false, Decimal::MAX_MANTISSA - 1, 1).checked_add(Decimal(5, 2)),
                "7922816251426433759354395033.4");
    // ... but not when the rounding carries past 96 bits at scale 0.
    EXPECT_FALSE(max.checked_add(Decimal(5, 1)).has_value());
}

TEST(Decimal, RoundsByEveryMode) {
    struct Case {
        const char* value;
        std::uint32_t places;
        Rounding mode;
        const char* rounded;
        const char* difference;
    };
    const Case cases[] = {
        {"2.5", 0, Rounding::HalfEven, "2", "0.5"},
        {"-2.5", 0, Rounding::HalfEven, "-2", "-0.5"},
        {"3.5", 0, Rounding::HalfEven, "4", "-0.5"},
        {"2.5", 0, Rounding::HalfUp, "3", "-0.5"},
        {"-2.5", 0, Rounding::HalfUp, "-3", "0.5"},
        {"2.7", 0, Rounding::Down, "2", "0.7"},
        {"-2.7", 0, Rounding::Down, "-2", "-0.7"},
        {"2.1", 0, Rounding::Up, "3", "-0.9"},
        {"-2.1", 0, Rounding::Up, "-3", "0.9"},
        {"2.5", 0, Rounding::Floor, "2", "0.5"},
        {"-2.5", 0, Rounding::Floor, "-3", "0.5"},
        {"2.5", 0, Rounding::Ceil, "3", "-0.5"},
        {"-2.5", 0, Rounding::Ceil, "-2", "-0.5"},
        {"2.345", 2, Rounding::HalfUp, "2.35", "-0.005"},
        {"2.345", 2, Rounding::Down, "2.34", "0.005"},
        {"-2.345", 2, Rounding::HalfUp, "-2.35", "0.005"},
        {"0.125", 2, Rounding::HalfEven, "0.12", "0.005"},
        {"0.125", 2, Rounding::HalfUp, "0.13", "-0.005"},
        {"1.5", 2, Rounding::HalfUp, "1.5", "0.0"},
        {"-0.004", 2, Rounding::HalfUp, "-0.00", "-0.004"},
    };
    for (const auto& c : cases) {
        auto [r, diff] = d(c.value).round(c.places, c.mode);
        EXPECT_EQ(r.to_string(), c.rounded) << c.value << " mode " << static_cast<int>(c.mode);
        EXPECT_EQ(diff.to_string(), c.difference)
            << c.value << " mode " << static_cast<int>(c.mode);
    }
}

TEST(Decimal, RoundingModesHaveTheirNumbers) {
    EXPECT_EQ(money::decimal::rounding_from_number(1), Rounding::HalfUp);
    EXPECT_EQ(money::decimal::rounding_from_number(5), Rounding::Ceil);
    EXPECT_FALSE(money::decimal::rounding_from_number(6).has_value());
}

TEST(Decimal, DividesByAWholeNumberWithRest) {
    struct Case {
        const char* value;
        std::uint32_t divisor;
        std::uint32_t places;
        const char* quotient;
        const char* rest;
    };
    const Case cases[] = {
        {"19", 100, 6, "0.19", "0.00"},      {"10", 3, 2, "3.33", "0.01"},
        {"-10", 3, 2, "-3.33", "-0.01"},     {"1", 3, 6, "0.333333", "0.000001"},
        {"19.00", 100, 6, "0.19", "0.00"},   {"1.2345", 1, 2, "1.23", "0.0045"},
        {"-0.001", 3, 2, "-0.00", "-0.001"}, {"100.00", 4, 2, "25.00", "0.00"},
    };
    for (const auto& c : cases) {
        auto r = d(c.value).div_int(c.divisor, c.places);
        ASSERT_TRUE(r.has_value()) << c.value;
        EXPECT_EQ(r->first.to_string(), c.quotient) << c.value << " / " << c.divisor;
        EXPECT_EQ(r->second.to_string(), c.rest) << c.value << " / " << c.divisor;
    }
    EXPECT_FALSE(d("1").div_int(0, 2).has_value());
    Decimal max = Decimal::from_parts(false, Decimal::MAX_MANTISSA, 0);
    EXPECT_FALSE(max.div_int(11, 2).has_value());
}

TEST(Decimal, ParsesPlainAndScientificText) {
    struct Case {
        const char* text;
        const char* value;
    };
    const Case cases[] = {
        {" 12.50 ", "12.50"},
        {"\t+7\n", "7"},
        {"-0.00", "-0.00"},
        {"1_000.5", "1000.5"},
        {".5", "0.5"},
        {"5.", "5"},
        {"1e3", "1000"},
        {"1.5E-3", "0.0015"},
        {"-2.50e1", "-25.0"},
        {"\xC2\xA0"
         "3.1\xE2\x80\x83",
         "3.1"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
        {"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
        {"1e-40", "0.0000000000000000000000000000"},
    };
    for (const auto& c : cases) {
        auto v = Decimal::parse(c.text);
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(v->to_string(), c.value) << c.text;
    }
}

TEST(Decimal, RefusesWhatIsNoNumber) {
    struct Case {
        const char* text;
        ParseError error;
    };
    const Case cases[] = {
        {"", ParseError::Empty},
        {"   ", ParseError::Empty},
        {"1.2.3", ParseError::TwoPoints},
        {"12a", ParseError::Invalid},
        {"-", ParseError::NoDigits},
        {"_1", ParseError::Invalid},
        {"1_", ParseError::Invalid},
        {"1__0", ParseError::Invalid},
        {"1 000", ParseError::Invalid},
        {"e5", ParseError::NoDigits},
        {"1e", ParseError::NoDigits},
        {"1e5x", ParseError::Invalid},
        {"79228162514264337593543950336", ParseError::Overflow},
        {"1e29", ParseError::Overflow},
        {"1e999999999999", ParseError::Overflow},
    };
    for (const auto& c : cases) {
        auto v = Decimal::parse(c.text);
        ASSERT_FALSE(v.has_value()) << c.text;
        EXPECT_EQ(v.error(), c.error) << c.text;
    }
    EXPECT_EQ(message(ParseError::Empty), "Invalid decimal: empty");
}

TEST(Decimal, ComparesByNumber) {
    EXPECT_EQ(d("19"), d("19.00"));
    EXPECT_FALSE(d("19").identical(d("19.00")));
    EXPECT_EQ(d("-0.00"), d("0"));
    EXPECT_LT(d("-1"), d("-0.5"));
    EXPECT_LT(d("-0.5"), d("0"));
    EXPECT_LT(d("0.0000000000000000000000000001"), d("0.0000000000000000000000000002"));
    EXPECT_GT(d("79228162514264337593543950335"), d("7922816251426433759354395033.5"));
}

TEST(Decimal, WritesTextWithAPrecision) {
    EXPECT_EQ(d("2.349").to_string_fixed(2), "2.34");
    EXPECT_EQ(d("-2.349").to_string_fixed(2), "-2.34");
    EXPECT_EQ(d("7").to_string_fixed(2), "7.00");
    EXPECT_EQ(d("7.5").to_string_fixed(3), "7.500");
    EXPECT_EQ(d("-0.001").to_string_fixed(2), "-0.00");
    EXPECT_EQ(d("12.5").to_string_fixed(0), "12");
    EXPECT_EQ(fmt::format("{} {:.2}", d("19.999"), d("19.999")), "19.999 19.99");
    EXPECT_EQ(d("-0").negated().to_string(), "0");
    EXPECT_EQ(d("0.00").negated().to_string(), "-0.00");
}

}  // namespace
