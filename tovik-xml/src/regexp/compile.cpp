// Compiling automata: epsilon removal, reachability, determinism and the
// compact table of name automata. Every walk that follows the graph uses an
// explicit stack, so deep models cannot exhaust the call stack.

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <tovik_common/fatal.hpp>

#include "model.hpp"

namespace tovik_xml::regexp {

namespace detail {

namespace {

using tovik_common::fatal;

// ---------------------------------------------------------------------------
// Epsilon reduction

struct ReduceFrame {
    std::uint32_t state;
    std::int32_t counter;
    std::size_t next;
};

// Copies to `from` everything reachable from `to` through epsilon transitions
// without a count.
void fa_reduce_epsilon_transitions(Graph& g, std::uint32_t from, std::uint32_t to,
                                   std::int32_t counter) {
    if (!g.live(from)) return;
    // The states `from` has a transition to. A copy to any other state cannot
    // be one it has already, so it goes in without a search through its
    // transitions, which grow with every state an epsilon path reaches.
    if (g.target_marks.size() < g.states.size() + 1) g.target_marks.resize(g.states.size() + 1, 0);
    if (++g.target_round == 0) {
        std::fill(g.target_marks.begin(), g.target_marks.end(), 0);
        g.target_round = 1;
    }
    const std::uint32_t round = g.target_round;
    for (const Transition& t : g.state(from).trans)
        if (t.to != 0) g.target_marks[t.to] = round;
    auto add = [&](std::uint32_t atom, std::uint32_t to, std::int32_t counter, std::int32_t count) {
        if (g.target_marks[to] != round) {
            g.target_marks[to] = round;
            g.state_add_first_trans(from, atom, to, counter, count);
        } else {
            g.state_add_trans(from, atom, to, counter, count);
        }
    };
    std::vector<ReduceFrame> stack;
    auto enter = [&](std::uint32_t s, std::int32_t c) {
        if (!g.live(s)) return;
        State& st = g.state(s);
        if (st.mark != MARK_NORMAL) return;
        st.mark = MARK_VISITED;
        if (st.kind == STATE_FINAL) g.state(from).kind = STATE_FINAL;
        stack.push_back(ReduceFrame{s, c, 0});
    };
    enter(to, counter);
    while (!stack.empty()) {
        ReduceFrame& f = stack.back();
        State& st = g.state(f.state);
        if (f.next >= st.trans.size()) {
            stack.pop_back();
            continue;
        }
        Transition t = st.trans[f.next++];
        if (t.to == 0) continue;
        std::int32_t eff = t.counter >= 0 ? t.counter : f.counter;
        if (t.atom != 0) {
            add(t.atom, t.to, eff, -1);
        } else if (t.to != from) {
            if (t.count >= 0) {
                add(0, t.to, -1, t.count);
            } else {
                enter(t.to, eff);  // may invalidate `f`; it is not used again
            }
        }
    }
}

void fa_finish_reduce_epsilon_transitions(Graph& g, std::uint32_t state) {
    std::vector<std::uint32_t> stack{state};
    while (!stack.empty()) {
        std::uint32_t s = stack.back();
        stack.pop_back();
        if (!g.live(s)) continue;
        State& st = g.state(s);
        if (st.mark != MARK_VISITED) continue;
        st.mark = MARK_NORMAL;
        for (const Transition& t : st.trans) {
            if (t.atom == 0 && t.to != 0) stack.push_back(t.to);
        }
    }
}

// Whether a state is one whose single epsilon transition the removal below
// may take out. Its transitions only grow on the way, so no other state
// becomes one.
bool simple_epsilon(const State& s, std::uint32_t id) {
    if (s.trans.size() != 1) return false;
    if (s.kind == STATE_START || s.kind == STATE_FINAL || s.kind == STATE_UNREACH) return false;
    const Transition& only = s.trans[0];
    return only.atom == 0 && only.to != id && only.to != 0 && only.counter < 0 && only.count < 0;
}

void eliminate_simple_epsilon_transitions(Graph& g) {
    std::uint32_t n = static_cast<std::uint32_t>(g.states.size());
    // Where the transitions into the states that may go come from; from here
    // on every transition added is noted in its target.
    for (std::uint32_t id = 1; id <= n; ++id)
        if (g.live(id)) g.state(id).incoming.clear();
    for (std::uint32_t id = 1; id <= n; ++id) {
        if (!g.live(id)) continue;
        for (const Transition& t : g.state(id).trans)
            if (g.live(t.to) && simple_epsilon(g.state(t.to), t.to))
                g.state(t.to).incoming.push_back(id);
    }
    g.track_incoming = true;
    for (std::uint32_t id = 1; id <= n; ++id) {
        if (!g.live(id)) continue;
        State& s = g.state(id);
        if (s.trans.size() != 1) continue;
        if (s.kind == STATE_START || s.kind == STATE_FINAL || s.kind == STATE_UNREACH) continue;
        Transition only = s.trans[0];
        if (only.atom != 0 || only.to == id || only.to == 0 || only.counter >= 0 ||
            only.count >= 0) {
            continue;
        }
        std::uint32_t target = only.to;
        std::vector<std::uint32_t> incoming = s.incoming;
        for (std::uint32_t src : incoming) {
            if (!g.live(src)) continue;
            for (std::size_t i = 0; i < g.state(src).trans.size(); ++i) {
                Transition t = g.state(src).trans[i];
                if (t.to != id) continue;
                g.state(src).trans[i].to = 0;
                g.state_add_trans(src, t.atom, target, t.counter, t.count);
            }
        }
        State& again = g.state(id);
        again.trans.clear();
        again.kind = STATE_UNREACH;
    }
}

void eliminate_epsilon_transitions(Graph& g) {
    if (g.states.empty()) return;
    eliminate_simple_epsilon_transitions(g);
    g.track_incoming = false;
    for (auto& slot : g.states) {
        if (slot) {
            if (slot->kind == STATE_UNREACH)
                slot.reset();
            else
                slot->incoming = {};
        }
    }

    bool replaced = false;
    for (std::uint32_t id = static_cast<std::uint32_t>(g.states.size()); id >= 1; --id) {
        if (!g.live(id)) continue;
        if (g.state(id).trans.empty() && g.state(id).kind != STATE_FINAL) {
            g.state(id).kind = STATE_SINK;
        }
        for (std::size_t i = 0; i < g.state(id).trans.size(); ++i) {
            Transition t = g.state(id).trans[i];
            if (t.atom != 0 || t.to == 0) continue;
            if (t.to == id) {
                g.state(id).trans[i].to = 0;
                continue;
            }
            if (t.count >= 0) continue;
            replaced = true;
            g.state(id).trans[i].to = 0;
            g.state(id).mark = MARK_START;
            fa_reduce_epsilon_transitions(g, id, t.to, t.counter);
            fa_finish_reduce_epsilon_transitions(g, t.to);
            g.state(id).mark = MARK_NORMAL;
        }
    }
    if (replaced) {
        for (auto& slot : g.states) {
            if (!slot) continue;
            for (Transition& t : slot->trans) {
                if (t.atom == 0 && t.count < 0) t.to = 0;
            }
        }
    }

    // Reachability from the start state over transitions that carry an atom or a count.
    for (auto& slot : g.states) {
        if (slot) slot->reached = MARK_NORMAL;
    }
    std::vector<std::uint32_t> pending;
    if (g.live(1)) {
        g.state(1).reached = MARK_START;
        pending.push_back(1);
    }
    while (!pending.empty()) {
        std::uint32_t s = pending.back();
        pending.pop_back();
        State& st = g.state(s);
        st.reached = MARK_VISITED;
        for (const Transition& t : st.trans) {
            if (t.to == 0 || (t.atom == 0 && t.count < 0)) continue;
            if (!g.live(t.to)) continue;
            State& target = g.state(t.to);
            if (target.reached != MARK_NORMAL) continue;
            target.reached = MARK_START;
            pending.push_back(t.to);
        }
    }
    for (auto& slot : g.states) {
        if (slot && slot->reached == MARK_NORMAL) slot.reset();
    }
}

// ---------------------------------------------------------------------------
// Atom comparison

bool fa_equal_atoms(const std::vector<Atom>& atoms, std::uint32_t a1, std::uint32_t a2) {
    if (a1 == a2) return true;
    const Atom& a = atoms[a1 - 1];
    const Atom& b = atoms[a2 - 1];
    if (a.kind != b.kind) return false;
    // Atoms that repeat differently ({1,2} against {2}) accept different inputs.
    if (a.min != b.min || a.max != b.max) return false;
    if (a.kind == ATOM_STRING) {
        if (!a.value || !b.value) return !a.value && !b.value;
        return *a.value == *b.value;
    }
    if (a.kind == ATOM_CHARVAL) return a.codepoint == b.codepoint;
    return false;
}

std::uint32_t category_group(std::uint32_t k) {
    if (k >= 100 && k <= 105) return 100;
    if (k >= 106 && k <= 109) return 106;
    if (k >= 110 && k <= 113) return 110;
    if (k >= 114 && k <= 121) return 114;
    if (k >= 122 && k <= 125) return 122;
    if (k >= 126 && k <= 130) return 126;
    if (k >= 131 && k <= 135) return 131;
    return 0;
}

bool is_major(std::uint32_t k) {
    return k == 100 || k == 106 || k == 110 || k == 114 || k == 122 || k == 126 || k == 131;
}

// Kinds k1 < k2, both character classes: whether nothing is in both.
bool classes_disjoint(std::uint32_t k1, std::uint32_t k2) {
    bool cat2 = k2 >= 100 && k2 <= 135;
    switch (k1) {
        case ATOM_ANYSPACE:
            return k2 == ATOM_NOTSPACE || (k2 >= 100 && k2 <= 121) || (k2 >= 126 && k2 <= 130);
        case ATOM_INITNAME:
            return k2 == ATOM_NOTINITNAME;
        case ATOM_NAMECHAR:
            return k2 == ATOM_NOTNAMECHAR;
        case ATOM_DECIMAL:
            return k2 == ATOM_NOTDECIMAL || (k2 >= 100 && k2 <= 109) || (k2 >= 114 && k2 <= 135);
        case ATOM_REALCHAR:
            return (k2 >= 114 && k2 <= 125) || (k2 >= 131 && k2 <= 135);
        default:
            break;
    }
    if (k1 >= 100 && k1 <= 135 && cat2) {
        if (is_major(k1)) return category_group(k1) != category_group(k2);
        return true;  // a minor category against any larger category
    }
    return false;
}

bool is_class_escape_pair(std::uint32_t k1, std::uint32_t k2) {
    return (k1 == ATOM_ANYSPACE && k2 == ATOM_NOTSPACE) ||
           (k1 == ATOM_INITNAME && k2 == ATOM_NOTINITNAME) ||
           (k1 == ATOM_NAMECHAR && k2 == ATOM_NOTNAMECHAR) ||
           (k1 == ATOM_DECIMAL && k2 == ATOM_NOTDECIMAL) ||
           (k1 == ATOM_REALCHAR && k2 == ATOM_NOTREALCHAR);
}

bool fa_compare_ranges(const Range* r1, const Range* r2) {
    auto opaque = [](std::uint32_t k) {
        return k == ATOM_RANGES || k == ATOM_SUBREG || k == ATOM_STRING;
    };
    if (opaque(r1->kind) || opaque(r2->kind)) return false;
    if (r1->complement || r2->complement) return true;
    if (r1->kind > r2->kind) std::swap(r1, r2);
    bool one_negated = (r1->negated != 0) != (r2->negated != 0);
    if (r1->kind == ATOM_ANYCHAR) return !one_negated;
    if (r1->kind == ATOM_EPSILON) return false;
    bool ret;
    if (r1->kind == r2->kind) {
        ret = r1->kind == ATOM_CHARVAL ? !(r2->last < r1->first || r1->last < r2->first) : true;
    } else if (r1->kind == ATOM_CHARVAL) {
        bool same_neg = (r1->negated != 0) == (r2->negated != 0);
        for (std::uint32_t c = r1->first; c <= r1->last; ++c) {
            int res = check_character_range(r2->kind, c, r2->first, r2->last,
                                            r2->block ? &*r2->block : nullptr, r2->block_id);
            if (res < 0) return false;
            if (same_neg ? res == 1 : res == 0) return true;
            if (c == 0xFFFFFFFF) break;
        }
        return false;
    } else if (r1->kind == ATOM_BLOCK || r2->kind == ATOM_BLOCK) {
        return true;
    } else if (r1->kind < 100) {
        if (!is_class_escape_pair(r1->kind, r2->kind)) return true;
        ret = false;
    } else {
        ret = is_major(r1->kind) && category_group(r2->kind) == r1->kind && r2->kind != 135;
    }
    return one_negated ? !ret : ret;
}

bool has_complement(const Atom& a) {
    for (const Range& r : a.ranges) {
        if (r.complement) return true;
    }
    return false;
}

// May the two atoms accept a common input?
bool fa_compare_atoms(const std::vector<Atom>& atoms, std::uint32_t a1, std::uint32_t a2) {
    if (a1 == a2) return true;
    const Atom* a = &atoms[a1 - 1];
    const Atom* b = &atoms[a2 - 1];
    if (a->kind == ATOM_ANYCHAR || b->kind == ATOM_ANYCHAR) return true;
    if (a->kind > b->kind) std::swap(a, b);
    if (a->kind != b->kind && a->kind > ATOM_ANYCHAR && b->kind > ATOM_ANYCHAR && !a->negated &&
        !b->negated && b->kind != ATOM_BLOCK && classes_disjoint(a->kind, b->kind)) {
        return false;
    }
    bool ret;
    switch (a->kind) {
        case ATOM_CHARVAL:
            if (b->kind == ATOM_CHARVAL) {
                ret = a->codepoint == b->codepoint;
                break;
            }
            // The other atom's own test already applies its negation.
            return check_character(*b, a->codepoint) != 0;
        case ATOM_RANGES:
            if (b->kind != ATOM_RANGES) return true;
            if (has_complement(*a) || has_complement(*b)) return true;
            ret = false;
            for (const Range& r1 : a->ranges) {
                for (const Range& r2 : b->ranges) {
                    if (fa_compare_ranges(&r1, &r2)) {
                        ret = true;
                        break;
                    }
                }
                if (ret) break;
            }
            break;
        case ATOM_STRING: {
            if (b->kind != ATOM_STRING) return true;
            if (!a->value || !b->value) return true;
            bool bar_a = a->value->find('|') != std::string::npos;
            bool bar_b = b->value->find('|') != std::string::npos;
            if (bar_a != bar_b) return false;
            ret = reg_str_equal_wildcard(*a->value, *b->value);
            break;
        }
        default:
            return true;
    }
    return a->negated != b->negated ? !ret : ret;
}

// ---------------------------------------------------------------------------
// Determinism

struct DetFrame {
    std::uint32_t state;
    std::size_t next;
};

// Whether anything reachable from `state` by epsilon (other than back to
// `excluded`) competes with `atom` leading elsewhere. Each transition looked
// at takes a step of `work`; with none left the walk stops (the caller then
// gives up).
bool fa_recurse_determinism(std::vector<std::optional<State>>& states,
                            const std::vector<Atom>& atoms, std::uint32_t state,
                            std::uint32_t excluded, std::uint32_t target, std::uint32_t atom,
                            std::uint64_t& work) {
    auto live = [&](std::uint32_t id) {
        return id != 0 && id <= states.size() && states[id - 1].has_value();
    };
    bool ret = true;
    std::vector<DetFrame> stack;
    if (live(state) && states[state - 1]->mark2 != MARK_VISITED) stack.push_back({state, 0});
    while (!stack.empty()) {
        DetFrame& f = stack.back();
        State& st = *states[f.state - 1];
        if (f.next >= st.trans.size()) {
            stack.pop_back();
            continue;
        }
        if (work == 0) break;
        --work;
        Transition& t = st.trans[f.next++];
        if (t.to == 0 || t.to == excluded) continue;
        if (t.atom == 0) {
            st.mark2 = MARK_VISITED;
            if (live(t.to) && states[t.to - 1]->mark2 != MARK_VISITED) {
                stack.push_back({t.to, 0});
            }
        } else if (fa_compare_atoms(atoms, t.atom, atom)) {
            t.nd = 1;
            if (!(t.to == target && fa_equal_atoms(atoms, t.atom, atom))) ret = false;
        }
    }
    return ret;
}

void fa_finish_recurse_determinism(std::vector<std::optional<State>>& states, std::uint32_t state) {
    std::vector<std::uint32_t> stack{state};
    while (!stack.empty()) {
        std::uint32_t s = stack.back();
        stack.pop_back();
        if (s == 0 || s > states.size() || !states[s - 1]) continue;
        State& st = *states[s - 1];
        if (st.mark2 != MARK_VISITED) continue;
        st.mark2 = MARK_NORMAL;
        for (const Transition& t : st.trans) {
            if (t.atom == 0 && t.to != 0) stack.push_back(t.to);
        }
    }
}

// From this many outgoing transitions on, a state's pairs are found through
// indexes rather than by comparing every pair.
constexpr std::size_t INDEXED_STATE_SIZE = 8;

// The name of an atom that accepts exactly one name (no wildcard, no
// negation): such atoms compete only with atoms of the same name among
// themselves.
const std::string* plain_name(const Atom& a) {
    if (a.kind != ATOM_STRING || a.negated || !a.value) return nullptr;
    if (a.value->find('*') != std::string::npos) return nullptr;
    return a.value.get();
}

// Merges equal atoms to the same target into one transition (the earlier ones
// are cancelled), comparing only transitions that share their target.
void merge_equal_transitions(std::vector<Transition>& trans, const std::vector<Atom>& atoms,
                             std::vector<std::pair<std::uint32_t, std::uint32_t>>& by_target) {
    const auto merge = [&](std::size_t i, std::size_t j) {
        const Transition& t1 = trans[i];
        Transition& t2 = trans[j];
        if (t2.atom == 0 || t2.to != t1.to) return;
        if (t2.counter == t1.counter && t2.count == t1.count &&
            fa_equal_atoms(atoms, t2.atom, t1.atom)) {
            t2.to = 0;
        }
    };
    if (trans.size() < INDEXED_STATE_SIZE) {
        for (std::size_t i = 0; i < trans.size(); ++i) {
            if (trans[i].atom == 0 || trans[i].to == 0) continue;
            for (std::size_t j = 0; j < i; ++j) merge(i, j);
        }
        return;
    }
    by_target.clear();
    for (std::uint32_t i = 0; i < trans.size(); ++i) {
        if (trans[i].atom != 0 && trans[i].to != 0) by_target.emplace_back(trans[i].to, i);
    }
    // By target, each target's transitions in their order.
    std::sort(by_target.begin(), by_target.end());
    for (std::size_t first = 0; first < by_target.size();) {
        std::size_t end = first + 1;
        while (end < by_target.size() && by_target[end].first == by_target[first].first) ++end;
        for (std::size_t k = first + 1; k < end; ++k) {
            for (std::size_t m = first; m < k; ++m) merge(by_target[k].second, by_target[m].second);
        }
        first = end;
    }
}

}  // namespace

std::int32_t fa_computes_determinism(std::vector<std::optional<State>>& states,
                                     const std::vector<Atom>& atoms, std::uint64_t work) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> by_target;
    // Equal atoms to the same target are one transition.
    for (auto& slot : states) {
        if (slot && slot->trans.size() >= 2) merge_equal_transitions(slot->trans, atoms, by_target);
    }
    std::vector<const std::string*> plain(atoms.size());
    for (std::size_t a = 0; a < atoms.size(); ++a) plain[a] = plain_name(atoms[a]);
    // Reused from state to state: the plain names of a state's transitions
    // sorted by name, and for each transition the run of the same name before
    // it in that list.
    std::vector<std::pair<std::string_view, std::uint32_t>> names;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> same_before;
    std::vector<std::uint32_t> other_atoms;
    std::vector<std::uint32_t> epsilons;
    bool ret = true;
    for (std::uint32_t id = 1; id <= states.size(); ++id) {
        auto& slot = states[id - 1];
        if (!slot || slot->trans.size() < 2) continue;
        std::optional<std::size_t> last;
        // Transition i against an earlier transition j of the same state.
        const auto against_earlier = [&](std::size_t i, std::size_t j) {
            if (work == 0) return;
            --work;
            const Transition t1 = slot->trans[i];
            const Transition t2 = slot->trans[j];
            if (t2.atom != 0) {
                if (!fa_compare_atoms(atoms, t1.atom, t2.atom)) return;
                slot->trans[i].nd = 1;
                slot->trans[j].nd = 1;
                last = i;
                if (!(t1.to == t2.to && t1.counter != t2.counter &&
                      fa_equal_atoms(atoms, t1.atom, t2.atom))) {
                    ret = false;
                }
            } else {
                bool res = fa_recurse_determinism(states, atoms, t2.to, id, t1.to, t1.atom, work);
                fa_finish_recurse_determinism(states, t2.to);
                if (!res) {
                    slot->trans[i].nd = 1;
                    last = i;
                    ret = false;
                }
            }
        };
        const std::vector<Transition>& trans = slot->trans;
        const std::size_t n = trans.size();
        if (n < INDEXED_STATE_SIZE) {
            for (std::size_t i = 0; i < n && work != 0; ++i) {
                if (trans[i].atom == 0 || trans[i].to == 0) continue;
                for (std::size_t j = 0; j < i; ++j) {
                    if (trans[j].to != 0) against_earlier(i, j);
                }
            }
        } else {
            // Many outgoing names (a long sequence of optional elements): a
            // plain name can only compete with the same name, so it is
            // compared with the earlier transitions of that name, the earlier
            // atoms that are no plain name and the earlier epsilons.
            names.clear();
            for (std::uint32_t i = 0; i < n; ++i) {
                if (trans[i].atom == 0 || trans[i].to == 0) continue;
                if (const std::string* name = plain[trans[i].atom - 1])
                    names.emplace_back(*name, i);
            }
            std::sort(names.begin(), names.end());
            same_before.assign(n, {0, 0});
            for (std::uint32_t first = 0; first < names.size();) {
                std::uint32_t end = first + 1;
                while (end < names.size() && names[end].first == names[first].first) ++end;
                for (std::uint32_t k = first; k < end; ++k)
                    same_before[names[k].second] = {first, k};
                first = end;
            }
            other_atoms.clear();
            epsilons.clear();
            for (std::uint32_t i = 0; i < n && work != 0; ++i) {
                const Transition& t1 = trans[i];
                if (t1.to == 0) continue;
                if (t1.atom == 0) {
                    epsilons.push_back(i);
                    continue;
                }
                if (plain[t1.atom - 1] == nullptr) {
                    for (std::size_t j = 0; j < i; ++j) {
                        if (trans[j].to != 0) against_earlier(i, j);
                    }
                    other_atoms.push_back(i);
                    continue;
                }
                const auto [first, at] = same_before[i];
                for (std::uint32_t k = first; k < at; ++k) against_earlier(i, names[k].second);
                for (std::uint32_t j : other_atoms) against_earlier(i, j);
                for (std::uint32_t j : epsilons) against_earlier(i, j);
            }
        }
        // An epsilon listed after an atom transition may lead to an atom that
        // competes with it: the matcher needs a way back there too. This marks
        // the transition and leaves the verdict as the earlier pairs give it.
        bool last_competes_later = false;
        epsilons.clear();
        for (std::uint32_t j = 0; j < n; ++j) {
            if (trans[j].to != 0 && trans[j].atom == 0) epsilons.push_back(j);
        }
        for (std::size_t i = 0; i < n && work != 0 && !epsilons.empty() && i < epsilons.back();
             ++i) {
            Transition t1 = slot->trans[i];
            if (t1.atom == 0 || t1.to == 0) continue;
            for (std::uint32_t j : epsilons) {
                if (j <= i) continue;
                Transition t2 = slot->trans[j];
                bool res = fa_recurse_determinism(states, atoms, t2.to, id, t1.to, t1.atom, work);
                fa_finish_recurse_determinism(states, t2.to);
                if (!res) {
                    slot->trans[i].nd = 1;
                    if (last && *last == i) last_competes_later = true;
                }
            }
        }
        if (last && !last_competes_later) slot->trans[*last].nd = 2;
        if (work == 0) return DETERMINISM_UNDECIDED;
    }
    return ret ? DETERMINISM_YES : DETERMINISM_NO;
}

namespace {

// Cells of a compact table at most (256 MiB).
constexpr std::size_t MAX_COMPACT_CELLS = std::size_t{64} << 20;

// The compact table; false when an atom cannot be held (the regexp is then
// refused) and the determinism may turn out to be 0 (the states are kept).
bool build_compact(RegexpData& r, bool& refused) {
    refused = false;
    std::vector<std::uint32_t> number(r.states.size() + 1, 0);
    std::uint32_t nbstates = 0;
    for (std::uint32_t id = 1; id <= r.states.size(); ++id) {
        if (r.live(id)) number[id] = nbstates++;
    }
    std::vector<std::uint32_t> string_of(r.atoms.size(), 0);
    Compact c;
    std::unordered_map<std::string_view, std::uint32_t> index;
    for (std::size_t i = 0; i < r.atoms.size(); ++i) {
        const Atom& a = r.atoms[i];
        if (a.kind != ATOM_STRING || a.quant != QUANT_ONCE || !a.value) {
            refused = true;
            return false;
        }
        auto [it, added] =
            index.emplace(std::string_view(*a.value), static_cast<std::uint32_t>(c.strings.size()));
        if (added) c.strings.push_back(a.value);
        string_of[i] = it->second;
    }
    std::size_t cols = c.strings.size() + 1;
    // The table grows with states times names; past the cap the automaton form
    // (which runs the same) is kept rather than allocating without bound.
    if ((static_cast<std::size_t>(nbstates) + 1) > MAX_COMPACT_CELLS / cols) return false;
    c.transitions.assign((static_cast<std::size_t>(nbstates) + 1) * cols, 0);
    c.nbstates = nbstates;
    for (std::uint32_t id = 1; id <= r.states.size(); ++id) {
        if (!r.live(id)) continue;
        std::uint32_t s = number[id];
        c.transitions[s * cols] = static_cast<std::int32_t>(r.state(id).kind);
        for (const Transition& t : r.state(id).trans) {
            if (t.to == 0 || t.atom == 0 || !r.live(t.to)) continue;
            const Atom& a = r.atom(t.atom);
            std::uint32_t k = string_of[t.atom - 1];
            std::int32_t target = static_cast<std::int32_t>(number[t.to]) + 1;
            if (a.payload && c.payloads.empty()) {
                c.payloads.assign(static_cast<std::size_t>(nbstates) * c.strings.size(), Payload());
            }
            std::int32_t& cell = c.transitions[s * cols + k + 1];
            if (cell == 0) {
                cell = target;
                if (!c.payloads.empty()) c.payloads[s * c.strings.size() + k] = a.payload;
            } else if (cell != target) {
                r.determinism = 0;
                return false;
            }
        }
    }
    r.determinism = 1;
    for (const SharedText& s : c.strings)
        c.starred = c.starred || s->find('*') != std::string::npos;
    c.index_rows();
    r.compact = std::move(c);
    r.states.clear();
    r.atoms.clear();
    return true;
}

// Whether every atom accepts exactly one name: a plain string, no wildcard.
bool names_only(const std::vector<Atom>& atoms) {
    if (atoms.empty()) return false;
    for (const Atom& a : atoms) {
        if (a.kind != ATOM_STRING || a.quant != QUANT_ONCE || plain_name(a) == nullptr)
            return false;
    }
    return true;
}

}  // namespace

}  // namespace detail

RegexpRef Automata::compile() && {
    using namespace detail;
    Graph& g = *g_;
    eliminate_epsilon_transitions(g);
    auto data = std::make_unique<RegexpData>();
    data->states = std::move(g.states);
    data->atoms = std::move(g.atoms);
    data->counters = std::move(g.counters);
    data->determinism = g.determinism;
    if (data->determinism < 0 && data->counters.empty() && g.negations == 0 &&
        names_only(data->atoms)) {
        // Atoms that each accept one name compete only when equal, so the
        // compact table, which holds one target per state and name, decides
        // determinism by itself: a second target for a cell is the conflict
        // the general check would find.
        bool refused = false;
        if (build_compact(*data, refused)) return std::make_shared<Regexp>(std::move(data));
        // A conflict (or a table past its cap): the general check decides,
        // marking the transitions the matcher then needs.
        data->determinism = -1;
    }
    if (data->determinism == DETERMINISM_UNKNOWN)
        data->determinism = fa_computes_determinism(data->states, data->atoms);
    if (data->determinism == DETERMINISM_YES && data->counters.empty() && g.negations == 0 &&
        !data->atoms.empty() && data->atoms.front().kind == ATOM_STRING) {
        bool refused = false;
        build_compact(*data, refused);
        if (refused) return nullptr;
    }
    return std::make_shared<Regexp>(std::move(data));
}

bool Regexp::key_inputs(const void* domain,
                        const std::function<const void*(std::string_view)>& key_of) {
    if (!d_->compact || d_->compact->starred) return false;
    detail::Compact& c = *d_->compact;
    std::size_t size = 8;
    while (size < 2 * c.strings.size()) size *= 2;
    std::vector<detail::Compact::KeySlot> slots(size);
    for (std::uint32_t k = 0; k < c.strings.size(); ++k) {
        // "name|ns" or "name": a name holds no '|', a namespace may.
        std::string_view t = *c.strings[k];
        const std::size_t bar = t.find('|');
        const void* name = key_of(bar == std::string_view::npos ? t : t.substr(0, bar));
        const void* ns = bar == std::string_view::npos ? nullptr : key_of(t.substr(bar + 1));
        if (name == nullptr) return false;
        std::size_t i = detail::Compact::key_hash(name, ns) & (size - 1);
        while (slots[i].name != nullptr) i = (i + 1) & (size - 1);
        slots[i] = {name, ns, k};
    }
    c.key_slots = std::move(slots);
    c.key_domain = domain;
    return true;
}

const detail::State& detail::RegexpData::state(std::uint32_t id) const {
    if (!live(id)) tovik_common::fatal("state was eliminated");
    return *states[id - 1];
}

Regexp::Regexp(std::unique_ptr<detail::RegexpData> data) : d_(std::move(data)) {
    d_->state_sets = detail::matches_by_state_sets(*d_);
}
Regexp::~Regexp() = default;

Determinism Regexp::determinism() const {
    using namespace detail;
    if (d_->determinism == DETERMINISM_UNKNOWN) {
        auto& mutable_states = const_cast<RegexpData&>(*d_).states;
        d_->determinism = fa_computes_determinism(mutable_states, d_->atoms);
    }
    switch (d_->determinism) {
        case DETERMINISM_YES:
            return Determinism::Deterministic;
        case DETERMINISM_NO:
            return Determinism::NotDeterministic;
        default:
            return Determinism::Undecided;
    }
}

bool Regexp::is_determinist() const { return determinism() == Determinism::Deterministic; }

}  // namespace tovik_xml::regexp
