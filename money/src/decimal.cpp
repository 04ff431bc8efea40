#include <money/decimal.hpp>

#include <algorithm>
#include <money/wide.hpp>
#include <ostream>
#include <tovik_common/fatal.hpp>
#include <tovik_common/text.hpp>

namespace money::decimal {

std::optional<Rounding> rounding_from_number(std::uint32_t number) {
    if (number > 5) return std::nullopt;
    return static_cast<Rounding>(number);
}

std::string_view message(ParseError error) {
    switch (error) {
        case ParseError::Empty:
            return "Invalid decimal: empty";
        case ParseError::Invalid:
            return "Invalid decimal: unknown character";
        case ParseError::NoDigits:
            return "Invalid decimal: no digits found";
        case ParseError::TwoPoints:
            return "Invalid decimal: two decimal points";
        case ParseError::Overflow:
            return "Invalid decimal: overflow from too many digits";
    }
    return "Invalid decimal";
}

namespace {

// The value (negative, m, scale) brought into range: while the mantissa needs
// more than 96 bits or the scale exceeds 28, decimal places are dropped, the
// dropped digits (and `sticky`, standing for non-zero digits already dropped
// below them) rounding the rest half to even in one step. Nothing when even
// scale 0 does not fit.
std::optional<Decimal> fit(const Wide& m, std::int64_t scale, bool negative, bool sticky) {
    if (scale < 0) tovik_common::fatal("negative scale in decimal arithmetic");
    if (m.fits96() && scale <= Decimal::MAX_SCALE)
        return Decimal::from_parts(negative, m.low128(), static_cast<std::uint32_t>(scale));
    for (std::int64_t k = std::max<std::int64_t>(1, scale - Decimal::MAX_SCALE);; ++k) {
        if (k > scale) return std::nullopt;
        Wide q = m;
        std::uint32_t last = 0;
        bool below = sticky;
        for (std::int64_t i = 0; i < k; ++i) {
            below = below || last != 0;
            last = q.divmod(10);
        }
        bool up = last > 5 || (last == 5 && (below || (q.limb[0] & 1) != 0));
        if (up) q = q + Wide::from(1);
        if (q.fits96())
            return Decimal::from_parts(negative, q.low128(), static_cast<std::uint32_t>(scale - k));
    }
}

// a's mantissa raised to `scale` (not below a's own).
Wide aligned(const Decimal& a, std::uint32_t scale) {
    return Wide::product(a.mantissa(), pow10(scale - a.scale()));
}

// Sum of two signed values, exact and then fitted.
std::optional<Decimal> add_signed(const Decimal& a, bool a_negative, const Decimal& b,
                                  bool b_negative) {
    std::uint32_t scale = std::max(a.scale(), b.scale());
    Wide x = aligned(a, scale);
    Wide y = aligned(b, scale);
    if (a_negative == b_negative) return fit(x + y, scale, a_negative, false);
    int c = compare(x, y);
    if (c == 0) return Decimal::from_parts(false, 0, scale);
    if (c > 0) return fit(x - y, scale, a_negative, false);
    return fit(y - x, scale, b_negative, false);
}

using tovik_common::text::trim;

using tovik_common::text::is_ascii_digit;

struct Plain {
    Wide digits;
    std::int64_t decimals = 0;
    bool negative = false;
    bool sticky = false;  // non-zero fraction digits dropped beyond what can matter
};

// More digits than this can never survive fitting; further fraction digits only
// count as non-zero or zero.
bool full(const Wide& w) { return w.limb[3] != 0 || w.limb[2] > (std::uint64_t{1} << 60); }

std::expected<Plain, ParseError> read_plain(std::string_view text) {
    Plain p;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        p.negative = text[i] == '-';
        ++i;
    }
    bool point = false;
    bool any = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (is_ascii_digit(c)) {
            any = true;
            auto d = static_cast<std::uint32_t>(c - '0');
            if (full(p.digits)) {
                if (!point) return std::unexpected(ParseError::Overflow);
                p.sticky = p.sticky || d != 0;
                continue;
            }
            p.digits.mul_small(10);
            p.digits = p.digits + Wide::from(d);
            if (point) ++p.decimals;
        } else if (c == '_') {
            if (i == 0 || !is_ascii_digit(text[i - 1]) || i + 1 >= text.size() ||
                !is_ascii_digit(text[i + 1]))
                return std::unexpected(ParseError::Invalid);
        } else if (c == '.') {
            if (point) return std::unexpected(ParseError::TwoPoints);
            point = true;
        } else {
            return std::unexpected(ParseError::Invalid);
        }
    }
    if (!any) return std::unexpected(ParseError::NoDigits);
    return p;
}

std::expected<Decimal, ParseError> read_scientific(std::string_view text) {
    auto at = text.find_first_of("eE");
    auto plain = read_plain(text.substr(0, at));
    if (!plain) return std::unexpected(plain.error());
    Plain p = *plain;
    std::string_view exp_text = text.substr(at + 1);
    bool exp_negative = false;
    if (!exp_text.empty() && (exp_text[0] == '+' || exp_text[0] == '-')) {
        exp_negative = exp_text[0] == '-';
        exp_text.remove_prefix(1);
    }
    if (exp_text.empty()) return std::unexpected(ParseError::NoDigits);
    std::int64_t exponent = 0;
    for (char c : exp_text) {
        if (!is_ascii_digit(c)) return std::unexpected(ParseError::Invalid);
        // Beyond a million places every outcome is settled: overflow or zero.
        exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), 1'000'000);
    }
    if (exp_negative) exponent = -exponent;

    std::int64_t scale = p.decimals - exponent;
    if (p.digits.is_zero() && !p.sticky)
        return Decimal::from_parts(
            p.negative, 0,
            static_cast<std::uint32_t>(std::clamp<std::int64_t>(scale, 0, Decimal::MAX_SCALE)));
    if (scale < 0) {
        for (std::int64_t i = 0; i < -scale; ++i) {
            if (!p.digits.mul_small(10) || !p.digits.fits96())
                return std::unexpected(ParseError::Overflow);
        }
        scale = 0;
    }
    // Digits more than a few dozen places below the smallest unit round to zero.
    constexpr std::int64_t SETTLED = Decimal::MAX_SCALE + 90;
    if (scale > SETTLED) {
        return Decimal::from_parts(p.negative, 0, Decimal::MAX_SCALE);
    }
    auto fitted = fit(p.digits, scale, p.negative, p.sticky);
    if (!fitted) return std::unexpected(ParseError::Overflow);
    return *fitted;
}

// The text of sign, mantissa and scale, written from the last digit back.
std::string render(bool negative, u128 m, std::uint32_t scale) {
    // 39 digits at most, a zero and a point before 28 decimals, a sign.
    char buf[48];
    char* end = buf + sizeof buf;
    char* at = end;
    std::uint32_t written = 0;
    do {
        std::uint32_t digit = 0;
        if ((m >> 64) != 0) {
            digit = static_cast<std::uint32_t>(m % 10);
            m /= 10;
        } else {  // the usual case, in 64-bit steps the compiler does without dividing
            const auto low = static_cast<std::uint64_t>(m);
            digit = static_cast<std::uint32_t>(low % 10);
            m = low / 10;
        }
        *--at = static_cast<char>('0' + digit);
        if (++written == scale) *--at = '.';
    } while (m != 0 || written < scale);
    if (scale > 0 && written == scale) *--at = '0';
    if (negative) *--at = '-';
    return std::string(at, end);
}

}  // namespace

Decimal::Decimal(std::int64_t mantissa, std::uint32_t scale) {
    if (scale > MAX_SCALE) tovik_common::fatal("Scale exceeds maximum supported scale");
    negative_ = mantissa < 0;
    mantissa_ = negative_ ? static_cast<u128>(-(mantissa + 1)) + 1 : static_cast<u128>(mantissa);
    scale_ = scale;
}

Decimal Decimal::from_parts(bool negative, u128 mantissa, std::uint32_t scale) {
    if (scale > MAX_SCALE) tovik_common::fatal("Scale exceeds maximum supported scale");
    if (mantissa > MAX_MANTISSA) tovik_common::fatal("Mantissa exceeds 96 bits");
    Decimal d;
    d.negative_ = negative;
    d.mantissa_ = mantissa;
    d.scale_ = scale;
    return d;
}

std::optional<Decimal> Decimal::fit(const Wide& magnitude, std::int64_t scale, bool negative,
                                    bool sticky) {
    return money::decimal::fit(magnitude, scale, negative, sticky);
}

std::expected<Decimal, ParseError> Decimal::parse(std::string_view text) {
    text = trim(text);
    if (text.empty()) return std::unexpected(ParseError::Empty);
    auto plain = read_plain(text);
    if (plain) {
        auto fitted = fit(plain->digits, plain->decimals, plain->negative, plain->sticky);
        if (!fitted) return std::unexpected(ParseError::Overflow);
        return *fitted;
    }
    if (text.find_first_of("eE") != std::string_view::npos) return read_scientific(text);
    return std::unexpected(plain.error());
}

Decimal Decimal::negated() const {
    Decimal d = *this;
    d.negative_ = !negative_;
    return d;
}

Decimal Decimal::abs() const {
    Decimal d = *this;
    d.negative_ = false;
    return d;
}

std::optional<Decimal> Decimal::checked_add(const Decimal& other) const {
    return add_signed(*this, negative_, other, other.negative_);
}

std::optional<Decimal> Decimal::checked_sub(const Decimal& other) const {
    return add_signed(*this, negative_, other, !other.negative_);
}

std::optional<Decimal> Decimal::checked_mul(const Decimal& other) const {
    return fit(Wide::product(mantissa_, other.mantissa_),
               static_cast<std::int64_t>(scale_) + other.scale_, negative_ != other.negative_,
               false);
}

std::pair<Decimal, Decimal> Decimal::round(std::uint32_t places, Rounding mode) const {
    Decimal rounded = *this;
    if (scale_ > places) {
        u128 unit = pow10(scale_ - places);
        u128 q = mantissa_ / unit;
        u128 r = mantissa_ % unit;
        bool up = false;
        switch (mode) {
            case Rounding::HalfEven:
                up = 2 * r > unit || (2 * r == unit && (q & 1) != 0);
                break;
            case Rounding::HalfUp:
                up = 2 * r >= unit;
                break;
            case Rounding::Down:
                up = false;
                break;
            case Rounding::Up:
                up = r != 0;
                break;
            case Rounding::Floor:
                up = r != 0 && negative_;
                break;
            case Rounding::Ceil:
                up = r != 0 && !negative_;
                break;
        }
        rounded = from_parts(negative_, up ? q + 1 : q, places);
    }
    auto difference = checked_sub(rounded);
    if (!difference) tovik_common::fatal("the part a rounding takes away does not fit");
    return {rounded, *difference};
}

std::optional<std::pair<Decimal, Decimal>> Decimal::div_int(std::uint32_t divisor,
                                                            std::uint32_t places) const {
    if (divisor == 0) return std::nullopt;
    const std::uint32_t target = std::min(places, MAX_SCALE);
    // Long division from the value's own scale, one more decimal at a time
    // while a remainder is left and the target is not reached.
    u128 q = mantissa_ / divisor;
    u128 r = mantissa_ % divisor;
    std::uint32_t scale = scale_;
    while (r != 0 && scale < target) {
        r *= 10;
        q = q * 10 + r / divisor;
        r %= divisor;
        ++scale;
        if (q > MAX_MANTISSA) return std::nullopt;
    }
    if (scale > target) {
        q /= pow10(scale - target);
        scale = target;
    }
    Decimal quotient = from_parts(negative_, q, scale);
    u128 back = q * divisor;  // below 2^128: q < 2^96 and divisor < 2^32
    if (back > MAX_MANTISSA) return std::nullopt;
    auto rest = checked_sub(from_parts(negative_, back, scale));
    if (!rest) return std::nullopt;
    return std::pair{quotient, *rest};
}

std::string Decimal::to_string() const { return render(negative_, mantissa_, scale_); }

std::string Decimal::to_string_fixed(std::uint32_t places) const {
    if (places >= scale_) {
        std::string out = render(negative_, mantissa_, scale_);
        if (places > scale_) {
            if (scale_ == 0) out.push_back('.');
            out.append(places - scale_, '0');
        }
        return out;
    }
    return render(negative_, mantissa_ / pow10(scale_ - places), places);
}

std::weak_ordering operator<=>(const Decimal& a, const Decimal& b) {
    bool a_zero = a.is_zero();
    bool b_zero = b.is_zero();
    if (a_zero && b_zero) return std::weak_ordering::equivalent;
    bool a_neg = a.negative_ && !a_zero;
    bool b_neg = b.negative_ && !b_zero;
    if (a_neg != b_neg) return a_neg ? std::weak_ordering::less : std::weak_ordering::greater;
    std::uint32_t scale = std::max(a.scale_, b.scale_);
    int c = compare(aligned(a, scale), aligned(b, scale));
    if (a_neg) c = -c;
    return c < 0 ? std::weak_ordering::less
                 : (c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
}

bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

std::ostream& operator<<(std::ostream& out, const Decimal& value) {
    return out << value.to_string();
}

}  // namespace money::decimal
