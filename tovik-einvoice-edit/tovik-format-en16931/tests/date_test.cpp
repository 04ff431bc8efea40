#include <gtest/gtest.h>

#include <tovik_format_en16931/date.hpp>

namespace {

using namespace tovik_format_en16931::date;

TEST(Date, Parse) {
    struct Case {
        std::string_view text;
        std::optional<Date> date;
    };
    const Case cases[] = {
        {"2024-03-05", Date{2024, 3, 5}},   {" \n2024-03-05\t ", Date{2024, 3, 5}},
        {"2026-01-01", Date{2026, 1, 1}},   {"20260101", Date{2026, 1, 1}},
        {"2024-13-45", Date{2024, 13, 45}}, {"2024-+3-+5", Date{2024, 3, 5}},
        {"-024-01-05", Date{-24, 1, 5}},    {"+024-01-05", Date{24, 1, 5}},
        {"2024-3-5", std::nullopt},         {"24-03-05", std::nullopt},
        {"2024/03/05", std::nullopt},       {"2024-03-05T10:00:00", std::nullopt},
        {"2024-03-", std::nullopt},         {"2024-0-5", std::nullopt},
        {"2024--3-05", std::nullopt},       {"", std::nullopt},
        {"2024030a", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.text), c.date) << c.text;
}

TEST(Date, Write) {
    EXPECT_EQ(write(DateStyle::Hyphenated, {2026, 1, 1}), "2026-01-01");
    EXPECT_EQ(write(DateStyle::Compact, {2026, 1, 1}), "20260101");
    EXPECT_EQ(write(DateStyle::Hyphenated, {2024, 3, 5}), "2024-03-05");
    EXPECT_EQ(write(DateStyle::Hyphenated, {5, 1, 1}), "0005-01-01");
    EXPECT_EQ(write(DateStyle::Compact, {-24, 1, 1}), "-0240101");
    EXPECT_EQ(write(DateStyle::Hyphenated, {-24, 1, 1}), "-024-01-01");
    EXPECT_EQ(write(DateStyle::Hyphenated, {12345, 123, 7}), "12345-123-07");
}

}  // namespace
