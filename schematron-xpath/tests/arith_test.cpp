#include <gtest/gtest.h>

#include <limits>

#include "value_test_util.hpp"

using namespace value_test;

namespace {

// Numeric arithmetic as the evaluator drives it: operands through to_num, then
// arith.
sv::Result<sv::Num> num_op(char op, const sv::Atomic& a, const sv::Atomic& b) {
    auto x = sv::to_num(a);
    if (!x) return std::unexpected(x.error());
    auto y = sv::to_num(b);
    if (!y) return std::unexpected(y.error());
    return sv::arith(op, *x, *y);
}

struct NumCase {
    const char* a_type;
    const char* a;
    char op;
    const char* b_type;
    const char* b;
    const char* expected;
};

class NumericTable : public ::testing::TestWithParam<NumCase> {};

TEST_P(NumericTable, ComputesWithPromotion) {
    const NumCase& c = GetParam();
    EXPECT_EQ(show(num_op(c.op, typed(c.a_type, c.a), typed(c.b_type, c.b))), c.expected)
        << c.a << " " << c.op << " " << c.b;
}

// clang-format off
const NumCase NUM_CASES[] = {
    {"integer", "7", 'i', "integer", "2", "xs:integer 3"},
    {"integer", "-7", 'i', "integer", "2", "xs:integer -3"},
    {"integer", "7", 'm', "integer", "-2", "xs:integer 1"},
    {"integer", "-7", 'm', "integer", "2", "xs:integer -1"},
    {"integer", "7", 'i', "integer", "0", "FOAR0001: integer division by zero"},
    {"integer", "7", 'm', "integer", "0", "FOAR0001: mod by zero"},
    {"integer", "7", 'd', "integer", "0", "FOAR0001: division by zero"},
    {"integer", "170141183460469231731687303715884105727", '+', "integer", "1", "FOAR0002: integer overflow"},
    {"integer", "-170141183460469231731687303715884105728", 'i', "integer", "-1", "FOAR0002: integer overflow in idiv"},
    {"integer", "-170141183460469231731687303715884105728", 'm', "integer", "-1", "FOAR0002: integer overflow in mod"},
    {"integer", "7", 'd', "integer", "2", "xs:decimal 3.5"},
    {"integer", "1", 'd', "integer", "3", "xs:decimal 0.3333333333333333333333333333"},
    {"integer", "2", 'd', "integer", "3", "xs:decimal 0.6666666666666666666666666667"},
    {"integer", "6", 'd', "integer", "3", "xs:decimal 2"},
    {"decimal", "0.1", '+', "decimal", "0.2", "xs:decimal 0.3"},
    {"decimal", "1.5", 'i', "decimal", "0.5", "xs:integer 3"},
    {"decimal", "5.5", 'm', "integer", "2", "xs:decimal 1.5"},
    {"decimal", "-5.5", 'm', "integer", "2", "xs:decimal -1.5"},
    {"decimal", "1", 'd', "decimal", "0.0", "FOAR0001: division by zero"},
    {"decimal", "79228162514264337593543950335", '+', "integer", "1", "FOAR0002: decimal overflow"},
    {"decimal", "79228162514264337593543950335", '*', "decimal", "1.0", "xs:decimal 79228162514264337593543950335"},
    {"decimal", "0.0000000000000001", '*', "decimal", "0.0000000000000001", "xs:decimal 0"},
    {"decimal", "79228162514264337593543950335", 'i', "decimal", "0.5", "xs:integer 158456325028528675187087900670"},
    {"decimal", "79228162514264337593543950335", 'i', "decimal", "0.0000000001", "FOAR0002: integer overflow in idiv"},
    {"integer", "1", '+', "double", "0.5e0", "xs:double 1.5"},
    {"integer", "1", '+', "float", "0.5", "xs:float 1.5"},
    {"decimal", "0.1", '+', "float", "0.2", "xs:float 0.3"},
    {"double", "7.0e0", 'd', "integer", "0", "xs:double INF"},
    {"double", "-7.0e0", 'd', "integer", "0", "xs:double -INF"},
    {"double", "0e0", 'd', "integer", "0", "xs:double NaN"},
    {"double", "7.5e0", 'i', "integer", "2", "xs:integer 3"},
    {"double", "1e300", 'i', "double", "1e-300", "FOAR0002: integer overflow in idiv"},
    {"double", "NaN", 'i', "integer", "1", "FOAR0001: integer division by zero"},
    {"double", "5e0", 'i', "double", "INF", "xs:integer 0"},
    {"double", "-7.5e0", 'm', "integer", "2", "xs:double -1.5"},
    {"double", "5", 'm', "integer", "0", "xs:double NaN"},
    {"double", "5", 'm', "double", "INF", "xs:double 5"},
    {"float", "7", 'i', "float", "0", "FOAR0001: integer division by zero"},
    {"untypedAtomic", " 12 ", '*', "integer", "2", "xs:double 24"},
    {"untypedAtomic", "1,5", '+', "integer", "1", "FORG0001: cannot cast '1,5' to number"},
    {"untypedAtomic", "", '+', "integer", "1", "FORG0001: cannot cast '' to number"},
    {"untypedAtomic", "-Infinity", '+', "integer", "1", "xs:double -INF"},
    {"string", "1", '+', "integer", "1", "XPTY0004: xs:string used in numeric operation"},
    {"date", "2024-01-01", '+', "integer", "1", "XPTY0004: xs:date used in numeric operation"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, NumericTable, ::testing::ValuesIn(NUM_CASES));

struct TemporalCase {
    const char* a_type;
    const char* a;
    char op;
    const char* b_type;
    const char* b;
    const char* expected;
};

class TemporalTable : public ::testing::TestWithParam<TemporalCase> {};

TEST_P(TemporalTable, ComputesDatesTimesAndDurations) {
    const TemporalCase& c = GetParam();
    auto r = sv::temporal_arith(c.op, typed(c.a_type, c.a), typed(c.b_type, c.b));
    std::string got = !r ? r.error().display() : !*r ? "not temporal" : show(**r);
    EXPECT_EQ(got, c.expected) << c.a << " " << c.op << " " << c.b;
}

// clang-format off
const TemporalCase TEMPORAL_CASES[] = {
    {"date", "2024-01-31", '+', "yearMonthDuration", "P1M", "xs:date 2024-02-29"},
    {"date", "2023-01-31", '+', "yearMonthDuration", "P1M", "xs:date 2023-02-28"},
    {"date", "2024-03-31", '-', "yearMonthDuration", "P1M", "xs:date 2024-02-29"},
    {"date", "2024-01-01", '-', "dayTimeDuration", "PT1H", "xs:date 2023-12-31"},
    {"date", "2024-01-01", '+', "dayTimeDuration", "PT23H", "xs:date 2024-01-01"},
    {"yearMonthDuration", "P1Y", '+', "date", "2024-02-29+01:00", "xs:date 2025-02-28+01:00"},
    {"dateTime", "2024-01-01T23:30:00Z", '+', "dayTimeDuration", "PT1H", "xs:dateTime 2024-01-02T00:30:00Z"},
    {"dateTime", "2024-01-01T00:00:00+05:00", '-', "dayTimeDuration", "PT30M", "xs:dateTime 2023-12-31T23:30:00+05:00"},
    {"dateTime", "2024-01-31T10:00:00", '+', "duration", "P1M1DT0.5S", "xs:dateTime 2024-03-01T10:00:00.5"},
    {"time", "23:30:00", '+', "dayTimeDuration", "PT1H", "xs:time 00:30:00"},
    {"time", "00:15:00", '-', "dayTimeDuration", "PT30M", "xs:time 23:45:00"},
    {"time", "10:00:00", '+', "yearMonthDuration", "P1M", "XPTY0004: cannot add yearMonthDuration to time"},
    {"time", "10:00:00", '-', "yearMonthDuration", "P1M", "XPTY0004: cannot subtract yearMonthDuration from time"},
    {"time", "10:00:00", '+', "duration", "PT1H", "xs:time 11:00:00"},
    {"date", "2024-03-01", '-', "date", "2024-02-01", "xs:dayTimeDuration P29D"},
    {"date", "2024-01-01", '-', "date", "2024-01-01Z", "xs:dayTimeDuration PT0S"},
    {"date", "2024-01-01+01:00", '-', "date", "2024-01-01Z", "xs:dayTimeDuration -PT1H"},
    {"time", "10:00:00", '-', "time", "12:00:00", "xs:dayTimeDuration -PT2H"},
    {"time", "23:00:00-05:00", '-', "time", "01:00:00Z", "xs:dayTimeDuration P1DT3H"},
    {"dateTime", "2024-01-01T00:00:00Z", '-', "dateTime", "2023-12-31T12:00:00-12:00", "xs:dayTimeDuration PT0S"},
    {"yearMonthDuration", "P1Y", '+', "yearMonthDuration", "P1M", "xs:yearMonthDuration P1Y1M"},
    {"dayTimeDuration", "P1D", '+', "dayTimeDuration", "PT1H", "xs:dayTimeDuration P1DT1H"},
    {"yearMonthDuration", "P1Y", '+', "dayTimeDuration", "P1D", "XPTY0004: duration addition requires matching duration subtypes"},
    {"duration", "P1Y", '-', "duration", "P1M", "XPTY0004: duration addition requires matching duration subtypes"},
    {"yearMonthDuration", "P1Y", '-', "yearMonthDuration", "P13M", "xs:yearMonthDuration -P1M"},
    {"yearMonthDuration", "P1M", '*', "decimal", "1.5", "xs:yearMonthDuration P2M"},
    {"yearMonthDuration", "P1M", '*', "decimal", "-1.5", "xs:yearMonthDuration -P1M"},
    {"dayTimeDuration", "PT1S", '*', "decimal", "1.5", "xs:dayTimeDuration PT1.5S"},
    {"integer", "2", '*', "dayTimeDuration", "PT1H", "xs:dayTimeDuration PT2H"},
    {"yearMonthDuration", "P1M", '*', "double", "NaN", "FOCA0005: NaN as duration factor"},
    {"yearMonthDuration", "P1M", '*', "double", "INF", "FODT0002: duration overflow"},
    {"duration", "P1M", '*', "integer", "2", "XPTY0004: cannot multiply plain xs:duration"},
    {"dayTimeDuration", "P100000000D", '*', "double", "1e300", "FODT0002: duration overflow"},
    {"dayTimeDuration", "P100000000D", 'd', "double", "1e-300", "FODT0002: duration overflow"},
    {"yearMonthDuration", "P1Y", 'd', "integer", "2", "xs:yearMonthDuration P6M"},
    {"yearMonthDuration", "P1M", 'd', "integer", "0", "FODT0002: division of duration by zero"},
    {"yearMonthDuration", "P1M", 'd', "double", "NaN", "FOCA0005: NaN as duration divisor"},
    {"dayTimeDuration", "P1D", 'd', "double", "INF", "xs:dayTimeDuration PT0S"},
    {"duration", "P1M", 'd', "integer", "2", "XPTY0004: cannot divide plain xs:duration"},
    {"yearMonthDuration", "P1Y", 'd', "yearMonthDuration", "P1M", "xs:decimal 12"},
    {"dayTimeDuration", "PT1S", 'd', "dayTimeDuration", "PT3S", "xs:decimal 0.3333333333333333333333333333"},
    {"yearMonthDuration", "P1Y", 'd', "dayTimeDuration", "PT1S", "XPTY0004: invalid duration division"},
    {"dayTimeDuration", "PT1S", 'd', "dayTimeDuration", "PT0S", "FOAR0001: division by zero duration"},
    {"date", "2024-01-01", '+', "date", "2024-01-01", "XPTY0004: invalid temporal operation: xs:date + xs:date"},
    {"dayTimeDuration", "P1D", 'i', "integer", "2", "XPTY0004: invalid temporal operation: xs:dayTimeDuration i xs:integer"},
    {"integer", "2", 'd', "dayTimeDuration", "P1D", "XPTY0004: invalid temporal operation: xs:integer d xs:dayTimeDuration"},
    {"date", "2024-01-01", '-', "untypedAtomic", "2023-12-31", "xs:dayTimeDuration P1D"},
    {"date", "2024-01-01", '+', "untypedAtomic", "P1D", "XPTY0004: invalid temporal operation: xs:date + xs:date"},
    {"dayTimeDuration", "P1D", '+', "untypedAtomic", "PT1H", "XPTY0004: duration addition requires matching duration subtypes"},
    {"yearMonthDuration", "P1Y", '*', "untypedAtomic", "2", "FORG0001: invalid duration '2'"},
    {"date", "2024-01-01", '-', "untypedAtomic", "abc", "FORG0001: invalid date 'abc'"},
    {"integer", "1", '+', "decimal", "2", "not temporal"},
    {"untypedAtomic", "1", '+', "string", "2", "not temporal"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, TemporalTable, ::testing::ValuesIn(TEMPORAL_CASES));

TEST(Arith, MovingByDurationsKeepsTheTimeZoneAndReadsTheText) {
    EXPECT_EQ(show(sv::datetime_add("2024-02-29T12:00:00-03:30", 12, 0)),
              "xs:dateTime 2025-02-28T12:00:00-03:30");
    EXPECT_EQ(show(sv::datetime_add("nonsense", 1, 0)), "FORG0001: invalid dateTime 'nonsense'");
    EXPECT_EQ(show(sv::date_add("2024-13-01", 1, 0)), "FORG0001: invalid date '2024-13-01'");
    EXPECT_EQ(show(sv::time_add("25:00:00", 1)), "FORG0001: invalid time '25:00:00'");
    EXPECT_EQ(show(sv::date_add("-0001-12-31", 0, 86400)), "xs:date 0000-01-01");
}

TEST(Arith, ResultsBeyondTheYearRangeFailInsteadOfWrapping) {
    EXPECT_EQ(show(sv::date_add("2024-01-01", std::numeric_limits<std::int64_t>::max(), 0)),
              "FODT0001: date/time overflow");
    EXPECT_EQ(show(sv::datetime_add("2024-01-01T00:00:00", 0, 1e300)),
              "FODT0001: date/time overflow");
    EXPECT_EQ(show(sv::time_add("10:00:00", std::numeric_limits<double>::infinity())),
              "FODT0001: date/time overflow");
}

}  // namespace
