// Running compiled automata: the backtracking match of a whole text and the
// push mode of content models.

#include <array>
#include <limits>

#include <tovik_common/utf8.hpp>

#include "tovik_xml/chvalid.hpp"

#include "model.hpp"

namespace tovik_xml::regexp {

namespace detail {

namespace {

thread_local std::size_t last_rollback_bytes = 0;

// The rollback records of one run: fixed-width frames of 32-bit words (state,
// next transition, position low and high, counter values) in chunks, so that
// the bytes held are known exactly and never copied while the stack grows.
class Rollbacks {
  public:
    explicit Rollbacks(std::size_t counters)
        : width_(5 + counters), per_chunk_(std::max<std::size_t>(1, CHUNK_WORDS / width_)) {}

    // False when a limit refuses the save.
    bool save(std::uint32_t state, std::int32_t next, std::uint64_t pos,
              const std::vector<std::int32_t>& counters, std::uint32_t run) {
        if (saves_ > MAX_ROLLBACK_SAVES) return false;
        ++saves_;
        std::uint32_t* f = slot(count_, true);
        if (!f) return false;
        f[0] = state;
        f[1] = static_cast<std::uint32_t>(next);
        f[2] = static_cast<std::uint32_t>(pos);
        f[3] = static_cast<std::uint32_t>(pos >> 32);
        f[4] = run;
        for (std::size_t i = 0; i < counters.size(); ++i) {
            f[5 + i] = static_cast<std::uint32_t>(counters[i]);
        }
        ++count_;
        return true;
    }

    bool pop(std::uint32_t& state, std::int32_t& next, std::uint64_t& pos,
             std::vector<std::int32_t>& counters, std::uint32_t& run) {
        if (count_ == 0) return false;
        --count_;
        const std::uint32_t* f = slot(count_, false);
        state = f[0];
        next = static_cast<std::int32_t>(f[1]);
        pos = f[2] | (static_cast<std::uint64_t>(f[3]) << 32);
        run = f[4];
        for (std::size_t i = 0; i < counters.size(); ++i) {
            counters[i] = static_cast<std::int32_t>(f[5 + i]);
        }
        return true;
    }

    bool empty() const { return count_ == 0; }
    std::size_t width() const { return width_; }
    // Empty again, as made, keeping the chunks it holds.
    void clear() {
        count_ = 0;
        saves_ = 0;
    }
    std::size_t held_bytes() const { return held_; }

  private:
    static constexpr std::size_t CHUNK_WORDS = 16384;
    // The first frames live inline, so short runs allocate nothing.
    static constexpr std::size_t INLINE_WORDS = 256;

    // The frame at `index`; with `grow`, a new chunk is made when needed
    // (none when the byte cap refuses it).
    std::uint32_t* slot(std::size_t index, bool grow) {
        std::size_t inline_frames = INLINE_WORDS / width_;
        if (index < inline_frames) return inline_.data() + index * width_;
        index -= inline_frames;
        std::size_t chunk = index / per_chunk_;
        if (chunk == chunks_.size()) {
            if (!grow) return nullptr;
            std::size_t bytes = per_chunk_ * width_ * sizeof(std::uint32_t);
            if ((chunks_.size() + 1) * bytes + sizeof(inline_) > MAX_ROLLBACK_BYTES) return nullptr;
            chunks_.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(per_chunk_ * width_));
            held_ = chunks_.size() * bytes + sizeof(inline_);
        }
        return chunks_[chunk].get() + (index % per_chunk_) * width_;
    }

    std::array<std::uint32_t, INLINE_WORDS> inline_;
    std::size_t width_;
    std::size_t per_chunk_;
    std::vector<std::unique_ptr<std::uint32_t[]>> chunks_;
    std::size_t count_ = 0;
    std::int64_t saves_ = 0;
    std::size_t held_ = sizeof(inline_);
};

struct Decoded {
    std::uint32_t c;
    std::size_t len;  // 0 when the bytes are no UTF-8
};

inline Decoded decode_at(std::string_view text, std::size_t pos) {
    char32_t cp = 0;
    std::size_t len = tovik_common::utf8::decode(text.data() + pos, text.data() + text.size(), cp);
    return {static_cast<std::uint32_t>(cp), len};
}

}  // namespace

std::size_t last_exec_rollback_bytes() { return last_rollback_bytes; }

bool matches_by_state_sets(const RegexpData& r) {
    if (!r.counters.empty() || !r.live(1)) return false;
    for (const auto& st : r.states) {
        if (!st) continue;
        for (const Transition& t : st->trans) {
            if (t.to == 0) continue;
            if (t.atom == 0 || t.count >= 0 || t.counter >= 0 || !r.live(t.to)) return false;
            const Atom& a = r.atom(t.atom);
            if (a.max > 0) return false;
            bool sure = a.kind == ATOM_CHARVAL || a.kind == ATOM_RANGES ||
                        (a.kind >= ATOM_ANYCHAR && a.kind <= ATOM_NOTREALCHAR) ||
                        (a.kind >= ATOM_LETTER && a.kind <= ATOM_CAT_CN) ||
                        (a.kind == ATOM_BLOCK && a.block_id >= 0);
            if (!sure) return false;
        }
    }
    return true;
}

namespace {

// The states reachable after each character, all paths at once: the same
// verdict as the backtracking run, which explores every path and stops with
// an error at the first character that is no XML character on any of them.
std::expected<bool, ExecError> exec_state_sets(const RegexpData& r, std::string_view text) {
    thread_local std::vector<std::uint32_t> current, next, seen;
    const std::size_t n = r.states.size();
    seen.assign(n + 1, 0);
    current.assign(1, 1);
    std::uint32_t stamp = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        bool moves = false;
        for (std::uint32_t s : current) {
            for (const Transition& t : r.state(s).trans) moves = moves || t.to != 0;
        }
        if (!moves) return false;
        Decoded d = decode_at(text, pos);
        if (d.len == 0) return std::unexpected(ExecError::Internal);
        if (!chvalid::is_char_val(d.c)) return std::unexpected(ExecError::Internal);
        ++stamp;
        next.clear();
        for (std::uint32_t s : current) {
            for (const Transition& t : r.state(s).trans) {
                if (t.to == 0 || seen[t.to] == stamp) continue;
                if (check_character(r.atom(t.atom), d.c) == 1) {
                    seen[t.to] = stamp;
                    next.push_back(t.to);
                }
            }
        }
        current.swap(next);
        pos += d.len;
    }
    for (std::uint32_t s : current) {
        if (r.state(s).kind == STATE_FINAL) return true;
    }
    return false;
}

}  // namespace

}  // namespace detail

using namespace detail;

std::expected<bool, ExecError> Regexp::exec(std::string_view text) const {
    ExecBudget unbounded{std::numeric_limits<std::int64_t>::max()};
    return exec(text, unbounded);
}

std::expected<bool, ExecError> Regexp::exec(std::string_view text, ExecBudget& budget) const {
    const RegexpData& r = *d_;
    if (!r.live(1)) return std::unexpected(ExecError::NoStates);
    if (r.state_sets) return exec_state_sets(r, text);
    // A few steps per character come free; the rest is drawn from the budget.
    std::uint64_t free_steps = 8 * (static_cast<std::uint64_t>(text.size()) + 1);
    auto step = [&]() {
        if (free_steps > 0) {
            --free_steps;
            return true;
        }
        return budget.steps-- > 0;
    };
    std::vector<std::int32_t> counters(r.counters.size(), 0);
    Rollbacks rb(r.counters.size());
    struct Finish {
        Rollbacks& rb;
        ~Finish() { last_rollback_bytes = rb.held_bytes(); }
    } finish{rb};

    std::uint32_t state = 1;
    std::size_t pos = 0;
    std::int32_t tidx = 0;
    const std::size_t n = text.size();
    // Moves made since the last character was consumed. Such moves only reset
    // counters, so a longer run than states x (counters + 1) repeats a
    // configuration: the cycle between is dropped like a dead end.
    std::uint32_t eps_run = 0;
    const std::uint64_t eps_limit =
        static_cast<std::uint64_t>(r.states.size()) * (r.counters.size() + 1);

    auto rollback = [&]() {
        std::uint64_t p = 0;
        if (!rb.pop(state, tidx, p, counters, eps_run)) return false;
        pos = static_cast<std::size_t>(p);
        return true;
    };

    while (true) {
        if (!step()) return std::unexpected(ExecError::Limit);
        const State& st = r.state(state);
        const auto& trans = st.trans;
        bool taken = false;
        if (pos == n) {
            if (st.kind == STATE_FINAL) return true;
            if (counters.empty()) {
                bool go_on = false;
                if (static_cast<std::size_t>(tidx) < trans.size()) {
                    const Transition& t = trans[tidx];
                    if (t.to == 0) {
                        go_on = true;
                    } else if (t.atom != 0) {
                        const Atom& a = r.atom(t.atom);
                        go_on = a.min == 0 && a.max > 0;
                    }
                }
                if (!go_on) {
                    if (!rollback()) return false;
                    continue;
                }
            }
        }
        for (; static_cast<std::size_t>(tidx) < trans.size(); ++tidx) {
            const Transition& t = trans[tidx];
            if (t.to == 0) continue;
            bool remaining = static_cast<std::size_t>(tidx) + 1 < trans.size();
            if (t.count >= 0) {
                if (static_cast<std::size_t>(t.count) >= counters.size()) continue;
                const Counter& b = r.counters[t.count];
                std::int32_t v = counters[t.count];
                if (v < b.min || v > b.max) continue;
                if (eps_run >= eps_limit) continue;
                // A way back to the other transitions: the exit of an exactly
                // counted group may share its state with the loops of groups
                // inside it.
                if (remaining || t.nd == 1) {
                    if (!rb.save(state, tidx + 1, pos, counters, eps_run)) {
                        return std::unexpected(ExecError::Limit);
                    }
                }
                if (t.counter >= 0) counters[t.counter]++;
                counters[t.count] = 0;
                ++eps_run;
                state = t.to;
                tidx = 0;
                taken = true;
                break;
            }
            if (t.atom == 0) return std::unexpected(ExecError::Internal);
            const Atom& a = r.atom(t.atom);
            bool consume = false;
            if (pos < n) {
                Decoded d = decode_at(text, pos);
                if (d.len == 0) return std::unexpected(ExecError::Internal);
                int m = check_character(a, d.c);
                if (m < 0) return std::unexpected(ExecError::Internal);
                if (m == 1 && a.min >= 0 && a.max > 0) {
                    if (t.counter >= 0 && counters[t.counter] >= r.counters[t.counter].max)
                        continue;
                    if (remaining && !rb.save(state, tidx + 1, pos, counters, eps_run)) {
                        return std::unexpected(ExecError::Limit);
                    }
                    if (t.counter >= 0) counters[t.counter]++;
                    // Greedy: as many as allowed, a way back for each count from min on.
                    std::int32_t count = 1;
                    std::size_t cur = pos;
                    std::size_t cur_len = d.len;
                    bool failed = false;
                    while (count < a.max) {
                        if (!step()) return std::unexpected(ExecError::Limit);
                        std::size_t nxt = cur + cur_len;
                        if (nxt >= n) break;
                        if (count >= a.min && !rb.save(t.to, 0, nxt, counters, 0)) {
                            return std::unexpected(ExecError::Limit);
                        }
                        Decoded d2 = decode_at(text, nxt);
                        if (d2.len == 0) return std::unexpected(ExecError::Internal);
                        int m2 = check_character(a, d2.c);
                        if (m2 < 0) return std::unexpected(ExecError::Internal);
                        if (m2 != 1) {
                            failed = true;
                            break;
                        }
                        cur = nxt;
                        cur_len = d2.len;
                        ++count;
                    }
                    if (count < a.min || failed) break;  // roll back
                    // Take the transition past the last matched character; the
                    // way back to the next transition was saved above.
                    pos = cur + cur_len;
                    eps_run = 0;
                    state = t.to;
                    tidx = 0;
                    taken = true;
                    break;
                } else if (m == 1) {
                    consume = true;
                } else if (!(a.min == 0 && a.max > 0)) {
                    continue;
                }
                // Take the transition.
                if (t.counter >= 0 && counters[t.counter] >= r.counters[t.counter].max) continue;
                if (t.nd == 1 && !rb.save(state, tidx + 1, pos, counters, eps_run)) {
                    return std::unexpected(ExecError::Limit);
                }
                if (t.counter >= 0) counters[t.counter]++;
                if (consume) {
                    pos += d.len;
                    eps_run = 0;
                } else {
                    ++eps_run;
                }
            } else {
                if (!(a.min == 0 && a.max > 0)) continue;
                if (t.counter >= 0 && counters[t.counter] >= r.counters[t.counter].max) continue;
                if (t.nd == 1 && !rb.save(state, tidx + 1, pos, counters, eps_run)) {
                    return std::unexpected(ExecError::Limit);
                }
                if (t.counter >= 0) counters[t.counter]++;
                ++eps_run;
            }
            state = t.to;
            tidx = 0;
            taken = true;
            break;
        }
        if (!taken && !rollback()) return false;
    }
}

// ---------------------------------------------------------------------------
// Push mode

namespace detail {

struct Token {
    SharedText text;
    Payload payload;
    bool compound = false;
};

struct ExecState {
    std::optional<std::uint32_t> compact_err_state;
    std::unique_ptr<Rollbacks> rollbacks;
    std::vector<std::int32_t> counters;
    std::vector<Token> inputs;
    std::vector<std::int32_t> err_counters;
    RegexpRef regexp;
    ExecCallback callback;
    Payload user_data;
    std::uint64_t input_index = 0;
    std::optional<std::string> err_text;
    std::uint32_t state = 1;
    std::int32_t tidx = 0;
    std::uint32_t err_state = 0;
    ExecStatus status = ExecStatus::Running;
    // Moves without an input since the last input was taken (see Regexp::exec).
    std::uint32_t eps_run = 0;

    std::expected<bool, ExecStatus> push_compact(std::optional<std::string_view> input,
                                                 const Payload& payload);
    // push_compact of "name|ns" on a compact form whose strings hold no '*',
    // without making that text unless it is refused; none when a '*' in the
    // input leaves the answer to the wildcard comparison.
    std::optional<std::expected<bool, ExecStatus>> push_compact_pair(std::string_view name,
                                                                     std::string_view ns,
                                                                     const Payload& payload);
    // push_compact_pair compared by the keys of the table's domain (both keys given).
    std::expected<bool, ExecStatus> push_compact_keyed(std::string_view name,
                                                       std::optional<std::string_view> ns,
                                                       const void* name_key, const void* ns_key,
                                                       const Payload& payload);
    // Takes the transition of state `s` on column `k` (there is one), handing the callback
    // `shown`: whether the state reached is final, or none when it leads nowhere.
    std::optional<bool> take_column(std::uint32_t s, std::uint32_t k, std::string_view shown,
                                    const Payload& payload);
    // Takes the first transition of the current state whose string `matches`
    // (the callback is handed `shown` of that string): whether the state
    // reached is final, or none when no string matches (`matched` false) or
    // the one that does leads nowhere.
    template <class Matches, class Shown>
    std::optional<bool> take_compact(Matches matches, Shown shown, const Payload& payload,
                                     bool& matched);
    // Refuses the input of that text in the current state.
    std::expected<bool, ExecStatus> refuse_compact(std::string text);
    std::expected<bool, ExecStatus> push_internal(std::optional<std::string_view> input,
                                                  Payload payload, bool compound);
    std::optional<ExecValues> get_values(bool err) const;
};

std::expected<bool, ExecStatus> ExecState::push_compact(std::optional<std::string_view> input,
                                                        const Payload& payload) {
    const Compact& c = *regexp->data().compact;
    std::uint32_t s = static_cast<std::uint32_t>(input_index);
    if (!input) return c.at(s, 0) == static_cast<std::int32_t>(STATE_FINAL);
    const bool plain = !c.starred && input->find('*') == std::string_view::npos;
    bool matched = false;
    auto taken = take_compact(
        [&](const std::string& text) {
            return plain ? text == *input : reg_str_equal_wildcard(text, *input);
        },
        [&](const std::string&) { return *input; }, payload, matched);
    if (taken) return *taken;
    return refuse_compact(std::string(*input));
}

std::optional<std::expected<bool, ExecStatus>> ExecState::push_compact_pair(
    std::string_view name, std::string_view ns, const Payload& payload) {
    // Compared as the text "name|ns" without making it. Strings without a '*'
    // equal to it are the only ones it matches when it holds no '*' itself;
    // when it does, it matches no such string as equal text.
    bool matched = false;
    auto taken = take_compact(
        [&](const std::string& text) {
            return text.size() == name.size() + 1 + ns.size() && text.starts_with(name) &&
                   text[name.size()] == '|' && text.ends_with(ns);
        },
        [](const std::string& text) { return std::string_view(text); }, payload, matched);
    if (taken) return *taken;
    if (!matched &&
        (name.find('*') != std::string_view::npos || ns.find('*') != std::string_view::npos))
        return std::nullopt;
    return refuse_compact(std::string(name) + "|" + std::string(ns));
}

std::expected<bool, ExecStatus> ExecState::push_compact_keyed(std::string_view name,
                                                              std::optional<std::string_view> ns,
                                                              const void* name_key,
                                                              const void* ns_key,
                                                              const Payload& payload) {
    // Keys are equal exactly when the texts are: the one column with the input's keys is the
    // only string the input matches.
    const Compact& c = *regexp->data().compact;
    const std::uint32_t s = static_cast<std::uint32_t>(input_index);
    if (auto k = c.column_of(name_key, ns_key); k && c.at(s, *k + 1) != 0)
        if (auto taken = take_column(s, *k, *c.strings[*k], payload)) return *taken;
    if (!ns) return refuse_compact(std::string(name));
    return refuse_compact(std::string(name) + "|" + std::string(*ns));
}

std::optional<bool> ExecState::take_column(std::uint32_t s, std::uint32_t k, std::string_view shown,
                                           const Payload& payload) {
    const Compact& c = *regexp->data().compact;
    std::uint32_t to = static_cast<std::uint32_t>(c.at(s, k + 1) - 1);
    if (callback && !c.payloads.empty())
        callback(user_data, shown, c.payloads[s * c.strings.size() + k], payload);
    if (c.at(to, 0) == static_cast<std::int32_t>(STATE_SINK)) return std::nullopt;
    input_index = to;
    return c.at(to, 0) == static_cast<std::int32_t>(STATE_FINAL);
}

template <class Matches, class Shown>
std::optional<bool> ExecState::take_compact(Matches matches, Shown shown, const Payload& payload,
                                            bool& matched) {
    const Compact& c = *regexp->data().compact;
    std::uint32_t s = static_cast<std::uint32_t>(input_index);
    for (std::uint32_t i = c.row_begin[s], end = c.row_begin[s + 1]; i < end; ++i) {
        const std::uint32_t k = c.row_strings[i];
        if (!matches(*c.strings[k])) continue;
        matched = true;
        return take_column(s, k, shown(*c.strings[k]), payload);
    }
    return std::nullopt;
}

std::expected<bool, ExecStatus> ExecState::refuse_compact(std::string text) {
    compact_err_state = static_cast<std::uint32_t>(input_index);
    err_text = std::move(text);
    status = ExecStatus::Rejected;
    return std::unexpected(status);
}

std::expected<bool, ExecStatus> ExecState::push_internal(std::optional<std::string_view> input,
                                                         Payload payload, bool compound) {
    if (status != ExecStatus::Running) return std::unexpected(status);
    const RegexpData& r = regexp->data();
    if (r.compact) return push_compact(input, payload);

    bool end_mode = !input;
    if (end_mode && r.state(state).kind == STATE_FINAL) return true;

    // The input at hand.
    std::optional<std::string_view> value = input;
    Payload in_payload = std::move(payload);
    bool in_compound = compound;
    if (!end_mode && !inputs.empty()) {
        inputs.push_back(Token{std::make_shared<const std::string>(*input), in_payload, compound});
        if (input_index < inputs.size()) {
            const Token& tok = inputs[input_index];
            value = *tok.text;
            in_payload = tok.payload;
            in_compound = tok.compound;
        } else {
            value.reset();
        }
    }
    auto save_input = [&]() {
        if (inputs.empty() && value) {
            inputs.push_back(
                Token{std::make_shared<const std::string>(*value), in_payload, in_compound});
            input_index = 0;
            value = *inputs.back().text;
        }
    };
    auto reload = [&]() {
        if (input_index < inputs.size()) {
            const Token& tok = inputs[input_index];
            value = *tok.text;
            in_payload = tok.payload;
            in_compound = tok.compound;
        } else {
            value.reset();
        }
    };
    auto record_error = [&]() {
        err_text = value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
        err_state = state;
        err_counters = counters;
    };

    bool progress = false;
    while (status == ExecStatus::Running &&
           (value || (end_mode && r.state(state).kind != STATE_FINAL))) {
        const State& st = r.state(state);
        bool taken = false;
        if (value || !counters.empty()) {
            for (; static_cast<std::size_t>(tidx) < st.trans.size(); ++tidx) {
                const Transition& t = st.trans[tidx];
                if (t.to == 0) continue;
                bool ok = false;
                bool saved = false;  // the way back was saved by the counted step
                const Atom* a = t.atom != 0 ? &r.atom(t.atom) : nullptr;
                if (t.count == COUNT_ALL_STRICT) {
                    ok = true;
                    for (std::int32_t i = 0; i < tidx; ++i) {
                        const Transition& e = st.trans[i];
                        if (e.counter < 0) continue;
                        const Counter& b = r.counters[e.counter];
                        if (counters[e.counter] < b.min || counters[e.counter] > b.max) ok = false;
                    }
                } else if (t.count == COUNT_ALL_LAX) {
                    ok = end_mode;
                } else if (t.count >= 0) {
                    const Counter& b = r.counters[t.count];
                    ok = counters[t.count] >= b.min && counters[t.count] <= b.max;
                } else if (!a) {
                    status = ExecStatus::Internal;
                    break;
                } else if (value) {
                    bool match = a->value && reg_str_equal_wildcard(*a->value, *value);
                    if (a->negated) match = in_compound && !match;
                    if (match && t.counter >= 0 &&
                        counters[t.counter] >= r.counters[t.counter].max) {
                        match = false;
                    }
                    if (match && a->min > 0 && a->max > 0) {
                        saved = true;
                        if (static_cast<std::size_t>(tidx) + 1 < st.trans.size()) {
                            save_input();
                            if (!rollbacks->save(state, tidx + 1, input_index, counters, eps_run)) {
                                status = ExecStatus::Limit;
                                break;
                            }
                        }
                        if (a->max > 1) {
                            std::int32_t count = 1;
                            while (count < a->max && input_index + 1 < inputs.size() &&
                                   *inputs[input_index + 1].text == *a->value) {
                                if (count >= a->min &&
                                    !rollbacks->save(t.to, 0, input_index + 1, counters, 0)) {
                                    status = ExecStatus::Limit;
                                    break;
                                }
                                ++input_index;
                                ++count;
                            }
                            if (status != ExecStatus::Running) break;
                            if (count < a->min) break;  // roll back
                            reload();
                        }
                    }
                    ok = match;
                }
                if (!ok) continue;
                if (!a) {
                    std::uint64_t limit =
                        static_cast<std::uint64_t>(r.states.size()) * (r.counters.size() + 1);
                    if (eps_run >= limit) continue;
                }

                // Take the transition.
                if (callback && a)
                    callback(user_data, a->value ? *a->value : "", a->payload, in_payload);
                if (!saved && static_cast<std::size_t>(tidx) + 1 < st.trans.size()) {
                    save_input();
                    if (!rollbacks->save(state, tidx + 1, input_index, counters, eps_run)) {
                        status = ExecStatus::Limit;
                        break;
                    }
                }
                if (t.counter >= 0) counters[t.counter]++;
                if (t.count >= 0 && t.count < COUNT_ALL_STRICT) counters[t.count] = 0;
                if (r.state(t.to).kind == STATE_SINK) record_error();
                state = t.to;
                tidx = 0;
                eps_run = a ? 0 : eps_run + 1;
                if (a) {
                    progress = true;
                    if (!inputs.empty()) {
                        ++input_index;
                        reload();
                    } else {
                        value.reset();
                    }
                }
                taken = true;
                break;
            }
        }
        if (status != ExecStatus::Running) break;
        if (taken) continue;
        // Roll back.
        if ((progress || err_state == 0) && r.state(state).kind != STATE_SINK) record_error();
        progress = false;
        std::uint64_t idx = 0;
        if (!rollbacks->pop(state, tidx, idx, counters, eps_run)) {
            status = ExecStatus::Rejected;
            break;
        }
        input_index = idx;
        reload();
    }
    if (status == ExecStatus::Running) return r.state(state).kind == STATE_FINAL;
    return std::unexpected(status);
}

std::optional<ExecValues> ExecState::get_values(bool err) const {
    const RegexpData& r = regexp->data();
    ExecValues out;
    if (r.compact) {
        const Compact& c = *r.compact;
        std::uint32_t s;
        if (err) {
            if (!compact_err_state) return std::nullopt;
            s = *compact_err_state;
        } else {
            s = static_cast<std::uint32_t>(input_index);
        }
        out.final = c.at(s, 0) == static_cast<std::int32_t>(STATE_FINAL);
        for (std::size_t k = 0; k < c.strings.size(); ++k) {
            std::int32_t target = c.at(s, static_cast<std::uint32_t>(k + 1));
            if (target == 0) continue;
            if (c.at(static_cast<std::uint32_t>(target - 1), 0) ==
                static_cast<std::int32_t>(STATE_SINK)) {
                out.negated.push_back(c.strings[k]);
            } else {
                out.values.push_back(c.strings[k]);
            }
        }
        return out;
    }
    std::uint32_t s = err ? err_state : state;
    if (s == 0 || !r.live(s)) return std::nullopt;
    out.final = r.state(s).kind == STATE_FINAL;
    const std::vector<std::int32_t>& cnt = err ? err_counters : counters;
    for (const Transition& t : r.state(s).trans) {
        if (t.to == 0 || t.atom == 0) continue;
        const Atom& a = r.atom(t.atom);
        if (!a.value) continue;
        if (t.count == COUNT_ALL_STRICT || t.count == COUNT_ALL_LAX) continue;
        SharedText text = a.value;
        if (a.negated) {
            if (!a.value2) continue;
            text = a.value2;
        }
        if (t.counter >= 0) {
            std::int32_t v = static_cast<std::size_t>(t.counter) < cnt.size() ? cnt[t.counter] : 0;
            if (v < r.counters[t.counter].max) out.values.push_back(text);
        } else if (r.live(t.to) && r.state(t.to).kind == STATE_SINK) {
            out.negated.push_back(text);
        } else if (r.live(t.to)) {
            out.values.push_back(text);
        }
    }
    return out;
}

}  // namespace detail

std::unique_ptr<ExecCtxt> ExecCtxt::create(RegexpRef regexp, ExecCallback callback,
                                           Payload user_data) {
    if (!regexp) return nullptr;
    const RegexpData& r = regexp->data();
    if (!r.compact && !r.live(1)) return nullptr;
    std::unique_ptr<ExecCtxt> ctxt(new ExecCtxt());
    auto s = std::make_unique<ExecState>();
    s->rollbacks = std::make_unique<Rollbacks>(r.counters.size());
    s->counters.assign(r.counters.size(), 0);
    s->state = r.compact ? 0 : 1;
    s->input_index = 0;
    s->regexp = std::move(regexp);
    s->callback = std::move(callback);
    s->user_data = std::move(user_data);
    ctxt->s_ = std::move(s);
    return ctxt;
}

bool ExecCtxt::restart(RegexpRef regexp, ExecCallback callback, Payload user_data) {
    if (!restart_keeping_callback(std::move(regexp))) return false;
    s_->callback = std::move(callback);
    s_->user_data = std::move(user_data);
    return true;
}

bool ExecCtxt::restart_keeping_callback(RegexpRef regexp) {
    if (!regexp) return false;
    const RegexpData& r = regexp->data();
    if (!r.compact && !r.live(1)) return false;
    ExecState& s = *s_;
    if (s.rollbacks && s.rollbacks->width() == 5 + r.counters.size())
        s.rollbacks->clear();
    else
        s.rollbacks = std::make_unique<Rollbacks>(r.counters.size());
    s.compact_err_state.reset();
    s.counters.assign(r.counters.size(), 0);
    s.inputs.clear();
    s.err_counters.clear();
    s.input_index = 0;
    s.err_text.reset();
    s.state = r.compact ? 0 : 1;
    s.tidx = 0;
    s.err_state = 0;
    s.status = ExecStatus::Running;
    s.eps_run = 0;
    s.regexp = std::move(regexp);
    return true;
}

ExecCtxt::~ExecCtxt() = default;

std::expected<bool, ExecStatus> ExecCtxt::push_string(std::optional<std::string_view> input,
                                                      Payload input_payload) {
    // The end of a running compact form's input: whether its state is final.
    if (!input && s_->status == ExecStatus::Running)
        if (const auto& c = s_->regexp->data().compact)
            return c->at(static_cast<std::uint32_t>(s_->input_index), 0) ==
                   static_cast<std::int32_t>(STATE_FINAL);
    return s_->push_internal(input, std::move(input_payload), false);
}

std::expected<bool, ExecStatus> ExecCtxt::push_string2(std::string_view name,
                                                       std::optional<std::string_view> ns,
                                                       Payload input_payload) {
    if (s_->status != ExecStatus::Running) return std::unexpected(s_->status);
    if (!ns) return s_->push_internal(name, std::move(input_payload), false);
    if (const auto& c = s_->regexp->data().compact; c && !c->starred)
        if (auto pushed = s_->push_compact_pair(name, *ns, input_payload)) return *pushed;
    std::string compound;
    compound.reserve(name.size() + 1 + ns->size());
    compound.append(name).push_back('|');
    compound.append(*ns);
    return s_->push_internal(compound, std::move(input_payload), true);
}

std::expected<bool, ExecStatus> ExecCtxt::push_keyed(std::string_view name,
                                                     std::optional<std::string_view> ns,
                                                     const void* domain, const void* name_key,
                                                     const void* ns_key, Payload input_payload) {
    if (s_->status == ExecStatus::Running && name_key && (!ns || ns_key))
        if (const auto& c = s_->regexp->data().compact;
            c && !c->key_slots.empty() && c->key_domain == domain)
            return s_->push_compact_keyed(name, ns, name_key, ns ? ns_key : nullptr, input_payload);
    return push_string2(name, ns, std::move(input_payload));
}

std::optional<ExecValues> ExecCtxt::next_values() const { return s_->get_values(false); }

std::optional<ErrInfo> ExecCtxt::err_info() const {
    auto v = s_->get_values(true);
    if (!v) return std::nullopt;
    ErrInfo info;
    info.values = std::move(*v);
    if (s_->status != ExecStatus::Running) info.input = s_->err_text;
    return info;
}

ExecStatus ExecCtxt::status() const { return s_->status; }

}  // namespace tovik_xml::regexp
