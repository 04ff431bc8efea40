#pragma once

// Per-thread state that the model objects read while they are built.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zandor_validation::bridge {

// The PDF/A part number of the profile being run on this thread: the digit
// after "PDFA_" in its flavour key, 0 for other keys. Set by each validation.
inline thread_local std::uint8_t FLAVOUR_PART = 1;

// Source of counter ids: odd numbers with the top bit set, 2^63 + 1, + 3,
// + 5, ... Never reset, so ids run on across the validations of one thread.
// Identity ids (addresses plus a small even or odd constant per class) stay
// below 2^48, so they never meet a counter id, and a walk can tell the two
// apart: a counter id is never taken again, an identity id only while its
// record lives. A counter id stands for one object, or for one string, array
// or array element of a content tape however often the tape is read (the
// tape takes one for each).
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
// Content streams are decoded once per validation and kept until it ends, so
// the total also bounds what they hold.
inline constexpr std::size_t DECODE_BUDGET_TOTAL = std::size_t{256} << 20;
inline constexpr std::size_t DECODE_BUDGET_STREAM = std::size_t{128} << 20;

// What is left of the running validation's decoding budget on this thread.
inline thread_local std::size_t DECODE_BUDGET_LEFT = DECODE_BUDGET_TOTAL;

// Content tokens that the model objects of one validation may read,
// together with every validation nested inside it: each operator and inline
// image, each operand, each element of an array operand (each entry of a
// dictionary), and each character code a text operator shows. Each reading
// counts: tokenizing a stream, then every walk over its operators (the
// operator objects, the resource names, each transparency question), so
// that the work done on decoded bytes is bounded as the bytes are. A tape of
// this many tokens takes 256 MB; the tokenizer reserves no more up front.
inline constexpr std::size_t WORK_BUDGET_TOKENS = 16'000'000;

// What is left of the running validation's work budget on this thread.
inline thread_local std::size_t WORK_BUDGET_LEFT = WORK_BUDGET_TOKENS;

// What one operator may carry: its operands with their elements, and the
// codes it shows. Real content stays far below (a TJ of a long line holds a
// few hundred elements); more is hostile, and the content from that
// operator on is left unread.
inline constexpr std::size_t OPERATOR_TOKENS_BUDGET = 100'000;

// Saved graphics states (q) one content stream keeps; the levels past it are
// counted, so that q and Q still pair, but their states are not saved. Real
// content nests a few levels (PDF's own limit is 28).
inline constexpr std::size_t GSTATE_DEPTH_BUDGET = 256;

// Memory the glyph objects of one validation may hold, together with every
// validation nested inside it. A glyph object is made once per font
// dictionary, rendering mode and code, and kept until the validation ends so
// that a glyph shown again is checked once; a page can ask for millions of
// distinct ones in a few hundred kilobytes (many fonts, every code, every
// mode). Past this, no further glyphs are made. Real documents hold a few
// thousand (a few hundred kilobytes).
inline constexpr std::size_t GLYPH_BUDGET_BYTES = std::size_t{64} << 20;

// What is left of the running validation's glyph budget on this thread.
inline thread_local std::size_t GLYPH_BUDGET_LEFT = GLYPH_BUDGET_BYTES;

// The budgets a validation on this thread has passed so far.
inline thread_local bool DECODE_BUDGET_PASSED = false;
inline thread_local bool GSTATE_DEPTH_PASSED = false;
inline thread_local bool WORK_BUDGET_PASSED = false;
inline thread_local bool OPERATOR_BUDGET_PASSED = false;
inline thread_local bool GLYPH_BUDGET_PASSED = false;

// Takes `tokens` from the work budget; false, with the budget recorded as
// passed, when fewer are left and what they stand for is to be left unread.
inline bool charge_work(std::size_t tokens) {
    if (WORK_BUDGET_LEFT < tokens) {
        WORK_BUDGET_LEFT = 0;
        WORK_BUDGET_PASSED = true;
        return false;
    }
    WORK_BUDGET_LEFT -= tokens;
    return true;
}

// Takes `bytes` from the glyph budget; false, with the budget recorded as
// passed, when fewer are left and the glyph is not to be made.
inline bool charge_glyphs(std::size_t bytes) {
    if (GLYPH_BUDGET_LEFT < bytes) {
        GLYPH_BUDGET_LEFT = 0;
        GLYPH_BUDGET_PASSED = true;
        return false;
    }
    GLYPH_BUDGET_LEFT -= bytes;
    return true;
}

// Starts a validation's budgets afresh and empties its decoded and tokenized content.
void reset_budgets();
// Lets go of the content decoded in the validation that ends.
void release_decoded_content();
// One error text per budget passed, in the engine's form.
std::vector<std::string> budget_errors();

}  // namespace zandor_validation::bridge
