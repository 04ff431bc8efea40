#pragma once

// Per-thread state that the model objects read while they are built.

#include <cstddef>
#include <cstdint>

namespace zandor_validation::bridge {

// The PDF/A part number of the profile being run on this thread: the digit
// after "PDFA_" in its flavour key, 0 for other keys. Set by each validation.
inline thread_local std::uint8_t FLAVOUR_PART = 1;

// Source of counter ids: odd numbers with the top bit set, 2^63 + 1, + 3,
// + 5, ... Never reset, so ids run on across the validations of one thread.
// Identity ids (addresses plus a small even or odd constant per class) stay
// below 2^48, so they never meet a counter id, and a walk can tell the two
// apart: a counter id is never used again, an identity id only while its
// record lives.
inline constexpr std::uint64_t COUNTER_ID_BIT = std::uint64_t{1} << 63;
inline thread_local std::uint64_t NEXT_ID = COUNTER_ID_BIT | 1;

inline bool is_counter_id(std::uint64_t id) { return (id & COUNTER_ID_BIT) != 0; }

// Takes the next counter id.
inline std::uint64_t take_counter_id() {
    const std::uint64_t id = NEXT_ID;
    NEXT_ID += 2;
    return id;
}

// Decoded bytes the model objects of one validation may produce, together
// with every validation nested inside it (embedded files), and per stream.
inline constexpr std::size_t DECODE_BUDGET_TOTAL = std::size_t{1} << 30;
inline constexpr std::size_t DECODE_BUDGET_STREAM = std::size_t{256} << 20;

// What is left of the running validation's decoding budget on this thread.
inline thread_local std::size_t DECODE_BUDGET_LEFT = DECODE_BUDGET_TOTAL;

}  // namespace zandor_validation::bridge
