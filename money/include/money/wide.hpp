#pragma once

// A 256-bit unsigned integer, just wide enough for the exact intermediate
// results of decimal arithmetic: a product of two 96-bit mantissas, or a
// 96-bit mantissa aligned by up to 10^28, plus a carry. Layers that build
// their own operations on the decimal (other text forms, division) hold their
// exact results in it and hand them to `Decimal::fit`.

#include <array>
#include <cstdint>

#include <money/decimal.hpp>

namespace money::decimal {

struct Wide {
    std::array<std::uint64_t, 4> limb{};  // least significant first

    static Wide from(u128 value);
    static Wide product(u128 a, u128 b);

    bool is_zero() const;
    // Below 2^96, with the value.
    bool fits96() const;
    u128 low128() const;

    // Multiplies in place; false (and the value unchanged) when it would pass 2^256.
    bool mul_small(std::uint32_t factor);
    // Divides in place and gives the remainder.
    std::uint32_t divmod(std::uint32_t divisor);

    friend Wide operator+(const Wide& a, const Wide& b);
    // a − b for a >= b.
    friend Wide operator-(const Wide& a, const Wide& b);
    friend int compare(const Wide& a, const Wide& b);
};

// 10^n for n <= 38.
u128 pow10(std::uint32_t n);

}  // namespace money::decimal
