#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../src/regexp/model.hpp"
#include "tovik_xml/regexp.hpp"

namespace {

using namespace tovik_xml::regexp;
using namespace tovik_xml::regexp::detail;

std::vector<std::string> texts(const std::vector<SharedText>& list) {
    std::vector<std::string> out;
    for (const auto& t : list) out.push_back(*t);
    return out;
}

TEST(Automata, Construction) {
    Automata am;
    std::uint32_t s1 = am.init_state();
    std::uint32_t s2 = am.new_state();
    Atom a;
    a.kind = ATOM_STRING;
    a.value = atom_value("x", std::nullopt);
    // A transition added twice is stored once and counted once as incoming
    // (where incoming transitions are recorded, as while single epsilon
    // transitions are removed).
    am.graph().track_incoming = true;
    am.graph().state_add_trans(s1, 0, s2, -1, -1);
    am.graph().state_add_trans(s1, 0, s2, -1, -1);
    EXPECT_EQ(am.graph().state(s1).trans.size(), 1u);
    EXPECT_EQ(am.graph().state(s2).incoming.size(), 1u);
    // An empty second token gives the token alone.
    std::uint32_t t = am.new_transition2(s1, 0, "a", "", nullptr);
    EXPECT_EQ(*am.graph().atoms.back().value, "a");
    am.new_transition2(t, 0, "a", "urn:x");
    EXPECT_EQ(*am.graph().atoms.back().value, "a|urn:x");
    // Refused bounds add nothing.
    std::size_t atoms = am.graph().atoms.size();
    EXPECT_EQ(am.new_once_trans2(s1, 0, "b", std::nullopt, 0, 1), 0u);
    EXPECT_EQ(am.new_once_trans2(s1, 0, "b", std::nullopt, 2, 1), 0u);
    EXPECT_EQ(am.new_count_trans2(s1, 0, "b", std::nullopt, -1, 1), 0u);
    EXPECT_EQ(am.new_counted_trans(s1, 0, -1), 0u);
    EXPECT_EQ(am.new_counter_trans(s1, 0, -1), 0u);
    EXPECT_EQ(am.graph().atoms.size(), atoms);
    // A counted member with min 0: the counted transition plus an epsilon, atom min 1.
    std::uint32_t from = am.new_state();
    std::uint32_t to = am.new_count_trans2(from, 0, "c", std::nullopt, 0, 1);
    ASSERT_NE(to, 0u);
    EXPECT_EQ(am.graph().atoms.back().min, 1);
    const auto& tr = am.graph().state(from).trans;
    ASSERT_EQ(tr.size(), 2u);
    EXPECT_NE(tr[0].atom, 0u);
    EXPECT_GE(tr[0].counter, 0);
    EXPECT_EQ(tr[1].atom, 0u);
    EXPECT_EQ(tr[1].to, to);
}

TEST(Automata, GeneratedShapes) {
    // a* from state 1 without a target: end 2, private loop state 3.
    Graph g;
    g.add_state();
    Atom a;
    a.kind = ATOM_CHARVAL;
    a.codepoint = 'a';
    a.quant = QUANT_MULT;
    EXPECT_EQ(g.generate_transitions(1, 0, a), 2u);
    EXPECT_EQ(g.current, 2u);
    ASSERT_EQ(g.states.size(), 3u);
    const auto& t1 = g.state(1).trans;
    ASSERT_EQ(t1.size(), 2u);
    EXPECT_EQ(t1[0].atom, 1u);
    EXPECT_EQ(t1[0].to, 3u);
    EXPECT_EQ(t1[1].atom, 0u);
    EXPECT_EQ(t1[1].to, 3u);
    const auto& t3 = g.state(3).trans;
    ASSERT_EQ(t3.size(), 2u);
    EXPECT_EQ(t3[0].atom, 0u);
    EXPECT_EQ(t3[0].to, 2u);
    EXPECT_EQ(t3[1].atom, 1u);
    EXPECT_EQ(t3[1].to, 3u);
    // {0,0}: one epsilon and no atom.
    Atom z;
    z.kind = ATOM_CHARVAL;
    z.codepoint = 'z';
    z.quant = QUANT_RANGE;
    std::size_t atoms = g.atoms.size();
    std::uint32_t end = g.generate_transitions(2, 0, z);
    EXPECT_EQ(g.atoms.size(), atoms);
    ASSERT_EQ(g.state(2).trans.size(), 1u);
    EXPECT_EQ(g.state(2).trans[0].atom, 0u);
    EXPECT_EQ(g.state(2).trans[0].to, end);
}

// A content model built the way the DTD validator builds (a, (b | c)*, d?).
RegexpRef names_model(std::initializer_list<std::pair<const char*, const char*>> alternatives) {
    Automata am;
    std::uint32_t s = am.init_state();
    std::uint32_t end = am.new_state();
    for (auto [first, second] : alternatives) {
        if (!second) {
            am.new_transition(s, end, first);
            continue;
        }
        std::uint32_t mid = am.new_transition(s, 0, first);
        am.new_transition(mid, end, second);
    }
    am.set_final_state(end);
    return std::move(am).compile();
}

TEST(Automata, CompileDeterminismAndCompactForm) {
    // a | a to one end: deterministic, compact.
    RegexpRef same = names_model({{"a", nullptr}, {"a", nullptr}});
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->is_determinist());
    // (a, b) | (a, c): not deterministic, the states are kept.
    RegexpRef diff = names_model({{"a", "b"}, {"a", "c"}});
    ASSERT_TRUE(diff);
    EXPECT_FALSE(diff->is_determinist());
    EXPECT_FALSE(diff->data().compact.has_value());
    // ... and its matcher still takes either branch after the shared name.
    for (const char* second : {"b", "c"}) {
        auto ex = ExecCtxt::create(diff);
        EXPECT_EQ(ex->push_string("a"), false) << second;
        EXPECT_EQ(ex->push_string(second), true) << second;
        EXPECT_EQ(ex->push_string(std::nullopt), true) << second;
    }
    // A deterministic string automaton without counters is compact.
    RegexpRef seq = names_model({{"a", "b"}});
    EXPECT_TRUE(seq->data().compact.has_value());
    EXPECT_TRUE(seq->data().states.empty());
    // A counter keeps the states.
    Automata counted;
    std::int32_t c = counted.new_counter(1, 3);
    std::uint32_t loop = counted.new_transition(counted.init_state(), 0, "a");
    counted.new_counted_trans(loop, counted.init_state(), c);
    std::uint32_t fin = counted.new_counter_trans(loop, 0, c);
    counted.set_final_state(fin);
    RegexpRef cr = std::move(counted).compile();
    EXPECT_FALSE(cr->data().compact.has_value());
    // A start state alone, final: accepts the empty input.
    Automata empty;
    empty.set_final_state(empty.init_state());
    RegexpRef er = std::move(empty).compile();
    auto ex = ExecCtxt::create(er);
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->push_string(std::nullopt), true);
    // \d and \w from one state compete: both marked for a way back.
    auto dw = Regexp::compile("\\dx|\\wy");
    ASSERT_TRUE(dw.has_value());
    EXPECT_FALSE((*dw)->is_determinist());
    EXPECT_EQ((*dw)->exec("1y"), true);
    EXPECT_EQ((*dw)->exec("1x"), true);
}

// A state with many outgoing names (a choice of ten elements, each followed
// by its own end) beside one more member: whether the model stays
// deterministic depends on the extra member alone, for every kind of member.
TEST(Automata, DeterminismOfManyNamesFromOneState) {
    enum class Extra { Name, Wildcard, OtherNamespace };
    struct Case {
        const char* what;
        Extra kind;
        const char* token;
        const char* token2;  // nullptr: none
        bool deterministic;
    };
    const Case cases[] = {
        {"a new name", Extra::Name, "k", "urn:w", true},
        {"a name taken again", Extra::Name, "e", "urn:w", false},
        {"the first name again", Extra::Name, "a", "urn:w", false},
        {"the last name again", Extra::Name, "j", "urn:x", false},
        {"a taken name in another namespace", Extra::Name, "e", "urn:x", true},
        {"a taken name without namespace", Extra::Name, "e", nullptr, true},
        {"any name without namespace", Extra::Wildcard, "*", nullptr, true},
        {"any name in a namespace of the names", Extra::Wildcard, "*", "urn:x", false},
        {"any name in another namespace", Extra::Wildcard, "*", "urn:y", true},
        {"any namespace but another", Extra::OtherNamespace, "*", "urn:y", false},
    };
    for (const Case& c : cases) {
        // Members a..j, the even ones in urn:w, the odd ones in urn:x; the
        // extra member comes in the middle of the list or at its end.
        for (bool extra_in_middle : {true, false}) {
            Automata am;
            const std::uint32_t s = am.init_state();
            const std::uint32_t end = am.new_state();
            const auto add_extra = [&] {
                const std::uint32_t mid =
                    c.kind == Extra::OtherNamespace
                        ? am.new_neg_trans(s, 0, c.token, c.token2)
                        : am.new_transition2(
                              s, 0, c.token,
                              c.token2 ? std::optional<std::string_view>(c.token2) : std::nullopt);
                am.new_transition(mid, end, "z");
            };
            for (int i = 0; i < 10; ++i) {
                if (extra_in_middle && i == 5) add_extra();
                const std::string name(1, static_cast<char>('a' + i));
                const std::uint32_t mid =
                    am.new_transition2(s, 0, name, i % 2 == 1 ? "urn:x" : "urn:w");
                am.new_transition(mid, end, name + "-end");
            }
            if (!extra_in_middle) add_extra();
            am.set_final_state(end);
            RegexpRef r = std::move(am).compile();
            ASSERT_TRUE(r) << c.what;
            EXPECT_EQ(r->is_determinist(), c.deterministic)
                << c.what << " first " << extra_in_middle;
        }
    }
}

TEST(Automata, SinkAndUnreachableStates) {
    Automata am;
    std::uint32_t s = am.init_state();
    std::uint32_t dead = am.new_transition(s, 0, "a");  // no way out, not final
    std::uint32_t ok = am.new_transition(s, 0, "b");
    am.set_final_state(ok);
    std::uint32_t lonely = am.new_state();
    am.new_transition(lonely, ok, "c");  // never reached
    RegexpRef r = std::move(am).compile();
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->data().compact.has_value());
    const Compact& c = *r->data().compact;
    EXPECT_EQ(c.nbstates, 3u);
    (void)dead;
    auto ex = ExecCtxt::create(r);
    auto res = ex->push_string("a");
    EXPECT_EQ(res, std::unexpected(ExecStatus::Rejected));
    auto info = ex->err_info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->input, "a");
    EXPECT_EQ(texts(info->values.values), (std::vector<std::string>{"b"}));
    EXPECT_EQ(texts(info->values.negated), (std::vector<std::string>{"a"}));
    EXPECT_EQ(ex->push_string("b"), std::unexpected(ExecStatus::Rejected));
}

TEST(ExecCtxtPush, ContentModelRuns) {
    // (a, b) with a counter on b: a then b{1,2}.
    Automata am;
    std::uint32_t s1 = am.new_transition(am.init_state(), 0, "a");
    std::int32_t c = am.new_counter(0, 1);  // passes 1..2, counted from 0
    std::uint32_t s2 = am.new_transition(s1, 0, "b");
    am.new_counted_trans(s2, s1, c);
    std::uint32_t end = am.new_counter_trans(s2, 0, c);
    am.set_final_state(end);
    RegexpRef r = std::move(am).compile();
    ASSERT_TRUE(r);
    struct Row {
        std::vector<std::string> inputs;
        bool accepted;
    };
    const Row rows[] = {{{"a", "b"}, true}, {{"a", "b", "b"}, true}, {{"a", "b", "b", "b"}, false},
                        {{"a"}, false},     {{"b"}, false},          {{}, false}};
    for (const auto& row : rows) {
        auto ex = ExecCtxt::create(r);
        bool failed = false;
        for (const auto& in : row.inputs) {
            if (!ex->push_string(in).has_value()) failed = true;
        }
        auto fin = ex->push_string(std::nullopt);
        bool accepted = !failed && fin.has_value() && *fin;
        EXPECT_EQ(accepted, row.accepted) << row.inputs.size();
    }
    // After a rejection the run answers every push with its status.
    auto ex = ExecCtxt::create(r);
    EXPECT_EQ(ex->push_string("a"), false);
    EXPECT_EQ(ex->push_string("x"), std::unexpected(ExecStatus::Rejected));
    auto info = ex->err_info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->input, "x");
    EXPECT_EQ(texts(info->values.values), (std::vector<std::string>{"b"}));
    EXPECT_EQ(ex->push_string("b"), std::unexpected(ExecStatus::Rejected));
}

// A run started over on a model answers as a fresh run of it, whatever the run was doing before:
// rejected, half-way, or on a model of another shape (with or without counters).
TEST(ExecCtxtPush, RestartedRunAnswersAsAFreshOne) {
    Automata am;
    std::uint32_t s1 = am.new_transition(am.init_state(), 0, "a");
    std::int32_t c = am.new_counter(0, 1);
    std::uint32_t s2 = am.new_transition(s1, 0, "b");
    am.new_counted_trans(s2, s1, c);
    am.set_final_state(am.new_counter_trans(s2, 0, c));
    RegexpRef counted = std::move(am).compile();
    RegexpRef compact = names_model({{"a", "b"}, {"c", nullptr}});
    RegexpRef states = names_model({{"a", "b"}, {"a", "c"}});
    ASSERT_TRUE(counted && compact && states);
    ASSERT_TRUE(compact->data().compact.has_value());
    ASSERT_FALSE(states->data().compact.has_value());
    const std::vector<std::vector<std::string>> inputs = {
        {"a", "b"}, {"a", "b", "b", "b"}, {"a", "x", "b"}, {"c"}, {"a", "c"}, {"a"}, {}};
    // Each push's answer, the end's answer and what the error names.
    auto answers = [](ExecCtxt& ex, const std::vector<std::string>& in) {
        std::vector<std::string> out;
        for (const auto& i : in) {
            auto r = ex.push_string(i);
            out.push_back(r ? (*r ? "final" : "more")
                            : std::to_string(static_cast<int>(r.error())));
        }
        auto end = ex.push_string(std::nullopt);
        out.push_back(end ? (*end ? "final" : "more") : "refused");
        if (auto info = ex.err_info()) out.push_back("error at " + info->input.value_or("end"));
        return out;
    };
    for (const RegexpRef& before : {counted, compact, states}) {
        for (const RegexpRef& model : {counted, compact, states}) {
            for (const auto& in : inputs) {
                for (std::size_t used = 0; used < 3; ++used) {
                    auto fresh = ExecCtxt::create(model);
                    auto reused = ExecCtxt::create(before);
                    const std::vector<std::string> left[] = {{"a", "x"}, {"a"}, {"c", "c", "c"}};
                    for (const auto& i : left[used]) (void)reused->push_string(i);
                    ASSERT_TRUE(reused->restart(model));
                    EXPECT_EQ(answers(*reused, in), answers(*fresh, in)) << in.size() << used;
                }
            }
        }
    }
    auto ex = ExecCtxt::create(compact);
    EXPECT_FALSE(ex->restart(nullptr));
}

TEST(ExecCtxtPush, NamespacesWildcardsAndNegation) {
    Automata am;
    std::uint32_t s = am.init_state();
    std::uint32_t any = am.new_transition2(s, 0, "*", "urn:n");
    am.set_final_state(any);
    std::uint32_t neg = am.new_neg_trans(s, 0, "*", "urn:n");
    am.set_final_state(neg);
    RegexpRef r = std::move(am).compile();
    ASSERT_TRUE(r);
    struct Row {
        std::string_view name;
        std::optional<std::string_view> ns;
        bool accepted;
    };
    const Row rows[] = {{"x", "urn:n", true},         // the star atom
                        {"x", "urn:o", true},         // the negated atom
                        {"x", std::nullopt, false}};  // plain inputs never match negation
    for (const auto& row : rows) {
        auto ex = ExecCtxt::create(r);
        auto res = ex->push_string2(row.name, row.ns);
        EXPECT_EQ(res.has_value() && *res, row.accepted) << row.name;
    }
    // A callback sees each transition's payload with the input payload.
    Automata pm;
    auto payload = std::make_shared<int>(7);
    std::uint32_t t = pm.new_transition2(pm.init_state(), 0, "e", std::nullopt, payload);
    pm.set_final_state(t);
    int seen = 0;
    auto ex = ExecCtxt::create(std::move(pm).compile(), [&](const Payload&, std::string_view text,
                                                            const Payload& p, const Payload& in) {
        EXPECT_EQ(text, "e");
        EXPECT_EQ(in, nullptr);
        seen = *static_cast<int*>(p.get());
    });
    EXPECT_EQ(ex->push_string("e"), true);
    EXPECT_EQ(seen, 7);
}

TEST(ExecCtxtPush, NamePairsOnTheCompactForm) {
    // a|urn:x, then b|c|d (a namespace holding a bar), in the compact form.
    Automata am;
    auto payload = std::make_shared<int>(1);
    std::uint32_t first = am.new_transition2(am.init_state(), 0, "a", "urn:x", payload);
    std::uint32_t second = am.new_transition2(first, 0, "b", "c|d", payload);
    am.set_final_state(second);
    RegexpRef r = std::move(am).compile();
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->data().compact.has_value());
    struct Row {
        std::string_view name, ns;
        bool taken;
        std::string refused;  // the input a refusal names
    };
    const Row rows[] = {
        {"a", "urn:x", true, ""},
        {"a", "urn:*", true, ""},  // a star in the input still matches up to the next bar
        {"*", "urn:x", true, ""},
        {"*", "urn:y", false, "*|urn:y"},
        {"a", "urn:y", false, "a|urn:y"},
        {"a", "urn:", false, "a|urn:"},
        {"", "a|urn:x", false, "|a|urn:x"},
        {"b", "urn:x", false, "b|urn:x"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + "|" + std::string(row.ns));
        auto ex = ExecCtxt::create(r);
        auto res = ex->push_string2(row.name, row.ns);
        EXPECT_EQ(res.has_value(), row.taken);
        if (row.taken) continue;
        auto info = ex->err_info();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->input, row.refused);
    }
    // The whole sequence, the second name also split at a bar of its own; the
    // callback sees the text of each input taken.
    for (const auto& [name, ns] :
         {std::pair<std::string_view, std::string_view>{"b", "c|d"}, {"b|c", "d"}}) {
        std::string seen;
        auto ex = ExecCtxt::create(r, [&](const Payload&, std::string_view text, const Payload&,
                                          const Payload&) { seen += std::string(text) + ";"; });
        EXPECT_EQ(ex->push_string2("a", "urn:x"), false);
        EXPECT_EQ(ex->push_string2(name, ns), true) << name;
        EXPECT_EQ(ex->push_string(std::nullopt), true);
        EXPECT_EQ(seen, "a|urn:x;b|c|d;") << name;
    }
}

// Keys for texts as a dictionary gives them: one stable address per distinct text.
struct TextKeys {
    std::set<std::string> held;
    const void* operator()(std::string_view text) { return &*held.emplace(text).first; }
};

TEST(ExecCtxtPush, KeyedPushAnswersAsTheTextPush) {
    // (a|urn:x, (b|urn:x | c | b|urn:y), d|c|d?) in the compact form, its names keyed.
    Automata am;
    auto payload = std::make_shared<int>(1);
    std::uint32_t s = am.new_transition2(am.init_state(), 0, "a", "urn:x", payload);
    std::uint32_t t = am.new_transition2(s, 0, "b", "urn:x", payload);
    am.new_transition2(s, t, "c", std::nullopt, payload);
    am.new_transition2(s, t, "b", "urn:y", payload);
    std::uint32_t u = am.new_transition2(t, 0, "d", "c|d", payload);
    am.set_final_state(t);
    am.set_final_state(u);
    RegexpRef r = std::move(am).compile();
    ASSERT_TRUE(r && r->data().compact.has_value());
    TextKeys keys;
    const int domain = 0, other_domain = 0;
    ASSERT_TRUE(r->key_inputs(&domain, std::ref(keys)));

    using Input = std::pair<std::string, std::optional<std::string>>;
    // Each push's answer, the end's answer, what the error names and expects, and the texts
    // the callback saw.
    auto answers = [&](const std::vector<Input>& in, auto push) {
        std::string seen;
        auto ex = ExecCtxt::create(r, [&](const Payload&, std::string_view text, const Payload&,
                                          const Payload&) { seen += std::string(text) + ";"; });
        std::vector<std::string> out;
        for (const auto& [name, ns] : in) {
            auto res = push(*ex, name, ns);
            out.push_back(res ? (*res ? "final" : "more")
                              : std::to_string(static_cast<int>(res.error())));
        }
        auto end = ex->push_string(std::nullopt);
        out.push_back(end ? (*end ? "final" : "more") : "refused");
        if (auto info = ex->err_info()) {
            out.push_back("error at " + info->input.value_or("end"));
            for (const auto& v : info->values.values) out.push_back("expected " + *v);
        }
        out.push_back(seen);
        return out;
    };
    auto by_text = [](ExecCtxt& ex, const std::string& name, const std::optional<std::string>& ns) {
        return ex.push_string2(name, ns);
    };
    auto by_key = [&](ExecCtxt& ex, const std::string& name, const std::optional<std::string>& ns) {
        return ex.push_keyed(name, ns, &domain, keys(name), ns ? keys(*ns) : nullptr);
    };
    const std::vector<std::vector<Input>> sequences = {
        {{"a", "urn:x"}, {"b", "urn:x"}},
        {{"a", "urn:x"}, {"c", std::nullopt}, {"d", "c|d"}},
        {{"a", "urn:x"}, {"b", "urn:y"}, {"d", "c|d"}, {"d", "c|d"}},
        {{"a", "urn:x"}, {"c", "urn:x"}},
        {{"a", "urn:x"}, {"b", std::nullopt}},
        {{"a", "urn:y"}},
        {{"a", std::nullopt}},
        {{"a", ""}},
        {{"urn:x", "a"}},
        {{"a", "urn:x"}},
        {},
    };
    for (const auto& in : sequences)
        EXPECT_EQ(answers(in, by_key), answers(in, by_text)) << in.size();

    // The keys decide where the domain is the model's: a text under the key of another is
    // taken as that other; under another domain, or without a key, the text decides.
    auto a_key = keys("a"), x_key = keys("urn:x");
    for (auto [dom, name_key, taken] :
         {std::tuple{&domain, a_key, true}, std::tuple{&other_domain, a_key, false},
          std::tuple{&domain, static_cast<const void*>(nullptr), false}}) {
        std::string seen;
        auto ex = ExecCtxt::create(r, [&](const Payload&, std::string_view text, const Payload&,
                                          const Payload&) { seen = text; });
        auto res = ex->push_keyed("z", std::string("urn:x"), dom, name_key, x_key);
        EXPECT_EQ(res.has_value(), taken);
        EXPECT_EQ(seen, taken ? "a|urn:x" : "");
        if (!taken) {
            EXPECT_EQ(ex->err_info()->input, "z|urn:x");
        }
    }

    // A model with a wildcard holds no keys: its inputs are compared as texts.
    Automata wild;
    wild.set_final_state(wild.new_transition2(wild.init_state(), 0, "*", "urn:x"));
    RegexpRef w = std::move(wild).compile();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->key_inputs(&domain, std::ref(keys)));
    auto ex = ExecCtxt::create(w);
    EXPECT_EQ(ex->push_keyed("q", std::string("urn:x"), &domain, keys("q"), x_key), true);
}

// Long chains of particles compile without deep recursion.
TEST(Automata, LargeModelsCompileAndRun) {
    // 100,000 nested optional groups, as the DTD builder makes them.
    {
        constexpr int DEPTH = 2000;
        Automata am;
        std::vector<std::uint32_t> starts;
        std::uint32_t cur = am.init_state();
        for (int i = 0; i < DEPTH; ++i) {
            cur = am.new_epsilon(cur, 0);
            starts.push_back(cur);
        }
        std::uint32_t last = am.new_transition(cur, 0, "a");
        for (int i = DEPTH - 1; i >= 0; --i) {
            std::uint32_t end = am.new_epsilon(last, 0);
            am.new_epsilon(starts[i], end);
            am.new_epsilon(end, starts[i]);  // zero or more
            last = end;
        }
        am.set_final_state(last);
        RegexpRef r = std::move(am).compile();
        ASSERT_TRUE(r);
        auto ex = ExecCtxt::create(r);
        EXPECT_EQ(ex->push_string("a"), true);
        EXPECT_EQ(ex->push_string("a"), true);
    }
    // A long sequence of distinct names: the compact table would hold states
    // times names, so past its cap the automaton form runs instead.
    {
        constexpr int N = 9000;
        Automata am;
        std::uint32_t cur = am.init_state();
        for (int i = 0; i < N; ++i) cur = am.new_transition(cur, 0, "n" + std::to_string(i));
        am.set_final_state(cur);
        RegexpRef r = std::move(am).compile();
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->data().compact.has_value());
        EXPECT_TRUE(r->is_determinist());
        auto ex = ExecCtxt::create(r);
        for (int i = 0; i + 1 < N; ++i) ASSERT_EQ(ex->push_string("n" + std::to_string(i)), false);
        EXPECT_EQ(ex->push_string("n" + std::to_string(N - 1)), true);
    }
    // Optional particles in sequence: the epsilon closure holds every later
    // particle, so the compiled size grows with the square of the length.
    {
        constexpr int N = 400;
        Automata am;
        std::uint32_t cur = am.init_state();
        for (int i = 0; i < N; ++i) {
            std::uint32_t next = am.new_transition(cur, 0, "e" + std::to_string(i));
            am.new_epsilon(cur, next);
            cur = next;
        }
        am.set_final_state(cur);
        RegexpRef r = std::move(am).compile();
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->is_determinist());
        auto ex = ExecCtxt::create(r);
        EXPECT_EQ(ex->push_string("e3"), true);  // the rest is optional
        EXPECT_EQ(ex->push_string(std::string("e") + std::to_string(N - 1)), true);
        EXPECT_EQ(ex->push_string("e5"), std::unexpected(ExecStatus::Rejected));
    }
}

}  // namespace

namespace {

// An all group (a, b?) as the schema builder makes it: counted members that
// loop on the start state, closed by the all transition.
TEST(ExecCtxtPush, AllGroup) {
    Automata am;
    std::uint32_t start = am.init_state();
    ASSERT_NE(am.new_once_trans2(start, start, "a", std::nullopt, 1, 1), 0u);
    ASSERT_NE(am.new_count_trans2(start, start, "b", std::nullopt, 0, 1), 0u);
    std::uint32_t end = am.new_all_trans(start, 0, false);
    am.set_final_state(end);
    RegexpRef r = std::move(am).compile();
    ASSERT_TRUE(r);
    struct Row {
        std::vector<std::string> inputs;
        bool accepted;
    };
    const Row rows[] = {{{"a", "b"}, true}, {{"b", "a"}, true},  {{"a"}, true},
                        {{"b"}, false},     {{"a", "a"}, false}, {{}, false}};
    for (const auto& row : rows) {
        auto ex = ExecCtxt::create(r);
        bool failed = false;
        for (const auto& in : row.inputs) {
            if (!ex->push_string(in).has_value()) failed = true;
        }
        auto fin = ex->push_string(std::nullopt);
        EXPECT_EQ(!failed && fin.has_value() && *fin, row.accepted)
            << (row.inputs.empty() ? "" : row.inputs[0]) << " +" << row.inputs.size();
    }
}

}  // namespace
