// Date, time and duration functions; format-number and format-date goldens.

#include "eval_util.hpp"

#include <schematron_xpath/functions.hpp>

namespace {

using namespace eval_test;

struct Case {
    const char* expr;
    const char* expected;
};

class DateFormatTable : public ::testing::TestWithParam<Case> {};

TEST_P(DateFormatTable, Evaluates) {
    static const schematron_xml::Document doc =
        parse_doc("<r d='2024-03-05' bad='2024-13-05' t='10:20:30.5'/>");
    EXPECT_EQ(eval_text(doc, GetParam().expr), GetParam().expected) << GetParam().expr;
}

const Case DATES[] = {
    {"year-from-date('2024-03-05')", "ERR XPTY0004: expected xs:date, got xs:string"},
    {"year-from-date(@d)", "xs:integer(2024)"},
    {"year-from-date(@bad)", "ERR FORG0001: invalid date '2024-13-05'"},
    {"month-from-date(xs:dateTime('2024-01-01T00:00:00'))",
     "ERR XPTY0004: expected xs:date, got xs:dateTime"},
    {"hours-from-dateTime(xs:dateTime('2024-01-31T24:00:00'))", "xs:integer(0)"},
    {"day-from-dateTime(xs:dateTime('2024-01-31T24:00:00'))", "xs:integer(1)"},
    {"seconds-from-time(@t)", "xs:decimal(30.5)"},
    {"timezone-from-date(xs:date('2024-01-01+01:00'))", "xs:dayTimeDuration(PT1H)"},
    {"timezone-from-date(xs:date('2024-01-01'))", ""},
    {"days-from-duration(xs:duration('P1DT36H'))", "xs:integer(2)"},
    {"hours-from-duration(xs:duration('P1DT36H'))", "xs:integer(12)"},
    {"months-from-duration(xs:duration('-P14M'))", "xs:integer(-2)"},
    {"years-from-duration(xs:duration('-P14M'))", "xs:integer(-1)"},
    {"seconds-from-duration(xs:duration('PT90.5S'))", "xs:decimal(30.5)"},
    {"dateTime(xs:date('2024-01-01Z'), xs:time('10:00:00+02:00'))",
     "ERR FORG0008: fn:dateTime: date and time have different timezones"},
    {"dateTime(xs:date('2024-01-01'), xs:time('10:00:00+02:00'))",
     "xs:dateTime(2024-01-01T10:00:00+02:00)"},
    {"adjust-dateTime-to-timezone(xs:dateTime('2024-01-01T10:00:00+02:00'))",
     "xs:dateTime(2024-01-01T08:00:00Z)"},
    {"adjust-dateTime-to-timezone(xs:dateTime('2024-01-01T10:00:00+02:00'), ())",
     "xs:dateTime(2024-01-01T10:00:00)"},
    {"adjust-dateTime-to-timezone(xs:dateTime('2024-01-01T10:00:00'), "
     "xs:dayTimeDuration('PT3H'))",
     "xs:dateTime(2024-01-01T10:00:00+03:00)"},
    {"adjust-date-to-timezone(xs:date('2024-01-01'), xs:dayTimeDuration('PT14H30M'))",
     "ERR FODT0003: invalid timezone adjustment value"},
    {"adjust-date-to-timezone(xs:date('2024-01-01'), xs:yearMonthDuration('P1M'))",
     "ERR FODT0003: invalid timezone adjustment value"},
    {"adjust-date-to-timezone(xs:date('2024-01-01'), xs:dayTimeDuration('PT30S'))",
     "ERR FODT0003: invalid timezone adjustment value"},
    {"adjust-date-to-timezone(xs:date('2024-01-01'), xs:dayTimeDuration('PT14H'))",
     "xs:date(2024-01-01+14:00)"},
    {"adjust-date-to-timezone(xs:date('2024-01-01+01:00'))", "xs:date(2023-12-31Z)"},
    {"adjust-time-to-timezone(xs:time('01:00:00+02:00'))", "xs:time(23:00:00Z)"},
    {"implicit-timezone()", "xs:dayTimeDuration(PT0S)"},
    {"current-date()", "xs:date(2026-12-16Z)"},
    {"current-dateTime()", "xs:dateTime(2026-12-16T08:31:22Z)"},
    {"current-time()", "xs:time(08:31:22Z)"},
    // format-number
    {"format-number(1234.5, '#,##0.00')", "xs:string(1,234.50)"},
    {"format-number(-1234.5, '#,##0.00')", "xs:string(-1,234.50)"},
    {"format-number(-1234.5, '#,##0.00;(#,##0.00)')", "xs:string((1,234.50))"},
    {"format-number(0.5, '#.#')", "xs:string(.5)"},
    {"format-number(0, '#')", "xs:string(0)"},
    {"format-number(1, '0.##')", "xs:string(1)"},
    {"format-number(7, '000')", "xs:string(007)"},
    {"format-number(0.25, '0%')", "xs:string(25%)"},
    {"format-number(0.25, '0\u2030')", "xs:string(250\u2030)"},
    {"format-number((), 'a#b')", "xs:string(NaN)"},
    {"format-number(number('NaN'), 'a#b')", "xs:string(NaN)"},
    {"format-number(1 div 0e0, '#')", "xs:string(Infinity)"},
    {"format-number(-1 div 0e0, '#')", "xs:string(-Infinity)"},
    {"format-number(-0e0, '0')", "xs:string(-0)"},
    {"format-number(5, '')", "ERR FODF1310: invalid picture string ''"},
    {"format-number(5, 'abc')", "ERR FODF1310: invalid picture string 'abc'"},
    {"format-number(5, '#;abc')", "xs:string(5)"},
    {"format-number(-5, '#;abc')", "ERR FODF1310: invalid picture string '#;abc'"},
    {"format-number(1234567, '#,###,##0')", "xs:string(1,234,567)"},
    {"format-number(1234567, '#,##')", "xs:string(1,23,45,67)"},
    {"format-number(0.125, '0.00')", "xs:string(0.12)"},
    {"format-number(2.5, '0')", "xs:string(2)"},
    {"format-number('5', '0')", "ERR XPTY0004: xs:string used in numeric operation"},
    {"format-number(1, '0', 'x')", "ERR XPST0017: function fn:format-number is not supported"},
    // format-date
    {"format-date(@d, '[D01].[M01].[Y0001]')", "xs:string(05.03.2024)"},
    {"format-date(@d, '[D] [MNn] [Y]')", "xs:string(5 March 2024)"},
    {"format-date(@d, '[MN]')", "xs:string(MARCH)"},
    {"format-date(@d, '[Mn]')", "xs:string(march)"},
    {"format-date(@d, '[[D]]')", "xs:string([D])"},
    {"format-date(@d, '[D')", "ERR FOFD1340: unclosed component in picture '[D'"},
    {"format-date(@d, '[H]')", "ERR FOFD1340: unsupported format-date component '[H]'"},
    {"format-date(@d, '[]')", "ERR FOFD1340: unsupported format-date component '[]'"},
    {"format-date(@d, '[Y,2]')", "ERR FOFD1340: unsupported format-date component '[Y,2]'"},
    {"format-date(xs:date('-0005-01-01'), '[Y0001]')", "xs:string(-005)"},
    {"format-date((), '[D]')", ""},
    {"format-date(xs:dateTime('2024-01-01T00:00:00'), '[D]')",
     "ERR XPTY0004: expected xs:date, got xs:dateTime"},
    {"format-date(@d, '[D]', 'en', (), ())",
     "ERR XPST0017: function fn:format-date is not supported"},
};

INSTANTIATE_TEST_SUITE_P(Dates, DateFormatTable, ::testing::ValuesIn(DATES));

// 2026-12-16T08:31:22Z
std::int64_t fixed_clock() { return 1797409882; }

class FixedClock : public ::testing::Environment {
  public:
    void SetUp() override { schematron_xpath::functions::set_clock(fixed_clock); }
    void TearDown() override { schematron_xpath::functions::set_clock(nullptr); }
};

const auto* const CLOCK = ::testing::AddGlobalTestEnvironment(new FixedClock);

}  // namespace
