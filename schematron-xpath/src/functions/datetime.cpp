// Date, time and duration functions. The implicit timezone is UTC; the clock
// is read at every call through a seam that tests can replace.

#include "dispatch.hpp"

#include <schematron_xpath/functions.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>
#include <tovik_common/text.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

namespace schematron_xpath::functions {

using value::AtomicKind;
using value::Int128;

namespace {

std::atomic<Clock> g_clock{nullptr};

std::int64_t system_seconds() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

Error wrong_kind(std::string_view expected, const Atomic& a) {
    return type_error(fmt::format("expected {}, got {}", expected, a.type_name()));
}
Error unparsable(std::string_view what, std::string_view text) {
    return Error("FORG0001", fmt::format("invalid {} '{}'", what, text));
}

Int128 saturate(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 1.7e38) return std::numeric_limits<Int128>::max();
    if (d <= -1.7e38) return std::numeric_limits<Int128>::min();
    return static_cast<Int128>(std::trunc(d));
}

}  // namespace

void set_clock(Clock clock) { g_clock.store(clock); }

Result<value::DateTimeParts> datetime_arg(const Atomic& a) {
    if (a.kind() != AtomicKind::DateTime && a.kind() != AtomicKind::UntypedAtomic) {
        return std::unexpected(wrong_kind("xs:dateTime", a));
    }
    auto p = value::parse_datetime_lex(a.text());
    if (!p) return std::unexpected(unparsable("dateTime", a.text()));
    return *p;
}

Result<value::DateParts> date_arg(const Atomic& a) {
    if (a.kind() != AtomicKind::Date && a.kind() != AtomicKind::UntypedAtomic) {
        return std::unexpected(wrong_kind("xs:date", a));
    }
    auto p = value::parse_date_lex(a.text());
    if (!p) return std::unexpected(unparsable("date", a.text()));
    return *p;
}

Result<value::TimeParts> time_arg(const Atomic& a) {
    if (a.kind() != AtomicKind::Time && a.kind() != AtomicKind::UntypedAtomic) {
        return std::unexpected(wrong_kind("xs:time", a));
    }
    auto p = value::parse_time_lex(a.text());
    if (!p) return std::unexpected(unparsable("time", a.text()));
    return *p;
}

Result<value::DurationVal> dur_arg(const Atomic& a) {
    if (a.is_duration()) return a.as_duration();
    if (a.kind() != AtomicKind::UntypedAtomic) return std::unexpected(wrong_kind("a duration", a));
    auto p = value::parse_duration_lex(tovik_common::text::trim(a.text()), true, true);
    if (!p) return std::unexpected(unparsable("duration", a.text()));
    return *p;
}

Atomic decimal_of(double d) {
    if (auto dec = value::Decimal::from_f64_shortest(d)) return Atomic::decimal(*dec);
    return Atomic::double_(d);
}

namespace {

// Days since 1970-01-01 to the proleptic Gregorian date (400-year eras).
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2 ? 1 : 0;
}

struct Now {
    std::string date;
    std::string time;
};

Now now_utc() {
    Clock clock = g_clock.load();
    std::int64_t secs = clock ? clock() : system_seconds();
    if (secs < 0) secs = 0;
    std::int64_t y = 0;
    unsigned m = 0;
    unsigned d = 0;
    civil_from_days(secs / 86400, y, m, d);
    const std::int64_t rest = secs % 86400;
    return {fmt::format("{:04}-{:02}-{:02}", y, m, d),
            fmt::format("{:02}:{:02}:{:02}", rest / 3600, rest % 3600 / 60, rest % 60)};
}

template <class Reader, class Pick>
Result<Sequence> component(Call& c, Reader reader, Pick pick) {
    auto a = TOVIK_TRY(one_opt_atomic(c.doc(), c.arg(0)));
    if (!a) return Sequence{};
    auto parts = TOVIK_TRY(reader(*a));
    return one(pick(parts));
}

Atomic int_atom(Int128 v) { return Atomic::integer(v); }

Sequence tz_value(value::TimeZone tz) {
    if (!tz) return Sequence{};
    return one(Atomic::day_time_duration(static_cast<double>(*tz) * 60));
}

Result<Sequence> fn_year_from_date(Call& c) {
    return component(c, date_arg, [](const value::DateParts& p) { return int_atom(p.year); });
}
Result<Sequence> fn_month_from_date(Call& c) {
    return component(c, date_arg, [](const value::DateParts& p) { return int_atom(p.month); });
}
Result<Sequence> fn_day_from_date(Call& c) {
    return component(c, date_arg, [](const value::DateParts& p) { return int_atom(p.day); });
}
Result<Sequence> fn_year_from_datetime(Call& c) {
    return component(c, datetime_arg,
                     [](const value::DateTimeParts& p) { return int_atom(p.year); });
}
Result<Sequence> fn_month_from_datetime(Call& c) {
    return component(c, datetime_arg,
                     [](const value::DateTimeParts& p) { return int_atom(p.month); });
}
Result<Sequence> fn_day_from_datetime(Call& c) {
    return component(c, datetime_arg,
                     [](const value::DateTimeParts& p) { return int_atom(p.day); });
}
Result<Sequence> fn_hours_from_datetime(Call& c) {
    return component(c, datetime_arg,
                     [](const value::DateTimeParts& p) { return int_atom(p.hour); });
}
Result<Sequence> fn_minutes_from_datetime(Call& c) {
    return component(c, datetime_arg,
                     [](const value::DateTimeParts& p) { return int_atom(p.minute); });
}
Result<Sequence> fn_seconds_from_datetime(Call& c) {
    return component(c, datetime_arg,
                     [](const value::DateTimeParts& p) { return decimal_of(p.seconds); });
}
Result<Sequence> fn_hours_from_time(Call& c) {
    return component(c, time_arg, [](const value::TimeParts& p) { return int_atom(p.hour); });
}
Result<Sequence> fn_minutes_from_time(Call& c) {
    return component(c, time_arg, [](const value::TimeParts& p) { return int_atom(p.minute); });
}
Result<Sequence> fn_seconds_from_time(Call& c) {
    return component(c, time_arg, [](const value::TimeParts& p) { return decimal_of(p.seconds); });
}

template <class Reader>
Result<Sequence> timezone_of(Call& c, Reader reader) {
    auto a = TOVIK_TRY(one_opt_atomic(c.doc(), c.arg(0)));
    if (!a) return Sequence{};
    auto parts = TOVIK_TRY(reader(*a));
    return tz_value(parts.tz);
}
Result<Sequence> fn_timezone_from_date(Call& c) { return timezone_of(c, date_arg); }
Result<Sequence> fn_timezone_from_datetime(Call& c) { return timezone_of(c, datetime_arg); }
Result<Sequence> fn_timezone_from_time(Call& c) { return timezone_of(c, time_arg); }

enum class DurPart { Years, Months, Days, Hours, Minutes, Seconds };

Result<Sequence> duration_part(Call& c, DurPart part) {
    auto a = TOVIK_TRY(one_opt_atomic(c.doc(), c.arg(0)));
    if (!a) return Sequence{};
    value::DurationVal d = TOVIK_TRY(dur_arg(*a));
    const std::int64_t m = d.months < 0 ? -d.months : d.months;
    const std::int64_t sm = d.months < 0 ? -1 : 1;
    const double s = std::fabs(d.seconds);
    const double ss = d.seconds < 0 ? -1 : 1;
    switch (part) {
        case DurPart::Years:
            return one_int(static_cast<Int128>(m / 12 * sm));
        case DurPart::Months:
            return one_int(static_cast<Int128>(m % 12 * sm));
        case DurPart::Days:
            return one_int(saturate(std::trunc(s / 86400) * ss));
        case DurPart::Hours:
            return one_int(saturate(std::trunc(std::fmod(s, 86400) / 3600) * ss));
        case DurPart::Minutes:
            return one_int(saturate(std::trunc(std::fmod(s, 3600) / 60) * ss));
        case DurPart::Seconds: {
            std::string text = fmt::format("{:.9f}", std::fmod(s, 60) * ss);
            auto dec = value::Decimal::parse(text);
            return one(Atomic::decimal(dec ? dec->normalized() : value::Decimal()));
        }
    }
    return Sequence{};
}

Result<Sequence> fn_years_from_duration(Call& c) { return duration_part(c, DurPart::Years); }
Result<Sequence> fn_months_from_duration(Call& c) { return duration_part(c, DurPart::Months); }
Result<Sequence> fn_days_from_duration(Call& c) { return duration_part(c, DurPart::Days); }
Result<Sequence> fn_hours_from_duration(Call& c) { return duration_part(c, DurPart::Hours); }
Result<Sequence> fn_minutes_from_duration(Call& c) { return duration_part(c, DurPart::Minutes); }
Result<Sequence> fn_seconds_from_duration(Call& c) { return duration_part(c, DurPart::Seconds); }

Result<Sequence> fn_datetime(Call& c) {
    auto da = TOVIK_TRY(one_opt_atomic(c.doc(), c.arg(0)));
    auto ta = TOVIK_TRY(one_opt_atomic(c.doc(), c.arg(1)));
    if (!da || !ta) return Sequence{};
    value::DateParts date = TOVIK_TRY(date_arg(*da));
    value::TimeParts time = TOVIK_TRY(time_arg(*ta));
    value::TimeZone tz = date.tz;
    if (date.tz && time.tz && *date.tz != *time.tz) {
        return std::unexpected(
            Error("FORG0008", "fn:dateTime: date and time have different timezones"));
    }
    if (!tz) tz = time.tz;
    return one(Atomic::temporal(
        AtomicKind::DateTime, value::canonical_datetime(date.year, date.month, date.day, time.hour,
                                                        time.minute, time.seconds, tz)));
}

// The target timezone of the adjust functions.
Result<value::TimeZone> target_tz(const Call& c) {
    if (c.arity() == 1) return value::TimeZone(0);
    auto a = TOVIK_TRY(one_opt_atomic(c.doc(), c.arg(1)));
    if (!a) return value::TimeZone();
    value::DurationVal d = TOVIK_TRY(dur_arg(*a));
    if (d.months != 0 || std::fabs(d.seconds) > 50400 || std::fmod(d.seconds, 60) != 0) {
        return std::unexpected(Error("FODT0003", "invalid timezone adjustment value"));
    }
    return value::TimeZone(static_cast<std::int32_t>(d.seconds / 60));
}

}  // namespace

Result<std::string> adjust_datetime(std::int64_t year, int month, int day, int hour, int minute,
                                    double seconds, value::TimeZone tz, value::TimeZone target) {
    if (!tz || !target || *tz == *target) {
        return value::canonical_datetime(year, month, day, hour, minute, seconds, target);
    }
    std::string own = value::canonical_datetime(year, month, day, hour, minute, seconds, tz);
    Atomic sum = TOVIK_TRY(value::datetime_add(own, 0, static_cast<double>(*target - *tz) * 60));
    auto p = value::parse_datetime_lex(sum.text());
    if (!p) return std::unexpected(Error("FORG0001", "invalid adjusted dateTime"));
    return value::canonical_datetime(p->year, p->month, p->day, p->hour, p->minute, p->seconds,
                                     target);
}

namespace {

Result<Sequence> fn_adjust_datetime(Call& c) {
    auto a = TOVIK_TRY(one_opt_atomic(c.doc(), c.arg(0)));
    if (!a) return Sequence{};
    value::TimeZone target = TOVIK_TRY(target_tz(c));
    value::DateTimeParts p = TOVIK_TRY(datetime_arg(*a));
    std::string text = TOVIK_TRY(
        adjust_datetime(p.year, p.month, p.day, p.hour, p.minute, p.seconds, p.tz, target));
    return one(Atomic::temporal(AtomicKind::DateTime, std::move(text)));
}

Result<Sequence> fn_adjust_date(Call& c) {
    auto a = TOVIK_TRY(one_opt_atomic(c.doc(), c.arg(0)));
    if (!a) return Sequence{};
    value::TimeZone target = TOVIK_TRY(target_tz(c));
    value::DateParts p = TOVIK_TRY(date_arg(*a));
    std::string text = TOVIK_TRY(adjust_datetime(p.year, p.month, p.day, 0, 0, 0, p.tz, target));
    auto back = value::parse_datetime_lex(text);
    if (!back) return std::unexpected(Error("FORG0001", "invalid adjusted date"));
    return one(Atomic::temporal(AtomicKind::Date,
                                value::canonical_date(back->year, back->month, back->day, target)));
}

Result<Sequence> fn_adjust_time(Call& c) {
    auto a = TOVIK_TRY(one_opt_atomic(c.doc(), c.arg(0)));
    if (!a) return Sequence{};
    value::TimeZone target = TOVIK_TRY(target_tz(c));
    value::TimeParts p = TOVIK_TRY(time_arg(*a));
    double t = p.seconds + p.hour * 3600.0 + p.minute * 60.0;
    if (p.tz && target) {
        t = std::fmod(t - *p.tz * 60.0 + *target * 60.0, 86400);
        if (t < 0) t += 86400;
    }
    const int hour = static_cast<int>(std::trunc(t / 3600));
    const int minute = static_cast<int>(std::trunc(std::fmod(t, 3600) / 60));
    return one(Atomic::temporal(AtomicKind::Time,
                                value::canonical_time(hour, minute, std::fmod(t, 60), target)));
}

Result<Sequence> fn_current_date(Call&) {
    return one(Atomic::temporal(AtomicKind::Date, now_utc().date + "Z"));
}
Result<Sequence> fn_current_time(Call&) {
    return one(Atomic::temporal(AtomicKind::Time, now_utc().time + "Z"));
}
Result<Sequence> fn_current_datetime(Call&) {
    Now now = now_utc();
    return one(Atomic::temporal(AtomicKind::DateTime, now.date + "T" + now.time + "Z"));
}
Result<Sequence> fn_implicit_timezone(Call&) { return one(Atomic::day_time_duration(0)); }

constexpr Entry ENTRIES[] = {
    {"adjust-date-to-timezone", 1, 2, fn_adjust_date},
    {"adjust-dateTime-to-timezone", 1, 2, fn_adjust_datetime},
    {"adjust-time-to-timezone", 1, 2, fn_adjust_time},
    {"current-date", 0, 0, fn_current_date},
    {"current-dateTime", 0, 0, fn_current_datetime},
    {"current-time", 0, 0, fn_current_time},
    {"dateTime", 2, 2, fn_datetime},
    {"day-from-date", 1, 1, fn_day_from_date},
    {"day-from-dateTime", 1, 1, fn_day_from_datetime},
    {"days-from-duration", 1, 1, fn_days_from_duration},
    {"hours-from-dateTime", 1, 1, fn_hours_from_datetime},
    {"hours-from-duration", 1, 1, fn_hours_from_duration},
    {"hours-from-time", 1, 1, fn_hours_from_time},
    {"implicit-timezone", 0, 0, fn_implicit_timezone},
    {"minutes-from-dateTime", 1, 1, fn_minutes_from_datetime},
    {"minutes-from-duration", 1, 1, fn_minutes_from_duration},
    {"minutes-from-time", 1, 1, fn_minutes_from_time},
    {"month-from-date", 1, 1, fn_month_from_date},
    {"month-from-dateTime", 1, 1, fn_month_from_datetime},
    {"months-from-duration", 1, 1, fn_months_from_duration},
    {"seconds-from-dateTime", 1, 1, fn_seconds_from_datetime},
    {"seconds-from-duration", 1, 1, fn_seconds_from_duration},
    {"seconds-from-time", 1, 1, fn_seconds_from_time},
    {"timezone-from-date", 1, 1, fn_timezone_from_date},
    {"timezone-from-dateTime", 1, 1, fn_timezone_from_datetime},
    {"timezone-from-time", 1, 1, fn_timezone_from_time},
    {"year-from-date", 1, 1, fn_year_from_date},
    {"year-from-dateTime", 1, 1, fn_year_from_datetime},
    {"years-from-duration", 1, 1, fn_years_from_duration},
};

}  // namespace

std::span<const Entry> datetime_entries() { return ENTRIES; }

}  // namespace schematron_xpath::functions
