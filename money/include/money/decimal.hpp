#pragma once

// The money number: a decimal with a 96-bit unsigned mantissa, a sign and a
// scale of 0 to 28 decimal places. Every amount, quantity, price and rate is one
// of these, never a binary floating-point number.

#include <algorithm>
#include <compare>
#include <cstdint>
#include <expected>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/core.h>

namespace money::decimal {

// The unsigned 128-bit integer that holds a mantissa.
__extension__ typedef unsigned __int128 u128;

// How `Decimal::round` treats the digits it drops. The numbering (0 to 5) is
// part of the interface: callers pass modes by number.
enum class Rounding : std::uint8_t {
    HalfEven = 0,  // to the nearest, a tie to the even last digit
    HalfUp = 1,    // to the nearest, a tie away from zero
    Down = 2,      // toward zero
    Up = 3,        // away from zero
    Floor = 4,     // toward negative infinity
    Ceil = 5,      // toward positive infinity
};

// The mode with that number, or nothing for a number above 5.
std::optional<Rounding> rounding_from_number(std::uint32_t number);

// Why a text is not a decimal number.
enum class ParseError : std::uint8_t {
    Empty,      // nothing but white space
    Invalid,    // a character that belongs to no number
    NoDigits,   // a sign or point without digits
    TwoPoints,  // more than one decimal point
    Overflow,   // the whole part does not fit 96 bits
};
std::string_view message(ParseError error);

struct Wide;  // <money/wide.hpp>

class Decimal {
  public:
    static constexpr std::uint32_t MAX_SCALE = 28;
    // 2^96 - 1, the largest mantissa.
    static constexpr u128 MAX_MANTISSA = (static_cast<u128>(1) << 96) - 1;

    // Zero with scale 0.
    constexpr Decimal() = default;
    // mantissa × 10^-scale: (1999, 2) is 19.99. A scale above 28 stops the
    // program ("Scale exceeds maximum supported scale").
    Decimal(std::int64_t mantissa, std::uint32_t scale);
    // A sign, a mantissa of at most 96 bits and a scale of at most 28; both
    // limits are checked like the scale above.
    static Decimal from_parts(bool negative, u128 mantissa, std::uint32_t scale);

    // Reads a number: white space around it ignored, an optional "+" or "-",
    // digits with at most one "." ("_" between two digits is ignored); failing
    // that, a text holding "e" or "E" is read in scientific notation. The scale
    // is the count of decimals as written.
    static std::expected<Decimal, ParseError> parse(std::string_view text);

    // The exact value magnitude × 10^-scale (scale not negative), `sticky`
    // standing for non-zero digits already dropped below it, brought into range:
    // while it needs more than 96 bits or more than 28 places, places are
    // dropped and the rest rounded half to even. Nothing when even scale 0
    // does not fit. The arithmetic above ends in this step.
    static std::optional<Decimal> fit(const Wide& magnitude, std::int64_t scale, bool negative,
                                      bool sticky);

    bool is_negative() const { return negative_; }  // the sign bit, also on a zero
    bool is_zero() const { return mantissa_ == 0; }
    u128 mantissa() const { return mantissa_; }
    std::uint32_t scale() const { return scale_; }

    // The sign flipped, the scale kept (so 0.00 becomes -0.00).
    Decimal negated() const;
    Decimal abs() const;
    Decimal operator-() const { return negated(); }

    // Exact arithmetic. A sum or difference has the larger scale of the two, a
    // product the sum of the scales; a result that needs more than 96 bits or
    // more than 28 places is rounded half to even at a lower scale, and nothing
    // comes back when it does not fit even at scale 0.
    std::optional<Decimal> checked_add(const Decimal& other) const;
    std::optional<Decimal> checked_sub(const Decimal& other) const;
    std::optional<Decimal> checked_mul(const Decimal& other) const;

    // (r, d): the value rounded to at most `places` decimals by `mode`, and the
    // part the rounding took away, d = value − r. A value with no more than
    // `places` decimals comes back unchanged (not padded) with d zero.
    std::pair<Decimal, Decimal> round(std::uint32_t places, Rounding mode) const;

    // (q, rest): value ÷ divisor cut toward zero after `places` decimals, and
    // rest = value − q × divisor. Nothing for a zero divisor or when a step
    // does not fit.
    std::optional<std::pair<Decimal, Decimal>> div_int(std::uint32_t divisor,
                                                       std::uint32_t places) const;

    // The digits with exactly the value's scale of decimals, "." as the
    // separator, "-" whenever the sign bit is set: "19.99", "-0.50", "-0", "100".
    std::string to_string() const;
    // Exactly `places` decimals: further digits cut off (not rounded), missing
    // ones filled with zeros. The sign bit is kept: -0.001 gives "-0.00".
    std::string to_string_fixed(std::uint32_t places) const;

    // Comparison by number: 19 equals 19.00 and -0 equals 0.
    friend bool operator==(const Decimal& a, const Decimal& b);
    friend std::weak_ordering operator<=>(const Decimal& a, const Decimal& b);

    // Same sign, mantissa and scale: 1.5 and 1.50 are equal but not identical.
    bool identical(const Decimal& other) const {
        return negative_ == other.negative_ && mantissa_ == other.mantissa_ &&
               scale_ == other.scale_;
    }

  private:
    u128 mantissa_ = 0;
    std::uint32_t scale_ = 0;
    bool negative_ = false;
};

std::ostream& operator<<(std::ostream& out, const Decimal& value);

}  // namespace money::decimal

// "{}" writes the plain text form, "{:.N}" exactly N decimals (cut, not rounded).
template <>
struct fmt::formatter<money::decimal::Decimal> {
    std::optional<std::uint32_t> places;

    constexpr auto parse(fmt::format_parse_context& ctx) -> decltype(ctx.begin()) {
        auto it = ctx.begin();
        if (it != ctx.end() && *it == '.') {
            ++it;
            std::uint32_t n = 0;
            bool any = false;
            while (it != ctx.end() && *it >= '0' && *it <= '9') {
                n = n * 10 + static_cast<std::uint32_t>(*it - '0');
                any = true;
                ++it;
            }
            if (!any) ctx.on_error("decimal: precision expected after '.'");
            places = n;
        }
        if (it != ctx.end() && *it != '}') ctx.on_error("decimal: bad format");
        return it;
    }

    auto format(const money::decimal::Decimal& value, fmt::format_context& ctx) const
        -> decltype(ctx.out()) {
        std::string text = places ? value.to_string_fixed(*places) : value.to_string();
        return std::copy(text.begin(), text.end(), ctx.out());
    }
};
