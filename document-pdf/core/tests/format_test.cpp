#include <morvelpdf_core/format.hpp>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using morvelpdf_core::Currency;
using morvelpdf_core::format_de_number;
using morvelpdf_core::format_money;

const Currency EUR{"EUR", "€", 2, false};
const Currency USD{"USD", "$", 2, true};
const Currency JPY{"JPY", "¥", 0, true};
const Currency CHF{"CHF", "CHF", 2, false};

TEST(FormatMoney, GermanGroupingSignAndNoBreakSpace) {
    struct Case {
        std::int64_t amount;
        const Currency* currency;
        const char* text;
    };
    const Case cases[] = {
        {123456, &EUR, "1.234,56\u00a0€"},
        {-5, &EUR, "-0,05\u00a0€"},
        {5, &EUR, "0,05\u00a0€"},
        {-123456789, &USD, "-$\u00a01.234.567,89"},
        {100000, &JPY, "¥\u00a0100.000"},
        {0, &CHF, "0,00\u00a0CHF"},
        {10000, &EUR, "100,00\u00a0€"},
        {std::numeric_limits<std::int64_t>::min(), &EUR, "-92.233.720.368.547.758,08\u00a0€"},
        {std::numeric_limits<std::int64_t>::max(), &JPY, "¥\u00a09.223.372.036.854.775.807"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_money(c.amount, *c.currency), c.text) << c.amount;
}

TEST(FormatPrice, KeepsEveryDecimalItIsGiven) {
    using morvelpdf_core::format_price;
    using morvelpdf_core::Price;
    const Currency HUF{"HUF", "HUF", 2, false};
    struct Case {
        Price price;
        const Currency* currency;
        const char* text;
    };
    const Case cases[] = {
        {{1212, 4}, &EUR, "0,1212\u00a0€"},
        {{3610900, 2}, &HUF, "36.109,00\u00a0HUF"},
        {{-123456789, 5}, &USD, "-$\u00a01.234,56789"},
        {{12345, 1}, &JPY, "¥\u00a01.234,5"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_price(c.price, *c.currency), c.text) << c.text;
}

TEST(FormatMoney, ScaleFollowsDecimals) {
    EXPECT_EQ(JPY.scale(), 1);
    EXPECT_EQ(EUR.scale(), 100);
    EXPECT_EQ((Currency{"X", "X", 18, false}).scale(), 1000000000000000000);
    EXPECT_EQ(format_money(7, Currency{"BHD", "BHD", 3, false}), "0,007\u00a0BHD");
}

TEST(FormatDeNumber, AtMostThreeDecimalsWithoutTrailingZeros) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {19, "19"},
        {7.5, "7,5"},
        {2.25, "2,25"},
        {0.0004, "0"},
        {1234.5678, "1234,568"},
        {-0.0001, "-0"},
        {100, "100"},
        {1000000, "1000000"},
        {std::nan(""), "NaN"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
        {0.1, "0,1"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_de_number(c.value), c.text) << c.value;
}

}  // namespace
