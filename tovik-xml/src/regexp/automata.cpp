// Building automata: states, atoms, counters and the transition generators.

#include <limits>

#include <fmt/format.h>
#include <tovik_common/fatal.hpp>

#include "model.hpp"

namespace tovik_xml::regexp {

namespace detail {

using tovik_common::fatal;

SharedText atom_value(std::string_view token, std::optional<std::string_view> token2) {
    if (token2 && !token2->empty()) {
        std::string text;
        text.reserve(token.size() + 1 + token2->size());
        text.append(token).push_back('|');
        text.append(*token2);
        return std::make_shared<const std::string>(std::move(text));
    }
    return std::make_shared<const std::string>(token);
}

std::uint32_t Graph::add_state() {
    if (states.size() >= std::numeric_limits<std::uint32_t>::max()) fatal("arena index overflow");
    states.emplace_back(State{});
    return static_cast<std::uint32_t>(states.size());
}

std::uint32_t Graph::push_atom(Atom atom) {
    if (atoms.size() >= std::numeric_limits<std::uint32_t>::max()) fatal("arena index overflow");
    atoms.push_back(std::move(atom));
    return static_cast<std::uint32_t>(atoms.size());
}

void Graph::state_add_trans(std::uint32_t from, std::uint32_t atom, std::uint32_t to,
                            std::int32_t counter, std::int32_t count) {
    State& s = state(from);
    State& target = state(to);  // the target must be live too
    for (const Transition& t : s.trans) {
        if (t.atom == atom && t.to == to && t.counter == counter && t.count == count) return;
    }
    s.trans.push_back(Transition{atom, to, counter, count, 0});
    if (track_incoming) target.incoming.push_back(from);
}

void Graph::state_add_first_trans(std::uint32_t from, std::uint32_t atom, std::uint32_t to,
                                  std::int32_t counter, std::int32_t count) {
    State& s = state(from);
    State& target = state(to);  // the target must be live too
    s.trans.push_back(Transition{atom, to, counter, count, 0});
    if (track_incoming) target.incoming.push_back(from);
}

std::uint32_t Graph::generate_epsilon_transition(std::uint32_t from, std::uint32_t to) {
    if (to == 0) {
        to = add_state();
        current = to;
    }
    state_add_trans(from, 0, to, -1, -1);
    return to;
}

std::uint32_t Graph::generate_counted_transition(std::uint32_t from, std::uint32_t to,
                                                 std::int32_t counter) {
    if (to == 0) {
        to = add_state();
        current = to;
    }
    state_add_trans(from, 0, to, -1, counter);
    return to;
}

std::uint32_t Graph::generate_counted_epsilon_transition(std::uint32_t from, std::uint32_t to,
                                                         std::int32_t counter) {
    if (to == 0) {
        to = add_state();
        current = to;
    }
    state_add_trans(from, 0, to, counter, -1);
    return to;
}

bool Graph::epsilon_reaches(std::uint32_t from, std::uint32_t to) const {
    std::vector<std::uint32_t> stack{from};
    std::vector<bool> seen(states.size() + 1, false);
    seen[from] = true;
    while (!stack.empty()) {
        std::uint32_t s = stack.back();
        stack.pop_back();
        if (s == to) return true;
        for (const Transition& t : state(s).trans) {
            if (t.atom != 0 || t.to == 0 || t.count >= 0 || seen[t.to]) continue;
            seen[t.to] = true;
            stack.push_back(t.to);
        }
    }
    return false;
}

std::uint32_t Graph::generate_transitions(std::uint32_t from, std::uint32_t to, Atom atom) {
    if (atom.kind == ATOM_SUBREG) {
        if (atom.start == 0) fatal("sub expression without a start state");
        if (atom.stop == 0) fatal("sub expression without an end state");
        std::uint32_t end = atom.stop;
        if (to != 0 && to != atom.stop && atom.quant != QUANT_RANGE) {
            generate_epsilon_transition(atom.stop, to);
            end = to;
        }
        switch (atom.quant) {
            case QUANT_OPT:
                atom.quant = QUANT_ONCE;
                if (to == 0) {
                    std::uint32_t n = add_state();
                    generate_epsilon_transition(atom.start, n);
                    generate_epsilon_transition(atom.stop, n);
                    end = n;
                } else {
                    generate_epsilon_transition(atom.start, to);
                }
                break;
            case QUANT_MULT:
            case QUANT_PLUS: {
                // A repeated group ends on a state of its own (the target, or a
                // new one after the stop state), so that the loop back on the
                // stop state is never entered from a later branch or a way
                // around the group.
                if (end == atom.stop) {
                    end = add_state();
                    generate_epsilon_transition(atom.stop, end);
                }
                if (atom.quant == QUANT_MULT) generate_epsilon_transition(atom.start, end);
                generate_epsilon_transition(atom.stop, atom.start);
                atom.quant = QUANT_ONCE;
                break;
            }
            case QUANT_RANGE: {
                std::uint32_t final_state = to != 0 ? to : add_state();
                // A group that can match the empty text can fill any missing
                // passes with empty ones: its minimum is 0. (The loop back
                // below cannot count a pass that consumes nothing.)
                if (atom.min > 0 && atom.start0 != 0 && epsilon_reaches(atom.start, atom.stop)) {
                    atom.min = 0;
                }
                if (atom.min > 0 || atom.start0 != 0) {
                    std::int32_t counter = static_cast<std::int32_t>(counters.size());
                    counters.push_back(Counter{atom.min - 1, atom.max - 1});
                    generate_counted_transition(atom.stop, final_state, counter);
                    generate_counted_epsilon_transition(atom.stop, atom.start, counter);
                    if (atom.min == 0) {
                        if (atom.start0 == 0) fatal("nullable atom without a start");
                        generate_epsilon_transition(atom.start0, final_state);
                    }
                } else {
                    // A nullable group without its own entry state: the group
                    // is entered through an intermediate state.
                    Atom copy = atom;
                    copy.quant = QUANT_ONCE;
                    copy.min = 0;
                    copy.max = 0;
                    std::uint32_t inter = add_state();
                    generate_transitions(atom.start, inter, std::move(copy));
                    std::int32_t counter = static_cast<std::int32_t>(counters.size());
                    counters.push_back(Counter{atom.min - 1, atom.max - 1});
                    generate_counted_epsilon_transition(inter, atom.start, counter);
                    generate_counted_transition(inter, final_state, counter);
                    generate_epsilon_transition(atom.start, final_state);
                }
                atom.min = 0;
                atom.max = 0;
                atom.quant = QUANT_ONCE;
                end = final_state;
                break;
            }
            default:
                break;
        }
        atom.start = atom.start0 = atom.stop = 0;
        push_atom(std::move(atom));
        current = end;
        return end;
    }
    if (atom.quant == QUANT_RANGE && atom.min == 0 && atom.max == 0) {
        if (to == 0) to = add_state();
        state_add_trans(from, 0, to, -1, -1);
        current = to;
        return to;
    }
    std::uint32_t end = to != 0 ? to : add_state();
    std::uint32_t target = end;
    if (atom.quant == QUANT_MULT || atom.quant == QUANT_PLUS) {
        std::uint32_t loop = add_state();
        state_add_trans(loop, 0, end, -1, -1);
        target = loop;
    }
    bool nullable = false;
    if (atom.quant == QUANT_RANGE && atom.min == 0 && atom.max >= 1) {
        nullable = true;
        atom.min = 1;
        if (atom.max == 1) atom.quant = QUANT_OPT;
    }
    std::uint32_t quant = atom.quant;
    if (quant == QUANT_OPT || quant == QUANT_MULT || quant == QUANT_PLUS) {
        atom.quant = QUANT_ONCE;
    }
    std::uint32_t id = push_atom(std::move(atom));
    state_add_trans(from, id, target, -1, -1);
    current = end;
    switch (quant) {
        case QUANT_OPT:
            state_add_trans(from, 0, target, -1, -1);
            break;
        case QUANT_MULT:
            state_add_trans(from, 0, target, -1, -1);
            state_add_trans(target, id, target, -1, -1);
            break;
        case QUANT_PLUS:
            state_add_trans(target, id, target, -1, -1);
            break;
        case QUANT_RANGE:
            if (nullable) state_add_trans(from, 0, target, -1, -1);
            break;
        default:
            break;
    }
    return end;
}

}  // namespace detail

using detail::Atom;
using detail::Graph;

Automata::Automata() : g_(std::make_unique<Graph>()) {
    g_->add_state();
    g_->state(1).kind = detail::STATE_START;
}
Automata::~Automata() = default;
Automata::Automata(Automata&&) noexcept = default;
Automata& Automata::operator=(Automata&&) noexcept = default;

std::uint32_t Automata::init_state() const {
    if (!g_ || !g_->live(g_->start)) tovik_common::fatal("an automaton always has a start state");
    return g_->start;
}

std::uint32_t Automata::new_state() { return g_->add_state(); }

void Automata::set_final_state(std::uint32_t state) { g_->state(state).kind = detail::STATE_FINAL; }

namespace {
Atom string_atom(std::string_view token, std::optional<std::string_view> token2, Payload payload) {
    Atom a;
    a.kind = detail::ATOM_STRING;
    a.value = detail::atom_value(token, token2);
    a.payload = std::move(payload);
    return a;
}
}  // namespace

std::uint32_t Automata::new_transition(std::uint32_t from, std::uint32_t to, std::string_view token,
                                       Payload payload) {
    return g_->generate_transitions(from, to, string_atom(token, std::nullopt, std::move(payload)));
}

std::uint32_t Automata::new_transition2(std::uint32_t from, std::uint32_t to,
                                        std::string_view token,
                                        std::optional<std::string_view> token2, Payload payload) {
    return g_->generate_transitions(from, to, string_atom(token, token2, std::move(payload)));
}

std::uint32_t Automata::new_neg_trans(std::uint32_t from, std::uint32_t to, std::string_view token,
                                      std::optional<std::string_view> token2, Payload payload) {
    Atom a = string_atom(token, token2, std::move(payload));
    a.value2 = std::make_shared<const std::string>(fmt::format("not {}", *a.value));
    a.negated = true;
    g_->negations++;
    return g_->generate_transitions(from, to, std::move(a));
}

std::uint32_t Automata::new_once_trans2(std::uint32_t from, std::uint32_t to,
                                        std::string_view token,
                                        std::optional<std::string_view> token2, std::int32_t min,
                                        std::int32_t max, Payload payload) {
    if (min < 1 || max < min) return 0;
    Atom a = string_atom(token, token2, std::move(payload));
    a.quant = detail::QUANT_ONCEONLY;
    a.min = min;
    a.max = max;
    if (to == 0) to = g_->add_state();
    std::int32_t counter = new_counter(1, 1);
    std::uint32_t id = g_->push_atom(std::move(a));
    g_->state_add_trans(from, id, to, counter, -1);
    g_->current = to;
    return to;
}

std::uint32_t Automata::new_count_trans2(std::uint32_t from, std::uint32_t to,
                                         std::string_view token,
                                         std::optional<std::string_view> token2, std::int32_t min,
                                         std::int32_t max, Payload payload) {
    if (max < 1 || min < 0 || max < min) return 0;
    Atom a = string_atom(token, token2, std::move(payload));
    a.min = min == 0 ? 1 : min;
    a.max = max;
    if (to == 0) to = g_->add_state();
    std::int32_t counter = new_counter(min, max);
    std::uint32_t id = g_->push_atom(std::move(a));
    g_->state_add_trans(from, id, to, counter, -1);
    if (min == 0) g_->state_add_trans(from, 0, to, -1, -1);
    g_->current = to;
    return to;
}

std::int32_t Automata::new_counter(std::int32_t min, std::int32_t max) {
    g_->counters.push_back(detail::Counter{min, max});
    return static_cast<std::int32_t>(g_->counters.size() - 1);
}

std::uint32_t Automata::new_counted_trans(std::uint32_t from, std::uint32_t to,
                                          std::int32_t counter) {
    if (counter < 0) return 0;
    return g_->generate_counted_epsilon_transition(from, to, counter);
}

std::uint32_t Automata::new_counter_trans(std::uint32_t from, std::uint32_t to,
                                          std::int32_t counter) {
    if (counter < 0) return 0;
    return g_->generate_counted_transition(from, to, counter);
}

std::uint32_t Automata::new_epsilon(std::uint32_t from, std::uint32_t to) {
    return g_->generate_epsilon_transition(from, to);
}

std::uint32_t Automata::new_all_trans(std::uint32_t from, std::uint32_t to, bool lax) {
    if (to == 0) {
        to = g_->add_state();
        g_->current = to;
    }
    g_->state_add_trans(from, 0, to, -1, lax ? detail::COUNT_ALL_LAX : detail::COUNT_ALL_STRICT);
    return to;
}

}  // namespace tovik_xml::regexp
