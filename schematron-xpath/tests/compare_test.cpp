#include <gtest/gtest.h>

#include <cmath>

#include <vector>

#include "value_test_util.hpp"

using namespace value_test;

namespace {

struct CompareCase {
    bool general;  // general comparison (=, <, ...) instead of eq, lt, ...
    const char* a_type;
    const char* a;
    sv::CompOp op;
    const char* b_type;
    const char* b;
    const char* expected;  // "true", "false" or the error's display form
};

class CompareTable : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareTable, Compares) {
    const CompareCase& c = GetParam();
    auto a = typed(c.a_type, c.a);
    auto b = typed(c.b_type, c.b);
    auto r = c.general ? sv::general_pair_compare(c.op, a, b) : sv::value_compare(c.op, a, b);
    EXPECT_EQ(show(r), c.expected) << c.a << " op" << static_cast<int>(c.op) << " " << c.b;
}

using Op = sv::CompOp;
constexpr bool V = false;  // value comparison
constexpr bool G = true;   // general comparison

// clang-format off
const CompareCase CASES[] = {
    {V, "double", "NaN", Op::Eq, "double", "NaN", "false"},
    {V, "double", "NaN", Op::Ne, "double", "NaN", "true"},
    {V, "double", "NaN", Op::Lt, "integer", "1", "false"},
    {V, "float", "0.1", Op::Eq, "decimal", "0.1", "true"},
    {V, "float", "0.1", Op::Eq, "double", "0.1", "false"},
    {V, "integer", "79228162514264337593543950336", Op::Eq, "decimal", "1", "false"},
    {V, "integer", "79228162514264337593543950336", Op::Ne, "decimal", "1", "true"},
    {V, "integer", "79228162514264337593543950336", Op::Gt, "decimal", "1", "false"},
    {V, "integer", "3", Op::Lt, "decimal", "3.5", "true"},
    {V, "integer", "-170141183460469231731687303715884105728", Op::Lt, "integer", "0", "true"},
    {V, "date", "2024-01-01", Op::Eq, "date", "2024-01-01Z", "true"},
    {V, "date", "2024-01-01", Op::Eq, "date", "2024-01-01+00:00", "true"},
    {V, "date", "2024-01-01+01:00", Op::Lt, "date", "2024-01-01Z", "true"},
    {V, "time", "23:00:00-05:00", Op::Gt, "time", "01:00:00Z", "true"},
    {V, "dateTime", "2024-01-01T00:00:00Z", Op::Eq, "dateTime", "2023-12-31T19:00:00-05:00", "true"},
    {V, "dayTimeDuration", "PT24H", Op::Eq, "dayTimeDuration", "P1D", "true"},
    {V, "duration", "P1M", Op::Eq, "duration", "P30D", "false"},
    {V, "duration", "P1M", Op::Lt, "duration", "P30D", "XPTY0004: cannot order mixed yearMonth/dayTime durations"},
    {V, "yearMonthDuration", "P1Y", Op::Eq, "duration", "P12M", "true"},
    {V, "yearMonthDuration", "P1Y", Op::Lt, "yearMonthDuration", "P13M", "true"},
    {V, "dayTimeDuration", "PT1.0000000001S", Op::Eq, "dayTimeDuration", "PT1S", "true"},
    {V, "dayTimeDuration", "PT1.000000001S", Op::Eq, "dayTimeDuration", "PT1S", "false"},
    {V, "untypedAtomic", "1.0", Op::Eq, "integer", "1", "XPTY0004: cannot compare xs:string and xs:integer"},
    {V, "untypedAtomic", "abc", Op::Eq, "string", "abc", "true"},
    {V, "string", "abc", Op::Lt, "string", "abd", "true"},
    {V, "string", "ab", Op::Lt, "string", "abc", "true"},
    {V, "string", "\xC3\xA9", Op::Gt, "string", "z", "true"},
    {V, "string", "http://x", Op::Eq, "anyURI", "http://x", "true"},
    {V, "boolean", "false", Op::Lt, "boolean", "true", "true"},
    {V, "boolean", "true", Op::Eq, "integer", "1", "XPTY0004: cannot compare xs:boolean and xs:integer"},
    {V, "gYear", "2024", Op::Eq, "gYear", "2024Z", "true"},
    {V, "gYear", "2024", Op::Eq, "gYearMonth", "2024-01", "XPTY0004: cannot compare xs:gYear and xs:gYearMonth"},
    {V, "gDay", "---01", Op::Lt, "gDay", "---02", "XPTY0004: gregorian types are not ordered"},
    {V, "gMonthDay", "--12-25", Op::Eq, "gMonthDay", "--12-25+00:00", "true"},
    {V, "hexBinary", "0A", Op::Eq, "hexBinary", "0a", "true"},
    {V, "hexBinary", "0A", Op::Lt, "hexBinary", "0B", "XPTY0004: binary types are not ordered"},
    {V, "hexBinary", "41", Op::Eq, "base64Binary", "QQ==", "XPTY0004: cannot compare xs:hexBinary and xs:base64Binary"},
    {V, "QName", "p:a", Op::Eq, "QName", "q:a", "true"},
    {V, "QName", "p:a", Op::Lt, "QName", "q:a", "XPTY0004: QNames are not ordered"},
    {V, "date", "2024-01-01", Op::Eq, "dateTime", "2024-01-01T00:00:00", "XPTY0004: cannot compare xs:date and xs:dateTime"},
    {G, "untypedAtomic", "1.0", Op::Eq, "integer", "1", "true"},
    {G, "untypedAtomic", "1.0", Op::Eq, "string", "1.0", "true"},
    {G, "untypedAtomic", "1.0", Op::Eq, "string", "1", "false"},
    {G, "untypedAtomic", "1.0", Op::Eq, "untypedAtomic", "1", "false"},
    {G, "untypedAtomic", "abc", Op::Eq, "integer", "1", "FORG0001: cannot cast 'abc' to xs:double"},
    {G, "untypedAtomic", "abc", Op::Eq, "date", "2024-01-01", "FORG0001: invalid date value"},
    {G, "untypedAtomic", " 2024-01-01 ", Op::Eq, "date", "2024-01-01Z", "true"},
    {G, "integer", "2", Op::Lt, "untypedAtomic", "10", "true"},
    {G, "untypedAtomic", "true", Op::Eq, "boolean", "true", "true"},
    {G, "untypedAtomic", "yes", Op::Eq, "boolean", "true", "FORG0001: cannot cast 'yes' to xs:boolean"},
    {G, "untypedAtomic", "PT60M", Op::Eq, "dayTimeDuration", "PT1H", "true"},
    {G, "untypedAtomic", "1 hour", Op::Eq, "dayTimeDuration", "PT1H", "FORG0001: invalid duration '1 hour'"},
    {G, "untypedAtomic", "0A", Op::Eq, "hexBinary", "0A", "XPTY0004: cannot compare xs:string and xs:hexBinary"},
    {G, "string", "a", Op::Eq, "integer", "1", "XPTY0004: cannot compare xs:string and xs:integer"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, CompareTable, ::testing::ValuesIn(CASES));

TEST(Compare, NumCompareIsUnorderedWithNaN) {
    auto o = sv::num_compare(sv::Num::double_(std::nan("")), sv::Num::integer(1));
    EXPECT_EQ(o, std::partial_ordering::unordered);
    EXPECT_EQ(sv::num_compare(sv::Num::integer(2), sv::Num::float_(2.0f)),
              std::partial_ordering::equivalent);
}

TEST(Compare, BadTemporalTextFailsWhenCompared) {
    auto bad = sv::Atomic::temporal(sv::AtomicKind::DateTime, "not a date");
    auto good = typed("dateTime", "2024-01-01T00:00:00");
    EXPECT_EQ(show(sv::value_compare(Op::Eq, bad, good)), "FORG0001: invalid dateTime value");
    auto bad_year = sv::Atomic::temporal(sv::AtomicKind::GYear, "20x4");
    EXPECT_EQ(show(sv::value_compare(Op::Eq, bad_year, typed("gYear", "2024"))),
              "FORG0001: invalid gregorian value");
}

struct EbvCase {
    std::vector<sv::XItem> items;
    const char* expected;
};

TEST(Compare, EffectiveBooleanValue) {
    auto a = [](sv::Atomic v) { return sv::XItem::atomic(std::move(v)); };
    const EbvCase cases[] = {
        {{}, "false"},
        {{sv::XItem::node(1), a(sv::Atomic::integer(0))}, "true"},
        {{a(sv::Atomic::integer(0)), a(sv::Atomic::integer(1))},
         "FORG0006: EBV of a sequence of multiple atomic values"},
        {{a(sv::Atomic::boolean(false))}, "false"},
        {{a(sv::Atomic::double_(std::nan("")))}, "false"},
        {{a(sv::Atomic::float_(-0.0f))}, "false"},
        {{a(typed("decimal", "0.5"))}, "true"},
        {{a(sv::Atomic::string(""))}, "false"},
        {{a(sv::Atomic::untyped("false"))}, "true"},
        {{a(sv::Atomic::any_uri("x"))}, "true"},
        {{a(typed("date", "2024-01-01"))}, "FORG0006: no EBV for xs:date"},
        {{a(typed("QName", "x"))}, "FORG0006: no EBV for xs:QName"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(sv::effective_boolean_value(c.items)), c.expected);
}

TEST(Compare, DurationPairCheck) {
    EXPECT_TRUE(
        sv::check_dur_pair(sv::AtomicKind::YearMonthDuration, sv::AtomicKind::YearMonthDuration));
    EXPECT_TRUE(
        sv::check_dur_pair(sv::AtomicKind::DayTimeDuration, sv::AtomicKind::DayTimeDuration));
    EXPECT_FALSE(sv::check_dur_pair(sv::AtomicKind::Duration, sv::AtomicKind::Duration));
}

}  // namespace
