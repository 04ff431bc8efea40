#pragma once

// The number interface of the calculation graph: a copyable type whose value
// initialisation is zero, with checked arithmetic, rounding with the part taken
// away, and division by a whole number with its remainder.

#include <concepts>
#include <cstdint>
#include <optional>
#include <utility>

#include <money/decimal.hpp>

namespace money::math {

using decimal::Rounding;

template <typename N>
concept Numeric = std::copyable<N> && std::default_initializable<N> &&
    requires(const N& a, const N& b, std::uint32_t n, Rounding mode) {
    { a.checked_add(b) } -> std::same_as<std::optional<N>>;
    { a.checked_sub(b) } -> std::same_as<std::optional<N>>;
    { a.checked_mul(b) } -> std::same_as<std::optional<N>>;
    { a.round(n, mode) } -> std::same_as<std::pair<N, N>>;
    { a.div_int(n, n) } -> std::same_as<std::optional<std::pair<N, N>>>;
};

static_assert(Numeric<decimal::Decimal>);

}  // namespace money::math
