// Value comparison, the pairwise general comparison, the ordering of numbers
// and the effective boolean value. Dates and times compare through instants in
// seconds; a value without a time zone counts as UTC.

#include <cmath>

#include <fmt/format.h>
#include <tovik_common/text.hpp>

#include <schematron_xpath/value.hpp>
#include <tovik_common/expected.hpp>
#include "text.hpp"

namespace schematron_xpath::value {

namespace {

std::partial_ordering order_doubles(double a, double b) { return a <=> b; }

std::partial_ordering from_int(int c) {
    return c < 0   ? std::partial_ordering::less
           : c > 0 ? std::partial_ordering::greater
                   : std::partial_ordering::equivalent;
}

double tz_seconds(TimeZone tz) { return tz ? static_cast<double>(*tz) * 60 : 0; }

std::optional<double> date_instant(std::string_view text) {
    auto p = parse_date_lex(text);
    if (!p) return std::nullopt;
    return static_cast<double>(day_number(p->year, p->month, p->day)) * 86400 - tz_seconds(p->tz);
}

std::optional<double> time_instant(std::string_view text) {
    auto p = parse_time_lex(text);
    if (!p) return std::nullopt;
    return p->hour * 3600.0 + p->minute * 60.0 + p->seconds - tz_seconds(p->tz);
}

bool holds(CompOp op, std::partial_ordering o) {
    switch (op) {
        case CompOp::Eq:
            return o == 0;
        case CompOp::Ne:
            return o != 0;
        case CompOp::Lt:
            return o < 0;
        case CompOp::Le:
            return o <= 0;
        case CompOp::Gt:
            return o > 0;
        case CompOp::Ge:
            return o >= 0;
    }
    return false;
}

bool is_equality(CompOp op) { return op == CompOp::Eq || op == CompOp::Ne; }

Error cannot_compare(const Atomic& a, const Atomic& b) {
    return Error("XPTY0004", fmt::format("cannot compare {} and {}", a.type_name(), b.type_name()));
}

// Seconds as whole nanoseconds, halves away from zero.
double nanos(double seconds) { return std::round(seconds * 1e9); }

Result<bool> compare_durations(CompOp op, const Atomic& a, const Atomic& b) {
    DurationVal x = a.as_duration();
    DurationVal y = b.as_duration();
    double nx = nanos(x.seconds);
    double ny = nanos(y.seconds);
    if (is_equality(op)) {
        bool eq = x.months == y.months && nx == ny;
        return op == CompOp::Eq ? eq : !eq;
    }
    bool seconds_involved = x.seconds != 0 || y.seconds != 0;  // NaN counts as non-zero
    if (seconds_involved) {
        if (x.months != 0 || y.months != 0)
            return std::unexpected(
                Error("XPTY0004", "cannot order mixed yearMonth/dayTime durations"));
        if (std::isnan(nx) || std::isnan(ny))
            return std::unexpected(Error("FORG0001", "invalid duration value"));
        return holds(op, order_doubles(nx, ny));
    }
    return holds(op, x.months <=> y.months);
}

Result<bool> compare_instants(CompOp op, std::optional<double> a, std::optional<double> b,
                              std::string_view what) {
    if (!a || !b || std::isnan(*a) || std::isnan(*b))
        return std::unexpected(Error("FORG0001", fmt::format("invalid {} value", what)));
    return holds(op, order_doubles(*a, *b));
}

}  // namespace

std::optional<double> datetime_instant(std::string_view text) {
    auto p = parse_datetime_lex(text);
    if (!p) return std::nullopt;
    return static_cast<double>(day_number(p->year, p->month, p->day)) * 86400 + p->hour * 3600.0 +
           p->minute * 60.0 + p->seconds - tz_seconds(p->tz);
}

std::optional<double> g_instant(const Atomic& v) {
    std::optional<GParts> p;
    switch (v.kind()) {
        case AtomicKind::GYear:
            p = parse_gyear(v.text());
            break;
        case AtomicKind::GYearMonth:
            p = parse_gyearmonth(v.text());
            break;
        case AtomicKind::GMonth:
            p = parse_gmonth(v.text());
            if (p) p->year = 1972;
            break;
        case AtomicKind::GMonthDay:
            p = parse_gmonthday(v.text());
            if (p) p->year = 1972;
            break;
        case AtomicKind::GDay:
            p = parse_gday(v.text());
            if (p) {
                p->year = 1972;
                p->month = 12;
            }
            break;
        default:
            return std::nullopt;
    }
    if (!p) return std::nullopt;
    return static_cast<double>(day_number(p->year, p->month, p->day)) * 86400 - tz_seconds(p->tz);
}

Result<void> check_dur_pair(AtomicKind a, AtomicKind b) {
    if ((a == AtomicKind::YearMonthDuration && b == AtomicKind::YearMonthDuration) ||
        (a == AtomicKind::DayTimeDuration && b == AtomicKind::DayTimeDuration))
        return {};
    return std::unexpected(
        Error("XPTY0004", "duration addition requires matching duration subtypes"));
}

std::partial_ordering num_compare(const Num& a, const Num& b) {
    using K = Num::Kind;
    if (a.kind() == K::Double || b.kind() == K::Double)
        return order_doubles(a.as_f64(), b.as_f64());
    if (a.kind() == K::Float || b.kind() == K::Float)
        return static_cast<float>(a.as_f64()) <=> static_cast<float>(b.as_f64());
    if (a.kind() == K::Decimal || b.kind() == K::Decimal) {
        auto x = num_to_dec(a);
        auto y = num_to_dec(b);
        if (!x || !y) return std::partial_ordering::unordered;
        return from_int(x->compare(*y));
    }
    return a.as_integer() <=> b.as_integer();
}

Result<bool> value_compare(CompOp op, const Atomic& a_in, const Atomic& b_in) {
    // The common pairs straight away: texts (an untypedAtomic operand compares
    // as a string with the same text; byte order of UTF-8 is code-point order)
    // and numbers.
    if (a_in.is_string_like() && b_in.is_string_like()) {
        return holds(op, a_in.text().compare(b_in.text()) <=> 0);
    }
    if (a_in.is_numeric() && b_in.is_numeric()) {
        return holds(op, num_compare(*to_num(a_in), *to_num(b_in)));
    }
    // An untypedAtomic operand compares as a string with the same text.
    const Atomic a =
        a_in.kind() == AtomicKind::UntypedAtomic ? Atomic::string(a_in.shared_text()) : a_in;
    const Atomic b =
        b_in.kind() == AtomicKind::UntypedAtomic ? Atomic::string(b_in.shared_text()) : b_in;
    AtomicKind ka = a.kind();
    AtomicKind kb = b.kind();
    auto mismatch = [&] { return std::unexpected(cannot_compare(a, b)); };
    switch (ka) {
        case AtomicKind::String:
        case AtomicKind::AnyUri:
            if (kb != AtomicKind::String && kb != AtomicKind::AnyUri) return mismatch();
            // Byte order of UTF-8 is code-point order.
            return holds(op, a.text().compare(b.text()) <=> 0);
        case AtomicKind::Boolean:
            if (kb != AtomicKind::Boolean) return mismatch();
            return holds(op, a.as_bool() <=> b.as_bool());
        case AtomicKind::Integer:
        case AtomicKind::Decimal:
        case AtomicKind::Double:
        case AtomicKind::Float: {
            if (!b.is_numeric()) return mismatch();
            return holds(op, num_compare(*to_num(a), *to_num(b)));
        }
        case AtomicKind::Date:
            if (kb != AtomicKind::Date) return mismatch();
            return compare_instants(op, date_instant(a.text()), date_instant(b.text()), "date");
        case AtomicKind::DateTime:
            if (kb != AtomicKind::DateTime) return mismatch();
            return compare_instants(op, datetime_instant(a.text()), datetime_instant(b.text()),
                                    "dateTime");
        case AtomicKind::Time:
            if (kb != AtomicKind::Time) return mismatch();
            return compare_instants(op, time_instant(a.text()), time_instant(b.text()), "time");
        case AtomicKind::Duration:
        case AtomicKind::YearMonthDuration:
        case AtomicKind::DayTimeDuration:
            if (!b.is_duration()) return mismatch();
            return compare_durations(op, a, b);
        case AtomicKind::GYear:
        case AtomicKind::GYearMonth:
        case AtomicKind::GMonth:
        case AtomicKind::GMonthDay:
        case AtomicKind::GDay: {
            if (kb != ka) return mismatch();
            if (!is_equality(op))
                return std::unexpected(Error("XPTY0004", "gregorian types are not ordered"));
            auto x = g_instant(a);
            auto y = g_instant(b);
            if (!x || !y) return std::unexpected(Error("FORG0001", "invalid gregorian value"));
            return holds(op, order_doubles(*x, *y));
        }
        case AtomicKind::HexBinary:
        case AtomicKind::Base64Binary:
            if (kb != ka) return mismatch();
            if (!is_equality(op))
                return std::unexpected(Error("XPTY0004", "binary types are not ordered"));
            return holds(op, a.bytes() == b.bytes() ? std::partial_ordering::equivalent
                                                    : std::partial_ordering::less);
        case AtomicKind::QName: {
            if (kb != AtomicKind::QName) return mismatch();
            if (!is_equality(op))
                return std::unexpected(Error("XPTY0004", "QNames are not ordered"));
            const QNameVal& x = a.as_qname();
            const QNameVal& y = b.as_qname();
            bool eq = x.ns == y.ns && x.local == y.local;
            return op == CompOp::Eq ? eq : !eq;
        }
        case AtomicKind::UntypedAtomic:
            break;
    }
    return mismatch();
}

Result<bool> general_pair_compare(CompOp op, const Atomic& a, const Atomic& b) {
    bool ua = a.kind() == AtomicKind::UntypedAtomic;
    bool ub = b.kind() == AtomicKind::UntypedAtomic;
    if (ua == ub) return value_compare(op, a, b);
    const Atomic& untyped = ua ? a : b;
    const Atomic& other = ua ? b : a;
    // Against a string or anyURI the untyped value is a string already.
    if (other.is_string_like()) return value_compare(op, a, b);
    std::string_view text = untyped.text();
    Atomic converted = Atomic::string(untyped.shared_text());
    AtomicKind k = other.kind();
    if (k == AtomicKind::Boolean) {
        converted = TOVIK_TRY(cast_string_to_boolean(text));
    } else if (other.is_numeric()) {
        auto d = parse_double_lex(tovik_common::text::trim(text));
        if (!d) return std::unexpected(forg(text, "double"));
        converted = Atomic::double_(*d);
    } else if (other.is_temporal_text()) {
        converted = Atomic::temporal(k, std::string(tovik_common::text::trim(text)));
    } else if (other.is_duration()) {
        auto d = parse_duration_lex(text, true, true);
        if (!d)
            return std::unexpected(Error("FORG0001", fmt::format("invalid duration '{}'", text)));
        converted = Atomic::duration(d->months, d->seconds);
    }
    return ua ? value_compare(op, converted, other) : value_compare(op, other, converted);
}

Result<bool> effective_boolean_value(std::span<const XItem> items) {
    if (items.empty()) return false;
    const XItem& first = items[0];
    if (first.is_node()) return true;
    if (first.is_absent()) return false;
    if (items.size() > 1)
        return std::unexpected(Error("FORG0006", "EBV of a sequence of multiple atomic values"));
    const Atomic& v = first.atomic_value();
    switch (v.kind()) {
        case AtomicKind::Boolean:
            return v.as_bool();
        case AtomicKind::Integer:
            return v.as_integer() != 0;
        case AtomicKind::Decimal:
            return !v.as_decimal().is_zero();
        case AtomicKind::Double:
            return v.as_double() != 0 && !std::isnan(v.as_double());
        case AtomicKind::Float:
            return v.as_float() != 0 && !std::isnan(v.as_float());
        case AtomicKind::String:
        case AtomicKind::UntypedAtomic:
        case AtomicKind::AnyUri:
            return !v.text().empty();
        default:
            break;
    }
    return std::unexpected(Error("FORG0006", fmt::format("no EBV for {}", v.type_name())));
}

}  // namespace schematron_xpath::value
