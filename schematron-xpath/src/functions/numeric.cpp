// Numeric and aggregate functions, and the numeric helpers other families use.

#include "dispatch.hpp"

#include <fmt/format.h>
#include <tovik_common/expected.hpp>
#include <tovik_common/text.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace schematron_xpath::functions {

using value::AtomicKind;
using value::Decimal;
using value::Int128;
using value::Num;
using value::UInt128;

namespace {

Error overflow() { return Error("FOAR0002", "integer overflow"); }

enum class DecMode { Floor, Ceiling, HalfUp, HalfEven };

UInt128 pow10(unsigned n) {
    UInt128 p = 1;
    for (unsigned i = 0; i < n; ++i) p *= 10;
    return p;
}

// The decimal rounded to `places` (0 to 28) fraction digits.
Result<Decimal> dec_round(const Decimal& d, unsigned places, DecMode mode) {
    if (d.scale() <= places) return d;
    const UInt128 factor = pow10(d.scale() - places);
    UInt128 q = d.mantissa() / factor;
    const UInt128 r = d.mantissa() % factor;
    const bool neg = d.is_negative();
    bool up = false;  // away from zero in magnitude
    switch (mode) {
        case DecMode::Floor:
            up = neg && r > 0;
            break;
        case DecMode::Ceiling:
            up = !neg && r > 0;
            break;
        case DecMode::HalfUp:
            up = 2 * r > factor || (2 * r == factor && !neg);
            break;
        case DecMode::HalfEven:
            up = 2 * r > factor || (2 * r == factor && (q & 1) == 1);
            break;
    }
    if (up) ++q;
    auto out = Decimal::from_parts(q, places, neg);
    if (!out) return std::unexpected(overflow());
    return *out;
}

double xpath_round_f64(double x) {
    if (std::isnan(x) || std::isinf(x) || x == 0) return x;
    if (x >= -0.5 && x < 0) return -0.0;
    return std::floor(x + 0.5);
}

Result<std::optional<Num>> first_num(const Call& c) {
    auto values = value::atomize(c.doc(), c.arg(0));
    if (values.empty()) return std::optional<Num>();
    return std::optional<Num>(TOVIK_TRY(value::to_num(values[0])));
}

Sequence num_result(const Num& n) { return one(n.to_atomic()); }

Result<Sequence> fn_abs(Call& c) {
    auto n = TOVIK_TRY(first_num(c));
    if (!n) return Sequence{};
    switch (n->kind()) {
        case Num::Kind::Integer:
            if (n->as_integer() == std::numeric_limits<Int128>::min())
                return std::unexpected(overflow());
            return num_result(
                Num::integer(n->as_integer() < 0 ? -n->as_integer() : n->as_integer()));
        case Num::Kind::Decimal:
            return num_result(Num::decimal(n->as_decimal().is_negative() ? n->as_decimal().negated()
                                                                         : n->as_decimal()));
        case Num::Kind::Float:
            return num_result(Num::float_(std::fabs(n->as_float())));
        case Num::Kind::Double:
            return num_result(Num::double_(std::fabs(n->as_double())));
    }
    return Sequence{};
}

Result<Sequence> unary_round(Call& c, DecMode mode, double (*f64)(double)) {
    auto n = TOVIK_TRY(first_num(c));
    if (!n) return Sequence{};
    switch (n->kind()) {
        case Num::Kind::Integer:
            return num_result(*n);
        case Num::Kind::Decimal:
            return num_result(Num::decimal(TOVIK_TRY(dec_round(n->as_decimal(), 0, mode))));
        case Num::Kind::Float:
            return num_result(Num::float_(static_cast<float>(f64(n->as_float()))));
        case Num::Kind::Double:
            return num_result(Num::double_(f64(n->as_double())));
    }
    return Sequence{};
}

double floor_f64(double x) { return std::floor(x); }
double ceil_f64(double x) { return std::ceil(x); }

Result<Sequence> fn_ceiling(Call& c) { return unary_round(c, DecMode::Ceiling, ceil_f64); }
Result<Sequence> fn_floor(Call& c) { return unary_round(c, DecMode::Floor, floor_f64); }

Result<std::int32_t> precision_arg(const Call& c) {
    if (c.arity() < 2) return 0;
    double d = TOVIK_TRY(one_double(c.doc(), c.arg(1)));
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::trunc(d));
}

Result<Int128> int_round(Int128 v, std::int32_t precision, bool half_even) {
    if (precision >= 0) return v;
    if (precision < -38) return 0;
    const auto p = static_cast<Int128>(pow10(static_cast<unsigned>(-precision)));
    Int128 q = 0;
    if (!half_even) {
        q = v / p;
        Int128 r = v % p;
        if (r < 0) {
            r += p;
            q -= 1;
        }
        if (2 * r >= p) q += 1;
    } else {
        q = v / p;
        Int128 r = v - q * p;
        Int128 ar = r < 0 ? -r : r;
        if (2 * ar > p || (2 * ar == p && (q & 1) != 0)) q += v < 0 ? -1 : 1;
    }
    Int128 out = 0;
    if (__builtin_mul_overflow(q, p, &out)) return std::unexpected(overflow());
    return out;
}

Result<Decimal> dec_round_precision(const Decimal& d, std::int32_t precision, bool half_even) {
    const DecMode mode = half_even ? DecMode::HalfEven : DecMode::HalfUp;
    if (precision >= 0) return dec_round(d, static_cast<unsigned>(std::min(precision, 28)), mode);
    if (precision < -28) return Decimal();
    auto scale = Decimal::from_parts(pow10(static_cast<unsigned>(-precision)), 0, false);
    if (!scale) return Decimal();
    auto q = d.div(*scale);
    if (!q) return std::unexpected(overflow());
    Decimal rounded = TOVIK_TRY(dec_round(*q, 0, mode));
    auto back = rounded.mul(*scale);
    if (!back) return std::unexpected(overflow());
    return *back;
}

double pow10_f64(std::int32_t precision) {
    double base = 10;
    double f = 1;
    unsigned n =
        static_cast<unsigned>(precision < 0 ? -static_cast<std::int64_t>(precision) : precision);
    while (n > 0) {
        if (n & 1) f *= base;
        base *= base;
        n >>= 1;
    }
    return precision < 0 ? 1 / f : f;
}

}  // namespace

double half_up_f64(std::int32_t precision, double x) {
    if (std::isnan(x) || std::isinf(x) || x == 0 || precision > 330) return x;
    if (precision < -330) return std::signbit(x) ? -0.0 : 0.0;
    const double f = pow10_f64(precision);
    double y = x * f;
    if (!(std::isnan(y) || std::isinf(y) || y == 0)) {
        y = (y >= -0.5 && y < 0) ? -0.0 : std::floor(y + 0.5);
    }
    return y / f;
}

double half_even_f64(std::int32_t precision, double x) {
    if (std::isnan(x) || std::isinf(x) || x == 0 || precision > 330) return x;
    if (precision < -330) return std::signbit(x) ? -0.0 : 0.0;
    const double f = pow10_f64(precision);
    double y = x * f;
    const double frac = std::fabs(y - std::trunc(y));
    if (std::fabs(frac - 0.5) < 2.220446049250313e-16) {
        double fl = std::floor(y);
        y = std::fmod(fl, 2) != 0 ? fl + 1 : fl;
    } else {
        y = std::trunc(y + std::copysign(0.49999999999999994, y));
    }
    return y / f;
}

namespace {

Result<Sequence> round_precision(Call& c, bool half_even) {
    auto n = TOVIK_TRY(first_num(c));
    if (!n) return Sequence{};
    const std::int32_t precision = TOVIK_TRY(precision_arg(c));
    switch (n->kind()) {
        case Num::Kind::Integer:
            return num_result(
                Num::integer(TOVIK_TRY(int_round(n->as_integer(), precision, half_even))));
        case Num::Kind::Decimal:
            return num_result(Num::decimal(
                TOVIK_TRY(dec_round_precision(n->as_decimal(), precision, half_even))));
        case Num::Kind::Float: {
            double d = half_even ? half_even_f64(precision, n->as_float())
                                 : half_up_f64(precision, n->as_float());
            return num_result(Num::float_(static_cast<float>(d)));
        }
        case Num::Kind::Double:
            return num_result(Num::double_(half_even ? half_even_f64(precision, n->as_double())
                                                     : half_up_f64(precision, n->as_double())));
    }
    return Sequence{};
}

Result<Sequence> fn_round(Call& c) {
    if (c.arity() == 2) return round_precision(c, false);
    return unary_round(c, DecMode::HalfUp, xpath_round_f64);
}
Result<Sequence> fn_round_half_to_even(Call& c) { return round_precision(c, true); }

Result<Sequence> fn_number(Call& c) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (c.arity() == 0) {
        XItem item = TOVIK_TRY(require_context(c.focus));
        return one(Atomic::double_(str_to_double(*value::string_of_item_shared(c.doc(), item))));
    }
    auto values = value::atomize(c.doc(), c.arg(0));
    if (values.size() != 1) return one(Atomic::double_(nan));
    auto r = value::cast_atomic(values[0], value::AtomicType::Double);
    if (!r) return one(Atomic::double_(nan));
    return one(std::move(*r));
}

Result<Sequence> fn_count(Call& c) { return one_int(static_cast<Int128>(c.arg(0).size())); }

// Sums and means of durations; none when the list holds no duration.
Result<std::optional<Atomic>> dur_aggregate(const std::vector<Atomic>& values, bool mean) {
    std::size_t durations = 0;
    for (const Atomic& a : values) durations += a.is_duration() ? 1 : 0;
    if (durations == 0) return std::optional<Atomic>();
    if (durations != values.size()) {
        return std::unexpected(Error("FORG0006", "mixed duration/non-duration aggregate"));
    }
    const AtomicKind kind = values[0].kind();
    for (const Atomic& a : values) {
        if (a.kind() != kind || kind == AtomicKind::Duration) {
            return std::unexpected(Error("FORG0006", "cannot aggregate mixed duration types"));
        }
    }
    std::int64_t months = 0;
    double seconds = 0;
    for (const Atomic& a : values) {
        if (__builtin_add_overflow(months, a.as_duration().months, &months)) {
            return std::unexpected(Error("FODT0002", "duration overflow"));
        }
        seconds += a.as_duration().seconds;
    }
    const auto n = static_cast<double>(values.size());
    if (kind == AtomicKind::YearMonthDuration) {
        if (mean) {
            double m = std::floor(static_cast<double>(months) / n + 0.5);
            if (std::isnan(m)) m = 0;
            m = std::clamp(m, -9.2e18, 9.2e18);
            months = static_cast<std::int64_t>(m);
        }
        return std::optional<Atomic>(Atomic::year_month_duration(months));
    }
    return std::optional<Atomic>(Atomic::day_time_duration(mean ? seconds / n : seconds));
}

Result<Num> numeric_sum(const std::vector<Atomic>& values) {
    Num sum = Num::integer(0);
    for (const Atomic& a : values)
        sum = TOVIK_TRY(value::arith('+', sum, TOVIK_TRY(value::to_num(a))));
    return sum;
}

Result<Sequence> fn_sum(Call& c) {
    auto values = value::atomize(c.doc(), c.arg(0));
    if (values.empty()) {
        if (c.arity() == 2) return std::move(c.args[1]);
        return one_int(0);
    }
    if (auto d = TOVIK_TRY(dur_aggregate(values, false))) return one(std::move(*d));
    return num_result(TOVIK_TRY(numeric_sum(values)));
}

Result<Sequence> fn_avg(Call& c) {
    auto values = value::atomize(c.doc(), c.arg(0));
    if (values.empty()) return Sequence{};
    if (auto d = TOVIK_TRY(dur_aggregate(values, true))) return one(std::move(*d));
    Num sum = TOVIK_TRY(numeric_sum(values));
    return num_result(
        TOVIK_TRY(value::arith('d', sum, Num::integer(static_cast<Int128>(values.size())))));
}

Result<Atomic> min_max(const std::vector<Atomic>& values, bool minimum) {
    bool all_numeric = true;
    bool any_untyped = false;
    bool all_stringy = true;
    bool all_uri = true;
    bool all_ordered = true;
    for (const Atomic& a : values) {
        const AtomicKind k = a.kind();
        if (k == AtomicKind::UntypedAtomic) any_untyped = true;
        if (!(k == AtomicKind::UntypedAtomic || a.is_numeric())) all_numeric = false;
        if (!(k == AtomicKind::String || k == AtomicKind::AnyUri)) all_stringy = false;
        if (k != AtomicKind::AnyUri) all_uri = false;
        if (!(k == AtomicKind::Boolean || k == AtomicKind::Date || k == AtomicKind::DateTime ||
              k == AtomicKind::Time || k == AtomicKind::YearMonthDuration ||
              k == AtomicKind::DayTimeDuration)) {
            all_ordered = false;
        }
    }
    if (all_numeric) {
        std::vector<Num> nums;
        bool any_double = false;
        bool any_float = false;
        for (const Atomic& a : values) {
            nums.push_back(TOVIK_TRY(value::to_num(a)));
            any_double = any_double || nums.back().kind() == Num::Kind::Double;
            any_float = any_float || nums.back().kind() == Num::Kind::Float;
        }
        for (const Num& n : nums) {
            if (std::isnan(n.as_f64())) {
                if (!any_double && any_float) {
                    return Atomic::float_(std::numeric_limits<float>::quiet_NaN());
                }
                return Atomic::double_(std::numeric_limits<double>::quiet_NaN());
            }
        }
        std::size_t best = 0;
        for (std::size_t i = 1; i < nums.size(); ++i) {
            auto ord = value::num_compare(nums[i], nums[best]);
            if (minimum ? ord == std::partial_ordering::less
                        : ord == std::partial_ordering::greater) {
                best = i;
            }
        }
        if (any_double) return Atomic::double_(nums[best].as_f64());
        if (any_float) return Atomic::float_(static_cast<float>(nums[best].as_f64()));
        return nums[best].to_atomic();
    }
    if (any_untyped) return std::unexpected(Error("FORG0006", "min/max: incomparable values"));
    if (all_stringy) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < values.size(); ++i) {
            int r = values[i].text().compare(values[best].text());
            if (minimum ? r < 0 : r > 0) best = i;
        }
        if (all_uri) return Atomic::any_uri(values[best].text());
        return Atomic::string(values[best].text());
    }
    if (!all_ordered) return std::unexpected(Error("FORG0006", "min/max: unordered type"));
    std::size_t best = 0;
    for (std::size_t i = 1; i < values.size(); ++i) {
        auto lt = value::value_compare(value::CompOp::Lt, values[i], values[best]);
        if (!lt) return std::unexpected(Error("FORG0006", "min/max: incomparable values"));
        if (minimum ? *lt : !*lt) best = i;
    }
    return values[best];
}

Result<Sequence> min_or_max(Call& c, bool minimum) {
    if (c.arity() == 2) TOVIK_TRY_VOID(check_collation(c.doc(), c.arg(1)));
    auto values = value::atomize(c.doc(), c.arg(0));
    if (values.empty()) return Sequence{};
    return one(TOVIK_TRY(min_max(values, minimum)));
}

Result<Sequence> fn_min(Call& c) { return min_or_max(c, true); }
Result<Sequence> fn_max(Call& c) { return min_or_max(c, false); }

constexpr Entry ENTRIES[] = {
    {"abs", 1, 1, fn_abs},         {"avg", 1, 1, fn_avg},
    {"ceiling", 1, 1, fn_ceiling}, {"count", 1, 1, fn_count},
    {"floor", 1, 1, fn_floor},     {"max", 1, 2, fn_max},
    {"min", 1, 2, fn_min},         {"number", 0, 1, fn_number},
    {"round", 1, 2, fn_round},     {"round-half-to-even", 1, 2, fn_round_half_to_even},
    {"sum", 1, 2, fn_sum},
};

}  // namespace

std::span<const Entry> numeric_entries() { return ENTRIES; }

Result<double> one_double(const Document& doc, const Sequence& seq) {
    Atomic a = TOVIK_TRY(one_atomic(doc, seq));
    return TOVIK_TRY(value::to_num(a)).as_f64();
}

double str_to_double(std::string_view text) {
    std::string_view t = tovik_common::text::trim(text);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (t == "-INF") return -std::numeric_limits<double>::infinity();
    if (t == "INF") return std::numeric_limits<double>::infinity();
    std::string_view body = t;
    bool neg = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        neg = body[0] == '-';
        body.remove_prefix(1);
    }
    std::string lower;
    for (char ch : body)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    if (lower == "inf" || lower == "infinity") {
        return neg ? -std::numeric_limits<double>::infinity()
                   : std::numeric_limits<double>::infinity();
    }
    if (lower == "nan") return nan;
    // digits [. digits] [e [sign] digits], or . digits
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i, ++digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i, ++digits;
    }
    if (digits == 0) return nan;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i])))
            ++i, ++exp_digits;
        if (exp_digits == 0) return nan;
    }
    if (i != body.size()) return nan;
    std::string copy(t);
    return std::strtod(copy.c_str(), nullptr);
}

Result<Int128> int_position(const Document& doc, const Sequence& seq) {
    Atomic a = TOVIK_TRY(one_atomic(doc, seq));
    if (a.kind() == AtomicKind::Integer) return a.as_integer();
    if (a.kind() == AtomicKind::UntypedAtomic) {
        std::string_view t = tovik_common::text::trim(a.text());
        auto bad = [&] {
            return std::unexpected(
                Error("FORG0001", fmt::format("'{}' is not an integer", a.text())));
        };
        bool neg = false;
        if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
            neg = t[0] == '-';
            t.remove_prefix(1);
        }
        if (t.empty()) return bad();
        Int128 v = 0;
        for (char ch : t) {
            if (ch < '0' || ch > '9') return bad();
            if (__builtin_mul_overflow(v, 10, &v) ||
                __builtin_add_overflow(v, neg ? -(ch - '0') : (ch - '0'), &v)) {
                return bad();
            }
        }
        return v;
    }
    return std::unexpected(
        type_error(fmt::format("position must be xs:integer, got {}", a.type_name())));
}

}  // namespace schematron_xpath::functions
