#include <money/wide.hpp>

#include <tovik_common/fatal.hpp>

namespace money::decimal {

Wide Wide::from(u128 value) {
    Wide w;
    w.limb[0] = static_cast<std::uint64_t>(value);
    w.limb[1] = static_cast<std::uint64_t>(value >> 64);
    return w;
}

Wide Wide::product(u128 a, u128 b) {
    const std::uint64_t x[2] = {static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(a >> 64)};
    const std::uint64_t y[2] = {static_cast<std::uint64_t>(b), static_cast<std::uint64_t>(b >> 64)};
    Wide w;
    for (int i = 0; i < 2; ++i) {
        u128 carry = 0;
        for (int j = 0; j < 2; ++j) {
            u128 t = static_cast<u128>(x[i]) * y[j] + w.limb[i + j] + carry;
            w.limb[i + j] = static_cast<std::uint64_t>(t);
            carry = t >> 64;
        }
        w.limb[i + 2] = static_cast<std::uint64_t>(carry);
    }
    return w;
}

bool Wide::is_zero() const { return (limb[0] | limb[1] | limb[2] | limb[3]) == 0; }

bool Wide::fits96() const { return limb[3] == 0 && limb[2] == 0 && (limb[1] >> 32) == 0; }

u128 Wide::low128() const { return (static_cast<u128>(limb[1]) << 64) | limb[0]; }

bool Wide::mul_small(std::uint32_t factor) {
    Wide w;
    u128 carry = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        u128 t = static_cast<u128>(limb[i]) * factor + carry;
        w.limb[i] = static_cast<std::uint64_t>(t);
        carry = t >> 64;
    }
    if (carry != 0) return false;
    *this = w;
    return true;
}

std::uint32_t Wide::divmod(std::uint32_t divisor) {
    if (divisor == 0) tovik_common::fatal("division of a wide integer by zero");
    u128 rest = 0;
    for (int i = 3; i >= 0; --i) {
        u128 cur = (rest << 64) | limb[static_cast<std::size_t>(i)];
        limb[static_cast<std::size_t>(i)] = static_cast<std::uint64_t>(cur / divisor);
        rest = cur % divisor;
    }
    return static_cast<std::uint32_t>(rest);
}

Wide operator+(const Wide& a, const Wide& b) {
    Wide w;
    u128 carry = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        u128 t = static_cast<u128>(a.limb[i]) + b.limb[i] + carry;
        w.limb[i] = static_cast<std::uint64_t>(t);
        carry = t >> 64;
    }
    if (carry != 0) tovik_common::fatal("wide integer addition overflowed");
    return w;
}

Wide operator-(const Wide& a, const Wide& b) {
    Wide w;
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        std::uint64_t bi = b.limb[i] + borrow;
        bool under = bi < borrow;  // b.limb[i] + borrow wrapped
        w.limb[i] = a.limb[i] - bi;
        borrow = (under || a.limb[i] < bi) ? 1 : 0;
    }
    if (borrow != 0) tovik_common::fatal("wide integer subtraction went below zero");
    return w;
}

int compare(const Wide& a, const Wide& b) {
    for (int i = 3; i >= 0; --i) {
        auto k = static_cast<std::size_t>(i);
        if (a.limb[k] != b.limb[k]) return a.limb[k] < b.limb[k] ? -1 : 1;
    }
    return 0;
}

u128 pow10(std::uint32_t n) {
    if (n > 38) tovik_common::fatal("power of ten beyond 128 bits");
    u128 p = 1;
    for (std::uint32_t i = 0; i < n; ++i) p *= 10;
    return p;
}

}  // namespace money::decimal
