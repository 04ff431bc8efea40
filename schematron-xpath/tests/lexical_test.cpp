#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "value_test_util.hpp"

using namespace value_test;

namespace {

TEST(Lexical, SplitTimeZone) {
    EXPECT_EQ(sv::split_tz("10:00:00+14:00")->tz, 840);
    EXPECT_EQ(sv::split_tz("10:00:00-14:00")->tz, -840);
    EXPECT_EQ(sv::split_tz("10:00:00Z")->rest, "10:00:00");
    for (const char* bad :
         {"10:00:00+14:01", "10:00:00+15:00", "10:00:00+05:60", "10:00:00+5a:00"}) {
        EXPECT_FALSE(sv::split_tz(bad)) << bad;
        EXPECT_FALSE(sv::parse_time_lex(bad)) << bad;
    }
    auto plain = sv::split_tz("2024-01-15");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->tz);
    EXPECT_EQ(plain->rest, "2024-01-15");
}

TEST(Lexical, Years) {
    EXPECT_EQ(sv::parse_year("0000"), 0);
    EXPECT_EQ(sv::parse_year("-0000"), 0);
    EXPECT_EQ(sv::parse_year("10000"), 10000);
    EXPECT_EQ(sv::parse_year("100000000000"), 100000000000LL);
    for (const char* bad : {"01000", "999", "100000000001", "+2024", ""})
        EXPECT_FALSE(sv::parse_year(bad)) << bad;
}

TEST(Lexical, Dates) {
    for (const char* good :
         {"2024-02-29", "2000-02-29", "-0004-02-29", " 2024-01-05Z ", "0000-01-01"})
        EXPECT_TRUE(sv::parse_date_lex(good)) << good;
    for (const char* bad : {"2023-02-29", "1900-02-29", "2024-1-05", "2024-01-5", "+2024-01-05",
                            "2024-04-31", "2024-00-10", "2024-01-15T", "20240115", "-0001-02-29"})
        EXPECT_FALSE(sv::parse_date_lex(bad)) << bad;
    auto d = sv::parse_date_lex("-0044-03-15Z");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->year, -44);
    EXPECT_EQ(sv::canonical_date(d->year, d->month, d->day, d->tz), "-0044-03-15Z");
}

TEST(Lexical, Times) {
    auto midnight = sv::parse_time_lex("24:00:00");
    ASSERT_TRUE(midnight);
    EXPECT_EQ(midnight->hour, 0);
    for (const char* bad :
         {"24:00:01", "24:30:00", "23:59:60", "10:00:00.", "10:00:5", "1:00:00", "10:00"})
        EXPECT_FALSE(sv::parse_time_lex(bad)) << bad;
    auto long_fraction = sv::parse_time_lex("10:00:05.123456789012");
    ASSERT_TRUE(long_fraction);
    EXPECT_NEAR(long_fraction->seconds, 5.123456789012, 1e-12);
    EXPECT_EQ(sv::canonical_time(10, 0, 5.25, sv::TimeZone(0)), "10:00:05.25Z");
}

TEST(Lexical, DateTimes) {
    auto p = sv::parse_datetime_lex("2024-12-31T24:00:00Z");
    ASSERT_TRUE(p);
    EXPECT_EQ(
        sv::canonical_datetime(p->year, p->month, p->day, p->hour, p->minute, p->seconds, p->tz),
        "2025-01-01T00:00:00Z");
    EXPECT_FALSE(sv::parse_datetime_lex("2024-01-15ZT10:00:00"));
    EXPECT_FALSE(sv::parse_datetime_lex("2024-01-15 10:00:00"));
    EXPECT_EQ(sv::canonical_datetime(2024, 3, 5, 7, 8, 9.5, sv::TimeZone(60)),
              "2024-03-05T07:08:09.5+01:00");
}

TEST(Lexical, Gregorian) {
    EXPECT_TRUE(sv::parse_gmonth("--05"));
    EXPECT_FALSE(sv::parse_gmonth("--05--"));
    EXPECT_TRUE(sv::parse_gday("---31"));
    EXPECT_FALSE(sv::parse_gday("---32"));
    EXPECT_TRUE(sv::parse_gmonthday("--02-29"));
    EXPECT_FALSE(sv::parse_gmonthday("--02-30"));
    EXPECT_TRUE(sv::parse_gyearmonth("-0010-12Z"));
    EXPECT_FALSE(sv::parse_gyearmonth("2024-13"));
    EXPECT_TRUE(sv::parse_gyear("12345"));
}

TEST(Lexical, Durations) {
    auto full = sv::parse_duration_lex("P1Y2M3DT4H5M6.7S", true, true);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->months, 14);
    EXPECT_NEAR(full->seconds, 3 * 86400 + 4 * 3600 + 5 * 60 + 6.7, 1e-9);
    auto neg = sv::parse_duration_lex("-P1D", true, true);
    ASSERT_TRUE(neg);
    EXPECT_EQ(neg->seconds, -86400);
    EXPECT_TRUE(sv::parse_duration_lex("PT0S", true, true));
    EXPECT_TRUE(sv::parse_duration_lex("P0D", true, true));
    for (const char* bad : {"P", "PT", "P1YT", "P1.5Y", "PT1.5H", "P1M1Y", "PT1S2M", "P1D2", "1D",
                            "-", "", "PT1.S", "P99999999999999999999Y"})
        EXPECT_FALSE(sv::parse_duration_lex(bad, true, true)) << bad;
    // Numbers too large for a double give no value rather than a wrong one.
    EXPECT_FALSE(sv::parse_duration_lex("P" + std::string(400, '9') + "D", true, true));
    EXPECT_FALSE(sv::parse_duration_lex("PT" + std::string(400, '9') + "S", true, true));
    EXPECT_FALSE(sv::parse_duration_lex("P1Y", false, true));
    EXPECT_FALSE(sv::parse_duration_lex("P1D", true, false));
    EXPECT_TRUE(sv::parse_duration_lex("P1Y", true, false));
}

TEST(Lexical, NumberTexts) {
    for (const char* good : {"INF", "+INF", "-INF", "NaN", "1e5", "1E+05", ".5e-3", "5."})
        EXPECT_TRUE(sv::parse_double_lex(good)) << good;
    for (const char* bad : {"inf", "-NaN", "1e", "e5", ".", "1 000", "0x10", ""})
        EXPECT_FALSE(sv::parse_double_lex(bad)) << bad;
    EXPECT_EQ(*sv::parse_double_lex("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(*sv::parse_double_lex("-0.5e400"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(*sv::parse_double_lex("1.5e-400"), 0.0);
    EXPECT_TRUE(std::signbit(*sv::parse_double_lex("-0.0001e-400")));
    EXPECT_EQ(*sv::parse_double_lex("0.000000000001e-320"), 0.0);
    EXPECT_EQ(*sv::parse_float_lex("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(*sv::parse_float_lex("-1e-50"), 0.0f);
    EXPECT_EQ(*sv::parse_double_lex("4.9e-324"), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(*sv::parse_float_lex("16777217"), 16777216.0f);  // read directly as a float
    EXPECT_TRUE(sv::valid_number_lex("5.", false));
    EXPECT_FALSE(sv::valid_number_lex("5e1", false));
}

struct SecondsCase {
    double seconds;
    const char* text;
};

TEST(Lexical, SecondsFormatting) {
    const SecondsCase cases[] = {{5.25, "05.25"}, {30.1, "30.1"}, {7.0000000001, "07"},
                                 {0, "00"},       {59.5, "59.5"}, {59.9999999999, "59.999999999"}};
    for (const auto& c : cases) EXPECT_EQ(sv::fmt_secs(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(sv::format_tz(sv::TimeZone(0)), "Z");
    EXPECT_EQ(sv::format_tz(sv::TimeZone(-330)), "-05:30");
    EXPECT_EQ(sv::fmt_year(12345), "12345");
    EXPECT_EQ(sv::fmt_year(12), "0012");
    EXPECT_EQ(show(typed("time", "10:00:00-00:00")), "xs:time 10:00:00Z");
}

struct DurationCase {
    std::int64_t months;
    double seconds;
    const char* text;
};

TEST(Lexical, DurationFormatting) {
    const DurationCase cases[] = {{14, 0, "P1Y2M"},         {0, 90000, "P1DT1H"},
                                  {0, -0.5, "-PT0.5S"},     {0, 0, "PT0S"},
                                  {0, 95.25, "PT1M35.25S"}, {-3, 0, "-P3M"},
                                  {0, 86400 * 3, "P3D"},    {1, 9000.5, "P1MT2H30M0.5S"}};
    for (const auto& c : cases) EXPECT_EQ(sv::format_duration(c.months, c.seconds), c.text);
    EXPECT_EQ(show(sv::Atomic::year_month_duration(0)), "xs:yearMonthDuration P0M");
    EXPECT_EQ(show(sv::Atomic::year_month_duration(-14)), "xs:yearMonthDuration -P1Y2M");
    EXPECT_EQ(show(sv::Atomic::day_time_duration(0)), "xs:dayTimeDuration PT0S");
}

struct DoubleCase {
    double value;
    const char* text;
};

TEST(Lexical, DoubleFormatting) {
    const DoubleCase cases[] = {{1e6, "1.0E6"},
                                {999999.5, "999999.5"},
                                {1e-7, "1.0E-7"},
                                {123.0, "123"},
                                {-0.0, "-0"},
                                {0.000001, "0.000001"},
                                {1.5e-7, "1.5E-7"},
                                {12345678.9, "1.23456789E7"},
                                {0.1, "0.1"},
                                {-2.5, "-2.5"},
                                {std::numeric_limits<double>::quiet_NaN(), "NaN"},
                                {-std::numeric_limits<double>::infinity(), "-INF"}};
    for (const auto& c : cases) EXPECT_EQ(sv::format_double(c.value), c.text) << c.value;
    EXPECT_EQ(sv::format_float(0.1f), "0.1");
    EXPECT_EQ(sv::format_float(1e7f), "1.0E7");
    EXPECT_EQ(sv::format_float(0.000001f), "0.000001");  // binary value just below 1e-6
}

TEST(Lexical, IntegerAndDecimalStrings) {
    constexpr sv::Int128 MIN = std::numeric_limits<sv::Int128>::min();
    EXPECT_EQ(sv::format_integer(MIN), "-170141183460469231731687303715884105728");
    EXPECT_EQ(show(typed("decimal", "-0.000")), "xs:decimal 0");
    EXPECT_EQ(show(typed("decimal", "1.50")), "xs:decimal 1.5");
    EXPECT_EQ(show(typed("decimal", "2.000")), "xs:decimal 2");
    EXPECT_EQ(show(typed("QName", "p:x")), "xs:QName p:x");
    EXPECT_EQ(show(typed("boolean", "1")), "xs:boolean true");
}

}  // namespace
