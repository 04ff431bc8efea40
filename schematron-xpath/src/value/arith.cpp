// Arithmetic: numbers with the XPath 2.0 promotion, and dates, times and
// durations. idiv and mod truncate toward zero; durations carry their seconds as
// doubles; a date, dateTime or time keeps its own time zone.

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <tovik_common/text.hpp>

#include <schematron_xpath/value.hpp>
#include <tovik_common/expected.hpp>
#include "text.hpp"

namespace schematron_xpath::value {

namespace {

constexpr Int128 I128_MIN = std::numeric_limits<Int128>::min();
// 2^127 as a double.
constexpr double TWO_127 = 170141183460469231731687303715884105728.0;

std::unexpected<Error> err(std::string_view code, std::string_view message) {
    return std::unexpected(Error(code, std::string(message)));
}

Result<Num> integer_arith(char op, Int128 a, Int128 b) {
    Int128 r = 0;
    switch (op) {
        case '+':
            if (__builtin_add_overflow(a, b, &r)) return err("FOAR0002", "integer overflow");
            return Num::integer(r);
        case '-':
            if (__builtin_sub_overflow(a, b, &r)) return err("FOAR0002", "integer overflow");
            return Num::integer(r);
        case '*':
            if (__builtin_mul_overflow(a, b, &r)) return err("FOAR0002", "integer overflow");
            return Num::integer(r);
        case 'd': {
            if (b == 0) return err("FOAR0001", "division by zero");
            auto x = Decimal::from_i128(a);
            auto y = Decimal::from_i128(b);
            if (!x || !y) return err("FOAR0002", "decimal overflow");
            auto q = x->div(*y);
            if (!q) return err("FOAR0002", "decimal overflow");
            return Num::decimal(*q);
        }
        case 'i':
            if (b == 0) return err("FOAR0001", "integer division by zero");
            if (a == I128_MIN && b == -1) return err("FOAR0002", "integer overflow in idiv");
            return Num::integer(a / b);
        case 'm':
            if (b == 0) return err("FOAR0001", "mod by zero");
            if (a == I128_MIN && b == -1) return err("FOAR0002", "integer overflow in mod");
            return Num::integer(a % b);
    }
    return err("XPST0003", fmt::format("unknown arithmetic operator '{}'", op));
}

Result<Num> decimal_arith(char op, const Decimal& a, const Decimal& b) {
    std::optional<Decimal> r;
    switch (op) {
        case '+':
            r = a.add(b);
            break;
        case '-':
            r = a.sub(b);
            break;
        case '*':
            r = a.mul(b);
            break;
        case 'd':
            if (b.is_zero()) return err("FOAR0001", "division by zero");
            r = a.div(b);
            break;
        case 'i': {
            if (b.is_zero()) return err("FOAR0001", "integer division by zero");
            auto q = a.div_trunc(b);
            if (!q) return err("FOAR0002", "integer overflow in idiv");
            return Num::integer(*q);
        }
        case 'm':
            if (b.is_zero()) return err("FOAR0001", "mod by zero");
            r = a.rem(b);
            break;
        default:
            return err("XPST0003", fmt::format("unknown arithmetic operator '{}'", op));
    }
    if (!r) return err("FOAR0002", "decimal overflow");
    return Num::decimal(*r);
}

template <typename F>
Result<Num> floating_arith(char op, F a, F b) {
    auto make = [](F v) {
        return std::is_same_v<F, float> ? Num::float_(static_cast<float>(v))
                                        : Num::double_(static_cast<double>(v));
    };
    switch (op) {
        case '+':
            return make(a + b);
        case '-':
            return make(a - b);
        case '*':
            return make(a * b);
        case 'd':
            return make(a / b);
        case 'i': {
            if (!std::isfinite(a) || b == 0 || std::isnan(b))
                return err("FOAR0001", "integer division by zero");
            F q = std::trunc(a / b);
            if (!std::isfinite(q) || std::fabs(static_cast<double>(q)) >= TWO_127)
                return err("FOAR0002", "integer overflow in idiv");
            return Num::integer(static_cast<Int128>(q));
        }
        case 'm':
            return make(std::fmod(a, b));
    }
    return err("XPST0003", fmt::format("unknown arithmetic operator '{}'", op));
}

}  // namespace

Result<Num> arith(char op, const Num& a, const Num& b) {
    using K = Num::Kind;
    if (a.kind() == K::Double || b.kind() == K::Double)
        return floating_arith<double>(op, a.as_f64(), b.as_f64());
    if (a.kind() == K::Float || b.kind() == K::Float)
        return floating_arith<float>(op, static_cast<float>(a.as_f64()),
                                     static_cast<float>(b.as_f64()));
    if (a.kind() == K::Decimal || b.kind() == K::Decimal) {
        auto x = num_to_dec(a);
        auto y = num_to_dec(b);
        if (!x || !y) return err("FOAR0002", "decimal overflow");
        return decimal_arith(op, *x, *y);
    }
    return integer_arith(op, a.as_integer(), b.as_integer());
}

// ---------------------------------------------------------------------------
// Moving dates and times

namespace {

constexpr std::int64_t MAX_YEAR = 100000000000LL;

std::unexpected<Error> date_overflow() { return err("FODT0001", "date/time overflow"); }

struct MovedDate {
    std::int64_t year;
    int month;
    int day;
};

// Adds months with the day clamped to the new month's length.
std::optional<MovedDate> add_months(std::int64_t year, int month, int day, std::int64_t months) {
    Int128 index = Int128(year) * 12 + (month - 1) + months;
    Int128 y = detail::floor_div(index, 12);
    int m = static_cast<int>(index - y * 12) + 1;
    if (y > MAX_YEAR || y < -MAX_YEAR) return std::nullopt;
    int len = detail::month_length(static_cast<std::int64_t>(y), m);
    return MovedDate{static_cast<std::int64_t>(y), m, day > len ? len : day};
}

// Whole days of a second count, rounded downward; none when out of range.
std::optional<Int128> whole_days(double seconds) {
    if (!std::isfinite(seconds)) return std::nullopt;
    double days = std::floor(seconds / 86400);
    if (std::fabs(days) > 1e14) return std::nullopt;
    return static_cast<Int128>(days);
}

}  // namespace

Result<Atomic> date_add(std::string_view date, std::int64_t months, double seconds) {
    auto p = parse_date_lex(date);
    if (!p) return err("FORG0001", fmt::format("invalid date '{}'", date));
    auto moved = add_months(p->year, p->month, p->day, months);
    auto days = whole_days(seconds);
    if (!moved || !days) return date_overflow();
    DateParts d =
        detail::date_from_day_number(day_number(moved->year, moved->month, moved->day) + *days);
    if (d.year > MAX_YEAR || d.year < -MAX_YEAR) return date_overflow();
    return Atomic::temporal(AtomicKind::Date, canonical_date(d.year, d.month, d.day, p->tz));
}

Result<Atomic> datetime_add(std::string_view datetime, std::int64_t months, double seconds) {
    auto p = parse_datetime_lex(datetime);
    if (!p) return err("FORG0001", fmt::format("invalid dateTime '{}'", datetime));
    auto moved = add_months(p->year, p->month, p->day, months);
    if (!moved || !std::isfinite(seconds)) return date_overflow();
    // Seconds of the day plus the shift, split into whole days and the rest.
    double total = p->hour * 3600.0 + p->minute * 60.0 + p->seconds + seconds;
    auto days = whole_days(total);
    if (!days) return date_overflow();
    double rest = total - static_cast<double>(*days) * 86400;
    if (rest >= 86400) {
        ++*days;
        rest -= 86400;
    }
    if (rest < 0) rest = 0;
    DateParts d =
        detail::date_from_day_number(day_number(moved->year, moved->month, moved->day) + *days);
    if (d.year > MAX_YEAR || d.year < -MAX_YEAR) return date_overflow();
    double hours = std::floor(rest / 3600);
    double minutes = std::floor((rest - 3600 * hours) / 60);
    double secs = rest - 3600 * hours - 60 * minutes;
    return Atomic::temporal(AtomicKind::DateTime,
                            canonical_datetime(d.year, d.month, d.day, static_cast<int>(hours),
                                               static_cast<int>(minutes), secs, p->tz));
}

Result<Atomic> time_add(std::string_view time, double seconds) {
    auto p = parse_time_lex(time);
    if (!p) return err("FORG0001", fmt::format("invalid time '{}'", time));
    if (!std::isfinite(seconds)) return date_overflow();
    double total = p->hour * 3600.0 + p->minute * 60.0 + p->seconds + seconds;
    double r = std::fmod(total, 86400.0);
    if (r < 0) r += 86400;
    if (r >= 86400) r = 0;
    double hours = std::floor(r / 3600);
    double minutes = std::floor((r - 3600 * hours) / 60);
    double secs = r - 3600 * hours - 60 * minutes;
    return Atomic::temporal(
        AtomicKind::Time,
        canonical_time(static_cast<int>(hours), static_cast<int>(minutes), secs, p->tz));
}

// ---------------------------------------------------------------------------
// Temporal operations

namespace {

bool is_temporal_kind(AtomicKind k) {
    return k == AtomicKind::Date || k == AtomicKind::DateTime || k == AtomicKind::Time ||
           k == AtomicKind::Duration || k == AtomicKind::YearMonthDuration ||
           k == AtomicKind::DayTimeDuration;
}

bool is_duration_kind(AtomicKind k) {
    return k == AtomicKind::Duration || k == AtomicKind::YearMonthDuration ||
           k == AtomicKind::DayTimeDuration;
}

bool is_subtype_duration(AtomicKind k) {
    return k == AtomicKind::YearMonthDuration || k == AtomicKind::DayTimeDuration;
}

bool is_number_kind(AtomicKind k) {
    return k == AtomicKind::Integer || k == AtomicKind::Decimal || k == AtomicKind::Double ||
           k == AtomicKind::Float;
}

// The other operand's kind for an untypedAtomic operand.
Result<Atomic> convert_untyped(const Atomic& v, AtomicKind other) {
    if (v.kind() != AtomicKind::UntypedAtomic || !is_temporal_kind(other)) return v;
    if (is_duration_kind(other)) {
        auto d = parse_duration_lex(v.text(), true, true);
        if (!d) return err("FORG0001", fmt::format("invalid duration '{}'", v.text()));
        return Atomic::duration(d->months, d->seconds);
    }
    return Atomic::temporal(other, std::string(tovik_common::text::trim(v.text())));
}

Atomic make_duration_like(AtomicKind kind, std::int64_t months, double seconds) {
    switch (kind) {
        case AtomicKind::YearMonthDuration:
            return Atomic::year_month_duration(months);
        case AtomicKind::DayTimeDuration:
            return Atomic::day_time_duration(seconds);
        default:
            return Atomic::duration(months, seconds);
    }
}

std::int64_t saturating_months(double v) {
    if (v >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

Result<Atomic> scale_duration(const Atomic& dur, const Atomic& number, bool divide) {
    double f = TOVIK_TRY(to_num(number)).as_f64();
    DurationVal d = dur.as_duration();
    if (std::isnan(f))
        return err("FOCA0005", divide ? "NaN as duration divisor" : "NaN as duration factor");
    if (!divide && std::isinf(f)) return err("FODT0002", "duration overflow");
    if (divide && f == 0) return err("FODT0002", "division of duration by zero");
    double months = divide ? static_cast<double>(d.months) / f : static_cast<double>(d.months) * f;
    double seconds = divide ? d.seconds / f : d.seconds * f;
    // A finite factor can still overflow the second count.
    if (!std::isfinite(seconds)) return err("FODT0002", "duration overflow");
    return make_duration_like(dur.kind(), saturating_months(std::floor(months + 0.5)), seconds);
}

Result<Atomic> divide_durations(const Atomic& a, const Atomic& b) {
    DurationVal x = a.as_duration();
    DurationVal y = b.as_duration();
    if (x.seconds == 0 && y.seconds == 0 && y.months != 0) {
        auto q = Decimal::from_i128(x.months)->div(*Decimal::from_i128(y.months));
        if (!q) return err("FOAR0002", "decimal overflow");
        return Atomic::decimal(*q);
    }
    if (x.months != 0 || y.months != 0) return err("XPTY0004", "invalid duration division");
    if (y.seconds == 0) return err("FOAR0001", "division by zero duration");
    auto dx = Decimal::from_f64_shortest(x.seconds);
    auto dy = Decimal::from_f64_shortest(y.seconds);
    if (dx && dy) {
        if (auto q = dx->div(*dy)) return Atomic::decimal(q->normalized());
    }
    double q = x.seconds / y.seconds;
    if (std::isfinite(q)) {
        char buf[400];
        auto res = std::to_chars(buf, buf + sizeof buf, q, std::chars_format::fixed);
        if (res.ec == std::errc{}) {
            std::string_view plain(buf, static_cast<std::size_t>(res.ptr - buf));
            if (auto d = Decimal::parse(plain)) return Atomic::decimal(d->normalized());
        }
    }
    return Atomic::double_(q);
}

Result<Atomic> add_durations(char op, const Atomic& a, const Atomic& b) {
    TOVIK_TRY_VOID(check_dur_pair(a.kind(), b.kind()));
    DurationVal x = a.as_duration();
    DurationVal y = b.as_duration();
    std::int64_t months = 0;
    bool overflow = op == '+' ? __builtin_add_overflow(x.months, y.months, &months)
                              : __builtin_sub_overflow(x.months, y.months, &months);
    if (overflow) return err("FODT0002", "duration overflow");
    double seconds = op == '+' ? x.seconds + y.seconds : x.seconds - y.seconds;
    if (!std::isfinite(seconds)) return err("FODT0002", "duration overflow");
    return make_duration_like(a.kind(), months, seconds);
}

}  // namespace

Result<std::optional<Atomic>> temporal_arith(char op, const Atomic& a_in, const Atomic& b_in) {
    if (!is_temporal_kind(a_in.kind()) && !is_temporal_kind(b_in.kind()))
        return std::optional<Atomic>{};
    const Atomic a = TOVIK_TRY(convert_untyped(a_in, b_in.kind()));
    const Atomic b = TOVIK_TRY(convert_untyped(b_in, a_in.kind()));
    const AtomicKind ka = a.kind();
    const AtomicKind kb = b.kind();
    const bool da = is_duration_kind(ka);
    const bool db = is_duration_kind(kb);
    auto wrap = [](Result<Atomic> r) -> Result<std::optional<Atomic>> {
        if (!r) return std::unexpected(std::move(r).error());
        return std::optional<Atomic>(std::move(*r));
    };
    auto negated_months = [](std::int64_t m) -> std::optional<std::int64_t> {
        if (m == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
        return -m;
    };

    if (op == '+') {
        if (da && db) return wrap(add_durations('+', a, b));
        const Atomic* point = da ? &b : &a;
        const Atomic* dur = da ? &a : &b;
        if (da != db) {
            DurationVal d = dur->as_duration();
            switch (point->kind()) {
                case AtomicKind::Date:
                    return wrap(date_add(point->text(), d.months, d.seconds));
                case AtomicKind::DateTime:
                    return wrap(datetime_add(point->text(), d.months, d.seconds));
                case AtomicKind::Time:
                    if (d.months != 0)
                        return err("XPTY0004", "cannot add yearMonthDuration to time");
                    return wrap(time_add(point->text(), d.seconds));
                default:
                    break;
            }
        }
    } else if (op == '-') {
        if (db && !da) {
            DurationVal d = b.as_duration();
            auto m = negated_months(d.months);
            if (ka == AtomicKind::Date || ka == AtomicKind::DateTime) {
                if (!m) return err("FODT0002", "duration overflow");
                return wrap(ka == AtomicKind::Date ? date_add(a.text(), *m, -d.seconds)
                                                   : datetime_add(a.text(), *m, -d.seconds));
            }
            if (ka == AtomicKind::Time) {
                if (d.months != 0)
                    return err("XPTY0004", "cannot subtract yearMonthDuration from time");
                return wrap(time_add(a.text(), -d.seconds));
            }
        } else if (da && db) {
            return wrap(add_durations('-', a, b));
        } else if (ka == kb) {
            auto instant = [&](const Atomic& v) -> std::optional<double> {
                switch (v.kind()) {
                    case AtomicKind::Date: {
                        auto p = parse_date_lex(v.text());
                        if (!p) return std::nullopt;
                        return static_cast<double>(day_number(p->year, p->month, p->day)) * 86400 -
                               (p->tz ? *p->tz * 60.0 : 0.0);
                    }
                    case AtomicKind::DateTime:
                        return datetime_instant(v.text());
                    default: {
                        auto p = parse_time_lex(v.text());
                        if (!p) return std::nullopt;
                        return p->hour * 3600.0 + p->minute * 60.0 + p->seconds -
                               (p->tz ? *p->tz * 60.0 : 0.0);
                    }
                }
            };
            if (ka == AtomicKind::Date || ka == AtomicKind::DateTime || ka == AtomicKind::Time) {
                std::string_view what = ka == AtomicKind::Date       ? "date"
                                        : ka == AtomicKind::DateTime ? "dateTime"
                                                                     : "time";
                auto x = instant(a);
                if (!x) return err("FORG0001", fmt::format("invalid {} '{}'", what, a.text()));
                auto y = instant(b);
                if (!y) return err("FORG0001", fmt::format("invalid {} '{}'", what, b.text()));
                return std::optional<Atomic>(Atomic::day_time_duration(*x - *y));
            }
        }
    } else if (op == '*' || op == 'd') {
        bool div = op == 'd';
        if (da && db && div) return wrap(divide_durations(a, b));
        if (da && is_number_kind(kb)) {
            if (!is_subtype_duration(ka))
                return err("XPTY0004", div ? "cannot divide plain xs:duration"
                                           : "cannot multiply plain xs:duration");
            return wrap(scale_duration(a, b, div));
        }
        if (!div && db && is_number_kind(ka)) {
            if (!is_subtype_duration(kb))
                return err("XPTY0004", "cannot multiply plain xs:duration");
            return wrap(scale_duration(b, a, false));
        }
    }
    return err("XPTY0004", fmt::format("invalid temporal operation: {} {} {}", a.type_name(), op,
                                       b.type_name()));
}

}  // namespace schematron_xpath::value
