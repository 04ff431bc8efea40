// The decimal number of the XPath value model over the platform's decimal. The
// core rounds every exact result into range; this layer reads and writes the
// value model's texts, divides, converts binary floating point, and keeps zero
// without a sign.

#include <algorithm>
#include <charconv>
#include <cmath>

#include <money/wide.hpp>
#include <schematron_xpath/decimal.hpp>
#include <tovik_common/text.hpp>

namespace schematron_xpath::decimal {

namespace {

using Core = money::decimal::Decimal;
using money::decimal::pow10;
using money::decimal::Wide;

using tovik_common::text::is_ascii_digit;

// The exact value m × 10^-scale (sticky: non-zero digits dropped below it)
// rounded half to even into range.
std::optional<Core> reduce(const Wide& m, std::int64_t scale, bool negative, bool sticky = false) {
    return Core::fit(m, scale, negative, sticky);
}

void append_digit(Wide& m, std::uint32_t digit) {
    m.mul_small(10);
    m = m + Wide::from(digit);
}

// numerator ÷ divisor written out decimal by decimal: `quotient` holds the
// digits so far and `rest` what is left of the numerator; `take(n)` writes n
// more decimals. Up to nine a step: rest < divisor < 2^96, so rest × 10^9
// stays below 2^128.
struct LongDivision {
    Wide quotient;
    UInt128 rest = 0;
    UInt128 divisor = 1;

    LongDivision(UInt128 numerator, UInt128 d)
        : quotient(Wide::from(numerator / d)), rest(numerator % d), divisor(d) {}

    void take(std::uint32_t places) {
        while (places > 0) {
            const std::uint32_t n = std::min<std::uint32_t>(places, 9);
            const UInt128 scaled = rest * pow10(n);
            quotient.mul_small(static_cast<std::uint32_t>(pow10(n)));
            quotient = quotient + Wide::from(scaled / divisor);
            rest = scaled % divisor;
            places -= n;
        }
    }
};

// Below 2^127, with the value.
bool fits_i128(const Wide& w) { return w.limb[3] == 0 && w.limb[2] == 0 && (w.limb[1] >> 63) == 0; }

}  // namespace

Decimal Decimal::of(const Core& core) {
    Decimal d;
    d.core_ = core.is_zero() && core.is_negative() ? core.abs() : core;
    return d;
}

std::optional<Decimal> Decimal::of(const std::optional<Core>& core) {
    if (!core) return std::nullopt;
    return of(*core);
}

std::optional<Decimal> Decimal::from_parts(UInt128 mantissa, unsigned scale, bool negative) {
    if (mantissa >= MANTISSA_LIMIT || scale > MAX_SCALE) return std::nullopt;
    return of(Core::from_parts(negative && mantissa != 0, mantissa, scale));
}

std::optional<Decimal> Decimal::from_i128(Int128 value) {
    bool neg = value < 0;
    UInt128 mag = neg ? UInt128(0) - static_cast<UInt128>(value) : static_cast<UInt128>(value);
    return from_parts(mag, 0, neg);
}

std::optional<Decimal> Decimal::parse(std::string_view text, bool allow_exponent) {
    std::size_t i = 0;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    std::string digits;
    long long point = 0;
    bool seen_point = false;
    bool any_digit = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (is_ascii_digit(c)) {
            any_digit = true;
            if (digits.empty() && c == '0') {
                if (seen_point) --point;
                continue;
            }
            // Digits far beyond what can be held only matter as a sticky bit.
            if (digits.size() < 200) {
                digits.push_back(c);
            } else if (c != '0') {
                digits.back() = digits.back() == '0' ? '1' : digits.back();
            }
            if (!seen_point) ++point;
        } else if (c == '.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
    }
    if (!any_digit) return std::nullopt;
    if (i < text.size()) {
        if (!allow_exponent || (text[i] != 'e' && text[i] != 'E')) return std::nullopt;
        ++i;
        bool eneg = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) eneg = text[i++] == '-';
        if (i >= text.size()) return std::nullopt;
        long long e = 0;
        for (; i < text.size(); ++i) {
            if (!is_ascii_digit(text[i])) return std::nullopt;
            if (e < 100000) e = e * 10 + (text[i] - '0');
        }
        point += eneg ? -e : e;
    }
    if (digits.empty()) return from_parts(0, 0, false);
    if (point > 29) return std::nullopt;
    long long len = static_cast<long long>(digits.size());
    long long keep = len;
    unsigned scale = 0;
    bool sticky = false;
    if (len > point) {
        keep = std::min(len, point + 29);
        if (keep <= 0) return from_parts(0, 0, neg);
        for (long long k = keep; k < len; ++k)
            if (digits[static_cast<std::size_t>(k)] != '0') sticky = true;
        scale = static_cast<unsigned>(keep - point);
    }
    // At most 58 digits: the usual few dozen are gathered in 128 bits.
    const std::string_view kept(digits.data(), static_cast<std::size_t>(keep));
    const std::size_t short_part = std::min<std::size_t>(kept.size(), 38);
    UInt128 head = 0;
    for (char c : kept.substr(0, short_part)) head = head * 10 + static_cast<UInt128>(c - '0');
    Wide m = Wide::from(head);
    for (char c : kept.substr(short_part)) append_digit(m, static_cast<std::uint32_t>(c - '0'));
    for (long long k = len; k < point; ++k) m.mul_small(10);
    return of(reduce(m, scale, neg, sticky));
}

namespace {
template <typename F>
std::optional<Decimal> exact_from_binary(F value) {
    if (!std::isfinite(value)) return std::nullopt;
    if (std::fabs(static_cast<double>(value)) >= 79228162514264337593543950336.0)
        return std::nullopt;
    // The binary value written with f fraction digits is correctly rounded from
    // the exact value; take the most fraction digits whose mantissa still fits.
    char buf[512];
    for (int f = static_cast<int>(Decimal::MAX_SCALE); f >= 0; --f) {
        auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, f);
        if (res.ec != std::errc{}) return std::nullopt;
        std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
        UInt128 m = 0;
        bool neg = false;
        bool fits = true;
        for (char c : s) {
            if (c == '-') {
                neg = true;
            } else if (is_ascii_digit(c)) {
                m = m * 10 + static_cast<UInt128>(c - '0');
                if (m >= Decimal::MANTISSA_LIMIT) {
                    fits = false;
                    break;
                }
            }
        }
        if (fits) return Decimal::from_parts(m, static_cast<unsigned>(f), neg);
    }
    return std::nullopt;
}

template <typename F>
std::optional<Decimal> shortest_from_binary(F value) {
    if (!std::isfinite(value)) return std::nullopt;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (res.ec != std::errc{}) return std::nullopt;
    auto d = Decimal::parse(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), true);
    if (!d) return std::nullopt;
    return d->normalized();
}
}  // namespace

std::optional<Decimal> Decimal::from_f64_exact(double value) { return exact_from_binary(value); }
std::optional<Decimal> Decimal::from_f32_exact(float value) { return exact_from_binary(value); }
std::optional<Decimal> Decimal::from_f64_shortest(double value) {
    return shortest_from_binary(value);
}
std::optional<Decimal> Decimal::from_f32_shortest(float value) {
    return shortest_from_binary(value);
}

double Decimal::to_f64() const {
    std::string s = to_string();
    double d = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), d);
    if (res.ec != std::errc{}) return std::nan("");
    return d;
}

Int128 Decimal::trunc_to_i128() const {
    Int128 v = static_cast<Int128>(mantissa() / pow10(scale()));
    return is_negative() ? -v : v;
}

Decimal Decimal::trunc() const {
    return *from_parts(mantissa() / pow10(scale()), 0, is_negative());
}

Decimal Decimal::normalized() const {
    UInt128 m = mantissa();
    if (m == 0) return Decimal();
    unsigned s = scale();
    while (s > 0 && m % 10 == 0) {
        m /= 10;
        --s;
    }
    Decimal d;
    d.core_ = Core::from_parts(is_negative(), m, s);
    return d;
}

Decimal Decimal::negated() const { return of(core_.negated()); }

std::string Decimal::to_string() const { return normalized().core_.to_string(); }

std::optional<Decimal> Decimal::add(const Decimal& o) const {
    return of(core_.checked_add(o.core_));
}

std::optional<Decimal> Decimal::sub(const Decimal& o) const {
    return of(core_.checked_sub(o.core_));
}

std::optional<Decimal> Decimal::mul(const Decimal& o) const {
    return of(core_.checked_mul(o.core_));
}

std::optional<Decimal> Decimal::div(const Decimal& o) const {
    if (o.is_zero()) return std::nullopt;
    // The quotient of the mantissas has scale sa - sb; it is taken on to scale
    // 29 (one digit beyond the limit, for rounding), or until it needs more
    // than 96 bits, when rounding drops those digits anyway and only whether
    // any of them is non-zero still counts.
    LongDivision q(mantissa(), o.mantissa());
    std::int64_t places = static_cast<std::int64_t>(scale()) - o.scale();
    constexpr std::int64_t TARGET = MAX_SCALE + 1;
    while (places < TARGET && q.quotient.fits96()) {
        const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(TARGET - places, 9));
        q.take(n);
        places += n;
    }
    if (places < 0) return std::nullopt;  // 2^96 or more before the point
    auto res = of(reduce(q.quotient, places, is_negative() != o.is_negative(), q.rest != 0));
    if (!res) return std::nullopt;
    return res->normalized();
}

std::optional<Decimal> Decimal::rem(const Decimal& o) const {
    if (o.is_zero()) return std::nullopt;
    // Both aligned to the larger scale; the remainder is below both aligned
    // magnitudes, so below 2^96.
    const unsigned s = std::max(scale(), o.scale());
    UInt128 r = 0;
    if (scale() >= o.scale()) {
        const Wide divisor = Wide::product(o.mantissa(), pow10(scale() - o.scale()));
        r = divisor.fits96() ? mantissa() % divisor.low128() : mantissa();
    } else {
        LongDivision q(mantissa(), o.mantissa());
        q.take(o.scale() - scale());
        r = q.rest;
    }
    return from_parts(r, s, is_negative());
}

std::optional<Int128> Decimal::div_trunc(const Decimal& o) const {
    if (o.is_zero()) return std::nullopt;
    Wide q;
    if (scale() >= o.scale()) {
        const Wide divisor = Wide::product(o.mantissa(), pow10(scale() - o.scale()));
        if (divisor.fits96()) q = Wide::from(mantissa() / divisor.low128());
    } else {
        LongDivision d(mantissa(), o.mantissa());
        d.take(o.scale() - scale());
        q = d.quotient;
    }
    if (!fits_i128(q)) return std::nullopt;
    Int128 v = static_cast<Int128>(q.low128());
    return is_negative() != o.is_negative() ? -v : v;
}

int Decimal::compare(const Decimal& o) const {
    const auto order = core_ <=> o.core_;
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace schematron_xpath::decimal
