#pragma once

// The decimal number of the XPath value model (xs:decimal): a 96-bit unsigned
// mantissa m, a sign and a decimal scale s from 0 to 28; the value is ±m / 10^s.
// Results that need more digits than fit are rounded half to even; results whose
// integer part does not fit in 96 bits are failures (an empty optional).
//
// It is the platform's decimal (money::decimal::Decimal) with the value model's
// own rules on top: no negative zero, the canonical text, exponents in literals,
// division, and conversions from and to binary floating point.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <money/decimal.hpp>

namespace schematron_xpath::decimal {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

class Decimal {
  public:
    static constexpr unsigned MAX_SCALE = 28;
    // 2^96: every mantissa is below this.
    static constexpr UInt128 MANTISSA_LIMIT = static_cast<UInt128>(1) << 96;

    constexpr Decimal() = default;

    // ±mantissa / 10^scale; none when the mantissa is 2^96 or more or the scale above 28.
    static std::optional<Decimal> from_parts(UInt128 mantissa, unsigned scale, bool negative);
    // An integer of magnitude below 2^96.
    static std::optional<Decimal> from_i128(Int128 value);
    // Text: optional sign, digits with at most one ".", at least one digit, and
    // optionally an exponent ("e" or "E", optional sign, digits) when allowed.
    // Fraction digits beyond what fits are rounded; an integer part that does not
    // fit gives none.
    static std::optional<Decimal> parse(std::string_view text, bool allow_exponent = false);
    // Exact conversion of the binary value, rounded to the 28-digit limit
    // (0.1 becomes 0.1000000000000000055511151231). None for NaN, infinities and
    // magnitudes of 2^96 or more.
    static std::optional<Decimal> from_f64_exact(double value);
    static std::optional<Decimal> from_f32_exact(float value);
    // The shortest decimal that reads back as the same binary value (0.1 becomes 0.1).
    static std::optional<Decimal> from_f64_shortest(double value);
    static std::optional<Decimal> from_f32_shortest(float value);

    UInt128 mantissa() const { return core_.mantissa(); }
    unsigned scale() const { return core_.scale(); }
    bool is_negative() const { return core_.is_negative(); }
    bool is_zero() const { return core_.is_zero(); }

    // The nearest double.
    double to_f64() const;
    // The integer part (truncation toward zero); always fits.
    Int128 trunc_to_i128() const;
    Decimal trunc() const;
    // Trailing fraction zeros removed.
    Decimal normalized() const;
    Decimal negated() const;
    // Plain text: "-" when negative (never for zero), no trailing fraction zeros,
    // no "." when integral.
    std::string to_string() const;

    // Arithmetic; none on overflow of the 96-bit range or division by zero.
    std::optional<Decimal> add(const Decimal& other) const;
    std::optional<Decimal> sub(const Decimal& other) const;
    std::optional<Decimal> mul(const Decimal& other) const;
    std::optional<Decimal> div(const Decimal& other) const;
    // Remainder of the truncating division, with the sign of the dividend.
    std::optional<Decimal> rem(const Decimal& other) const;
    // The quotient truncated toward zero, exactly; none for a zero divisor or a
    // quotient beyond the 128-bit range.
    std::optional<Int128> div_trunc(const Decimal& other) const;

    // -1, 0 or 1 by value (-0 equals 0).
    int compare(const Decimal& other) const;
    friend bool operator==(const Decimal& a, const Decimal& b) { return a.compare(b) == 0; }

  private:
    // A core result under this model's rules: a zero loses its sign.
    static Decimal of(const money::decimal::Decimal& core);
    static std::optional<Decimal> of(const std::optional<money::decimal::Decimal>& core);

    money::decimal::Decimal core_;
};

}  // namespace schematron_xpath::decimal
