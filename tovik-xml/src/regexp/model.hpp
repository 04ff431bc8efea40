#pragma once

// The records of automata and compiled regexps, shared by the builder, the
// compiler, the matchers and the tests.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tovik_common/fatal.hpp>

#include "tovik_xml/regexp.hpp"

namespace tovik_xml::regexp::detail {

// Atom kinds.
inline constexpr std::uint32_t ATOM_EPSILON = 1;
inline constexpr std::uint32_t ATOM_CHARVAL = 2;
inline constexpr std::uint32_t ATOM_RANGES = 3;
inline constexpr std::uint32_t ATOM_SUBREG = 4;
inline constexpr std::uint32_t ATOM_STRING = 5;
inline constexpr std::uint32_t ATOM_ANYCHAR = 6;
inline constexpr std::uint32_t ATOM_ANYSPACE = 7;
inline constexpr std::uint32_t ATOM_NOTSPACE = 8;
inline constexpr std::uint32_t ATOM_INITNAME = 9;
inline constexpr std::uint32_t ATOM_NOTINITNAME = 10;
inline constexpr std::uint32_t ATOM_NAMECHAR = 11;
inline constexpr std::uint32_t ATOM_NOTNAMECHAR = 12;
inline constexpr std::uint32_t ATOM_DECIMAL = 13;
inline constexpr std::uint32_t ATOM_NOTDECIMAL = 14;
inline constexpr std::uint32_t ATOM_REALCHAR = 15;
inline constexpr std::uint32_t ATOM_NOTREALCHAR = 16;
inline constexpr std::uint32_t ATOM_LETTER = 100;  // categories 100 .. 135
inline constexpr std::uint32_t ATOM_CAT_CN = 135;
inline constexpr std::uint32_t ATOM_BLOCK = 136;

// Quantifiers.
inline constexpr std::uint32_t QUANT_EPSILON = 1;
inline constexpr std::uint32_t QUANT_ONCE = 2;
inline constexpr std::uint32_t QUANT_OPT = 3;
inline constexpr std::uint32_t QUANT_MULT = 4;
inline constexpr std::uint32_t QUANT_PLUS = 5;
inline constexpr std::uint32_t QUANT_ONCEONLY = 6;
inline constexpr std::uint32_t QUANT_ALL = 7;
inline constexpr std::uint32_t QUANT_RANGE = 8;

// State kinds.
inline constexpr std::uint32_t STATE_START = 1;
inline constexpr std::uint32_t STATE_FINAL = 2;
inline constexpr std::uint32_t STATE_TRANS = 3;
inline constexpr std::uint32_t STATE_SINK = 4;
inline constexpr std::uint32_t STATE_UNREACH = 5;

// Work marks.
inline constexpr std::uint32_t MARK_NORMAL = 0;
inline constexpr std::uint32_t MARK_START = 1;
inline constexpr std::uint32_t MARK_VISITED = 2;

// Negation modes of a range.
inline constexpr std::int32_t RANGE_PLAIN = 0;
inline constexpr std::int32_t RANGE_NEGATED = 1;
inline constexpr std::int32_t RANGE_SUBTRACTED = 2;

// Count markers of the transitions that close an all group.
inline constexpr std::int32_t COUNT_ALL_STRICT = 0x123456;
inline constexpr std::int32_t COUNT_ALL_LAX = 0x123457;

inline constexpr std::int32_t INT_MAX_BOUND = 2147483647;

// How the block of a block class is found: looked up by its name on every
// test (atoms made by hand), or an index resolved when the expression was
// read (-1 for an unknown name).
inline constexpr std::int32_t BLOCK_BY_NAME = -2;
inline constexpr std::int32_t BLOCK_UNKNOWN = -1;

struct Range {
    std::optional<std::string> block;
    std::int32_t block_id = BLOCK_BY_NAME;
    std::uint32_t kind = ATOM_CHARVAL;
    std::int32_t negated = RANGE_PLAIN;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    // A \P{...} member of a group: holds the complement of the class.
    bool complement = false;
};

struct Atom {
    std::vector<Range> ranges;
    SharedText value;
    SharedText value2;
    Payload payload;
    std::uint32_t quant = QUANT_ONCE;
    std::uint32_t kind = 0;
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::uint32_t codepoint = 0;
    std::int32_t block_id = BLOCK_BY_NAME;  // of an ATOM_BLOCK atom
    std::uint32_t start = 0;
    std::uint32_t start0 = 0;
    std::uint32_t stop = 0;
    bool negated = false;
};

struct Transition {
    std::uint32_t atom = 0;  // 1-based atom id, 0 epsilon
    std::uint32_t to = 0;    // 0 once cancelled
    std::int32_t counter = -1;
    std::int32_t count = -1;
    std::uint32_t nd = 0;
};

struct State {
    std::vector<Transition> trans;
    std::vector<std::uint32_t> incoming;
    std::uint32_t mark = MARK_NORMAL;
    std::uint32_t mark2 = MARK_NORMAL;
    std::uint32_t reached = MARK_NORMAL;
    std::uint32_t kind = STATE_TRANS;
};

struct Counter {
    std::int32_t min = 0;
    std::int32_t max = 0;
};

struct Graph {
    std::vector<std::optional<State>> states;
    std::vector<Atom> atoms;
    std::vector<Counter> counters;
    std::uint32_t start = 1;
    std::uint32_t current = 1;
    std::int32_t determinism = -1;
    std::uint32_t negations = 0;
    // Whether transitions are recorded in their targets' `incoming`: only the
    // removal of single epsilon transitions reads it, which gathers them
    // first and records them while it runs.
    bool track_incoming = false;

    State& state(std::uint32_t id) {
        if (!live(id)) tovik_common::fatal("state was eliminated");
        return *states[id - 1];
    }
    const State& state(std::uint32_t id) const {
        if (!live(id)) tovik_common::fatal("state was eliminated");
        return *states[id - 1];
    }
    bool live(std::uint32_t id) const {
        return id != 0 && id <= states.size() && states[id - 1].has_value();
    }
    const Atom& atom(std::uint32_t id) const { return atoms[id - 1]; }
    Atom& atom(std::uint32_t id) { return atoms[id - 1]; }

    std::uint32_t add_state();
    std::uint32_t push_atom(Atom atom);
    // The single place where transitions are stored (duplicates are dropped).
    void state_add_trans(std::uint32_t from, std::uint32_t atom, std::uint32_t to,
                         std::int32_t counter, std::int32_t count);
    // The same for a caller that knows `from` has no transition to `to` yet,
    // so that there is nothing to look for among its transitions.
    void state_add_first_trans(std::uint32_t from, std::uint32_t atom, std::uint32_t to,
                               std::int32_t counter, std::int32_t count);
    // Marks of the states one state has a transition to, by the round that
    // marked them (see the epsilon reduction).
    std::vector<std::uint32_t> target_marks;
    std::uint32_t target_round = 0;

    std::uint32_t generate_transitions(std::uint32_t from, std::uint32_t to, Atom atom);
    // Whether `to` is reached from `from` by epsilon transitions that need no counter.
    bool epsilon_reaches(std::uint32_t from, std::uint32_t to) const;
    std::uint32_t generate_epsilon_transition(std::uint32_t from, std::uint32_t to);
    std::uint32_t generate_counted_transition(std::uint32_t from, std::uint32_t to,
                                              std::int32_t counter);
    std::uint32_t generate_counted_epsilon_transition(std::uint32_t from, std::uint32_t to,
                                                      std::int32_t counter);
};

struct Compact {
    std::vector<std::int32_t> transitions;  // (states + 1) x (strings + 1)
    std::vector<Payload> payloads;          // states x strings, empty when none
    std::vector<SharedText> strings;
    std::uint32_t nbstates = 0;
    // Whether a string holds a '*'; when none does, an input without one
    // matches only the string equal to it.
    bool starred = false;
    // Per state, the strings it has a transition on, in string order: the columns of row `s`
    // that are not 0 are row_strings[row_begin[s]] to row_strings[row_begin[s + 1]] (less one).
    std::vector<std::uint32_t> row_begin;
    std::vector<std::uint32_t> row_strings;
    // The column of each string by the keys of its name and its namespace (null without one)
    // given by `Regexp::key_inputs`, in the domain they belong to; empty until then. Open
    // addressing over a power-of-two table at most half full; an empty slot has no name key.
    struct KeySlot {
        const void* name = nullptr;
        const void* ns = nullptr;
        std::uint32_t column = 0;
    };
    std::vector<KeySlot> key_slots;
    const void* key_domain = nullptr;

    static std::size_t key_hash(const void* name, const void* ns) {
        const auto a = reinterpret_cast<std::uintptr_t>(name) >> 4;
        const auto b = reinterpret_cast<std::uintptr_t>(ns) >> 4;
        return static_cast<std::size_t>(((a * 0x9e3779b97f4a7c15ull) ^ b) * 0xff51afd7ed558ccdull >>
                                        32);
    }
    // The column of the string with these keys; none when no string has them.
    std::optional<std::uint32_t> column_of(const void* name, const void* ns) const {
        const std::size_t mask = key_slots.size() - 1;
        for (std::size_t i = key_hash(name, ns) & mask;; i = (i + 1) & mask) {
            const KeySlot& slot = key_slots[i];
            if (slot.name == name && slot.ns == ns) return slot.column;
            if (slot.name == nullptr) return std::nullopt;
        }
    }

    std::int32_t at(std::uint32_t s, std::uint32_t col) const {
        return transitions[static_cast<std::size_t>(s) * (strings.size() + 1) + col];
    }
    // Fills row_begin and row_strings from the table.
    void index_rows() {
        const std::size_t cols = strings.size() + 1;
        const std::size_t rows = cols == 0 ? 0 : transitions.size() / cols;
        row_begin.assign(rows + 1, 0);
        row_strings.clear();
        for (std::size_t s = 0; s < rows; ++s) {
            row_begin[s] = static_cast<std::uint32_t>(row_strings.size());
            for (std::size_t k = 0; k + 1 < cols; ++k)
                if (transitions[s * cols + k + 1] != 0)
                    row_strings.push_back(static_cast<std::uint32_t>(k));
        }
        row_begin[rows] = static_cast<std::uint32_t>(row_strings.size());
    }
};

struct RegexpData {
    std::vector<std::optional<State>> states;
    std::vector<Atom> atoms;
    std::vector<Counter> counters;
    std::optional<Compact> compact;
    mutable std::int32_t determinism = -1;
    // Whether every transition consumes one character under a test that
    // cannot fail (no counters, no epsilons, no quantified or unknown-block
    // atoms): such a text match runs over sets of states, in linear time.
    bool state_sets = false;

    bool live(std::uint32_t id) const {
        return id != 0 && id <= states.size() && states[id - 1].has_value();
    }
    const State& state(std::uint32_t id) const;
    const Atom& atom(std::uint32_t id) const { return atoms[id - 1]; }
};

// The atom value of a (token, second token) pair.
SharedText atom_value(std::string_view token, std::optional<std::string_view> token2);

// Character test of an atom: 1 yes, 0 no, -1 error.
int check_character(const Atom& atom, std::uint32_t c);
// Class test of a kind (no negation): 1, 0, -1 (unknown block).
int check_character_range(std::uint32_t kind, std::uint32_t c, std::uint32_t first,
                          std::uint32_t last, const std::string* block,
                          std::int32_t block_id = BLOCK_BY_NAME);

// Name comparison with "*" wildcards on both sides.
bool reg_str_equal_wildcard(std::string_view a, std::string_view b);

// Whether `data` may be matched over sets of states (see RegexpData).
bool matches_by_state_sets(const RegexpData& data);

// Values of `RegexpData::determinism`.
inline constexpr std::int32_t DETERMINISM_UNKNOWN = -1;
inline constexpr std::int32_t DETERMINISM_NO = 0;
inline constexpr std::int32_t DETERMINISM_YES = 1;
inline constexpr std::int32_t DETERMINISM_UNDECIDED = 2;  // the check ran out of work

// Determinism of a graph (marks its transitions), within `work` steps: one of
// the values above, never unknown. Used by compilation and by
// `Regexp::determinism`.
std::int32_t fa_computes_determinism(std::vector<std::optional<State>>& states,
                                     const std::vector<Atom>& atoms,
                                     std::uint64_t work = DETERMINISM_WORK);

}  // namespace tovik_xml::regexp::detail

namespace tovik_xml::regexp::detail {

// Limits of one run's rollback stack.
inline constexpr std::int64_t MAX_ROLLBACK_SAVES = 10000000;
inline constexpr std::size_t MAX_ROLLBACK_BYTES = std::size_t{64} << 20;

// Bytes held by the rollback stack of the last `Regexp::exec` run of this thread.
std::size_t last_exec_rollback_bytes();

}  // namespace tovik_xml::regexp::detail
