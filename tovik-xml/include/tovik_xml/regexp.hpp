#pragma once

// Finite automata over characters and names: the builder (`Automata`), the
// compiled form (`Regexp`) with the XML Schema regular expressions of pattern
// facets (XML Schema Part 2, Appendix F), the backtracking matcher of whole
// texts (`Regexp::exec`) and the push-mode runner of content models
// (`ExecCtxt`).
//
// Inputs of content-model automata are names: the local name alone, or the
// local name, "|" and the namespace name. A name "*" or a namespace "*" in a
// transition matches any.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_xml::regexp {

// A builder's value handed back for each transition taken.
using Payload = std::shared_ptr<void>;
using SharedText = std::shared_ptr<const std::string>;

// Unbounded occurrence as the schema builder passes it.
inline constexpr std::int32_t UNBOUNDED = 1073741824;

namespace detail {
struct Graph;
struct RegexpData;
struct ExecState;
}  // namespace detail

class Regexp;
using RegexpRef = std::shared_ptr<Regexp>;

// A compile error of a regular expression: fixed message and byte offset.
struct RegexpError {
    std::string message;
    std::size_t offset = 0;
    bool operator==(const RegexpError&) const = default;
};

// A non-deterministic automaton under construction. States are 1-based ids
// (state 1 is the start); counters are 0-based indexes. Every transition
// operation gives its target state; a `to` of 0 asks for a new state.
class Automata {
  public:
    Automata();
    ~Automata();
    Automata(Automata&&) noexcept;
    Automata& operator=(Automata&&) noexcept;

    std::uint32_t init_state() const;
    std::uint32_t new_state();
    void set_final_state(std::uint32_t state);

    std::uint32_t new_transition(std::uint32_t from, std::uint32_t to, std::string_view token,
                                 Payload payload = {});
    std::uint32_t new_transition2(std::uint32_t from, std::uint32_t to, std::string_view token,
                                  std::optional<std::string_view> token2, Payload payload = {});
    // Any (name, namespace) input whose namespace differs from token2's.
    std::uint32_t new_neg_trans(std::uint32_t from, std::uint32_t to, std::string_view token,
                                std::optional<std::string_view> token2, Payload payload = {});
    // An all-group member of range 1..1; 0 (nothing added) when min < 1 or max < min.
    std::uint32_t new_once_trans2(std::uint32_t from, std::uint32_t to, std::string_view token,
                                  std::optional<std::string_view> token2, std::int32_t min,
                                  std::int32_t max, Payload payload = {});
    // A member passed min..max times; 0 when max < 1, min < 0 or max < min.
    std::uint32_t new_count_trans2(std::uint32_t from, std::uint32_t to, std::string_view token,
                                   std::optional<std::string_view> token2, std::int32_t min,
                                   std::int32_t max, Payload payload = {});
    std::int32_t new_counter(std::int32_t min, std::int32_t max);
    // Epsilon that increments the counter (a loop back); 0 for a negative counter.
    std::uint32_t new_counted_trans(std::uint32_t from, std::uint32_t to, std::int32_t counter);
    // Epsilon taken only while the counter is within its bounds (an exit).
    std::uint32_t new_counter_trans(std::uint32_t from, std::uint32_t to, std::int32_t counter);
    std::uint32_t new_epsilon(std::uint32_t from, std::uint32_t to);
    // The epsilon that closes an all group.
    std::uint32_t new_all_trans(std::uint32_t from, std::uint32_t to, bool lax);

    // Turns the automaton into a Regexp; none when the compact form meets an
    // atom it cannot hold. The automaton is consumed.
    RegexpRef compile() &&;

    detail::Graph& graph() { return *g_; }
    const detail::Graph& graph() const { return *g_; }

  private:
    std::unique_ptr<detail::Graph> g_;
};

// Why a whole-text match could not be run.
enum class ExecError {
    Internal = 1,  // an uncompiled step met at run time, or a non-XML character
    Limit = 2,     // the backtracking limits were reached
    NoStates = 3,  // the regexp has no automaton to run (compact form)
};

// The backtracking work one run of whole-text matches (a validation) may
// spend. Each match spends a few steps per character of its text for free;
// only what it needs beyond that is drawn from here, so that many values under
// one hostile pattern end together with `ExecError::Limit`.
inline constexpr std::int64_t EXEC_BUDGET_STEPS = 10000000;
struct ExecBudget {
    std::int64_t steps = EXEC_BUDGET_STEPS;
};

// The steps (transitions compared or followed) the general determinism check
// may spend on one automaton. Checks of models with many optional or counted
// particles grow with a high power of their size; past this the answer is
// `Determinism::Undecided`, which the published schemas stay far below.
inline constexpr std::uint64_t DETERMINISM_WORK = 4000000;

enum class Determinism { Deterministic, NotDeterministic, Undecided };

class Regexp {
  public:
    explicit Regexp(std::unique_ptr<detail::RegexpData> data);
    ~Regexp();

    // Compiles an XML Schema regular expression; the errors in the order found.
    static std::expected<RegexpRef, std::vector<RegexpError>> compile(std::string_view pattern);

    // Whether the whole text matches, bounded by the rollback limits alone.
    std::expected<bool, ExecError> exec(std::string_view text) const;
    // The same, drawing on the budget of a longer run.
    std::expected<bool, ExecError> exec(std::string_view text, ExecBudget& budget) const;
    // Whether no input admits two transitions from one state (computed once);
    // false also when the check ran out of work.
    bool is_determinist() const;
    // The same, telling a model too large to decide from one that is not
    // deterministic.
    Determinism determinism() const;

    // Gives the names of a content model's table keys: each name and namespace text of its
    // inputs gets `key_of(text)`, which must be one distinct non-null key per distinct text
    // (an interned name's identity) within `domain`; an input name holding '*' or '|' (matched
    // by the wildcard comparison or as part of "name|ns") must come with no key.
    // `ExecCtxt::push_keyed` then compares keys of that domain instead of texts. Nothing is done
    // for a model without the table or with a wildcard in it; false then.
    bool key_inputs(const void* domain, const std::function<const void*(std::string_view)>& key_of);

    detail::RegexpData& data() { return *d_; }
    const detail::RegexpData& data() const { return *d_; }

  private:
    std::unique_ptr<detail::RegexpData> d_;
};

// Status of a push-mode run.
enum class ExecStatus : std::int32_t { Rejected = 0, Internal = 1, Limit = 2, Running = 3 };

struct ExecValues {
    std::vector<SharedText> values;   // inputs accepted from the state
    std::vector<SharedText> negated;  // inputs that lead only into sink states, or negations
    bool final = false;
};

struct ErrInfo {
    ExecValues values;
    std::optional<std::string> input;  // the input at which the run failed
};

// Called for each transition taken: user data, the text, the transition's
// payload, the input's payload.
using ExecCallback =
    std::function<void(const Payload& user_data, std::string_view text,
                       const Payload& transition_payload, const Payload& input_payload)>;

// A push-mode run of one content model.
class ExecCtxt {
  public:
    // None when the regexp has neither a compact form nor states.
    static std::unique_ptr<ExecCtxt> create(RegexpRef regexp, ExecCallback callback = {},
                                            Payload user_data = {});
    ~ExecCtxt();
    // Starts over on `regexp` as `create` would make it, keeping the room this one holds; false
    // (nothing changed) where `create` would give none.
    bool restart(RegexpRef regexp, ExecCallback callback = {}, Payload user_data = {});
    // The same with the callback and user data this run holds.
    bool restart_keeping_callback(RegexpRef regexp);

    // One input, or none for the end of input: whether the state reached is
    // final, or the failing status.
    std::expected<bool, ExecStatus> push_string(std::optional<std::string_view> input,
                                                Payload input_payload = {});
    // A (name, namespace) input; with a namespace the input is "name|ns".
    std::expected<bool, ExecStatus> push_string2(std::string_view name,
                                                 std::optional<std::string_view> ns,
                                                 Payload input_payload = {});
    // push_string2 of an input whose name and namespace texts have these keys of `domain` (see
    // Regexp::key_inputs): the same result, compared by key where the model holds keys of that
    // domain; a null key (a text without one) is compared as text.
    std::expected<bool, ExecStatus> push_keyed(std::string_view name,
                                               std::optional<std::string_view> ns,
                                               const void* domain, const void* name_key,
                                               const void* ns_key, Payload input_payload = {});
    std::optional<ExecValues> next_values() const;
    std::optional<ErrInfo> err_info() const;
    ExecStatus status() const;

  private:
    ExecCtxt() = default;
    std::unique_ptr<detail::ExecState> s_;
};

}  // namespace tovik_xml::regexp
