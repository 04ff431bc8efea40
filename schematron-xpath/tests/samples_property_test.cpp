// Properties over the plain sample invoices and the published rule sets:
// an anchored rule context matches exactly the nodes that the context selects
// as an expression; eval_boolean agrees with the effective boolean value of
// eval for every assert and report test at every context node; and every
// function a rule set calls resolves.

#include <gtest/gtest.h>

#include <schematron_xpath/eval.hpp>
#include <schematron_xpath/parser.hpp>
#include <schematron_xpath/pattern.hpp>

#include <fmt/format.h>

#include <unordered_set>

#include "../src/functions/dispatch.hpp"
#include "rule_sets.hpp"

namespace {

using namespace rule_sets;

const std::vector<RuleSet>& sets() {
    static const std::vector<RuleSet> value = load_rule_sets();
    return value;
}
const std::vector<Sample>& samples() {
    static const std::vector<Sample> value = plain_samples();
    return value;
}

// The rule sets the engine carries for UBL and CII invoices.
bool property_set(const RuleSet& set) {
    static const std::set<std::string> NAMES = {"cen-en-16931-ubl-fnfe-preprocessed",
                                                "cen-en-16931-cii-fnfe-preprocessed",
                                                "peppol-bis-3-0-national-rules",
                                                "peppol-bis-3-0-national-rules-cii",
                                                "factur-x-extended",
                                                "extended-ctc-fr-ubl"};
    return NAMES.contains(set.name);
}

std::shared_ptr<sx::VarMap> bind_lets(const std::vector<std::pair<sx::VarName, Compiled>>& lets,
                                      const sx::EvalContext& base, sx::VarMap vars,
                                      sx::VarErrorMap& errors) {
    auto map = std::make_shared<sx::VarMap>(std::move(vars));
    for (const auto& [name, expr] : lets) {
        sx::EvalContext c = base;
        c.variables = map;
        auto v = expr.xpath.eval(c);
        auto next = std::make_shared<sx::VarMap>(*map);
        if (v) {
            (*next)[name] = std::move(*v);
        } else {
            errors.insert_or_assign(name, v.error());
        }
        map = std::move(next);
    }
    return map;
}

// The nodes a rule context selects: a relative path or union member is read
// with "//" in front, an absolute one as it is; other forms "//(...)".
std::optional<sx::ast::Expr> selector_of(const sx::ast::Expr& e) {
    using sx::ast::Expr;
    if (const auto* u = std::get_if<Expr::Union>(&e.node)) {
        Expr::Union out;
        for (const Expr& m : u->operands) {
            auto s = selector_of(m);
            if (!s) return std::nullopt;
            out.operands.push_back(std::move(*s));
        }
        return Expr{std::move(out)};
    }
    if (std::holds_alternative<Expr::Root>(e.node)) return e;
    if (const auto* p = std::get_if<Expr::Path>(&e.node)) {
        Expr::Path out = *p;
        if (!out.start) {
            out.start = sx::ast::Box<Expr>(Expr{Expr::Root{}});
            sx::ast::Step::Axis dos{sx::ast::NodeTest{sx::ast::NodeTest::Kind{
                                        sx::ast::KindTest{sx::ast::KindTest::AnyNode{}}}},
                                    {},
                                    sx::ast::Axis::DescendantOrSelf};
            out.steps.insert(out.steps.begin(), sx::ast::Step{std::move(dos)});
        }
        return Expr{std::move(out)};
    }
    return std::nullopt;
}

sv::Result<sx::Sequence> select(const Rule& rule, const RuleSet& set, const sx::EvalContext& base) {
    if (auto ast = selector_of(rule.context.xpath.expr())) {
        sx::eval::Ev ev = rule.context.xpath.make_ev(base);
        return ev.eval(*ast, sx::eval::Focus{base.item, 1, 1});
    }
    auto selector = sx::XPath::compile("//(" + rule.context.text + ")", set.static_context);
    if (!selector) return std::unexpected(selector.error());
    return selector->eval(base);
}

TEST(SampleProperties, AnchoredMatchesAndBooleanShortCuts) {
    if (samples().empty() || sets().empty()) GTEST_SKIP() << "no samples or rule sets";
    EXPECT_EQ(samples().size(), 76u);
    std::size_t match_checks = 0;
    std::size_t bool_checks = 0;
    std::size_t anchored = 0;
    std::size_t scanned = 0;
    std::vector<std::string> failures;
    for (const Sample& sample : samples()) {
        auto doc = Document::parse(sample.text);
        ASSERT_TRUE(doc) << sample.name;
        const NodeId main_end = doc->first_appended().value_or(static_cast<NodeId>(doc->size()));
        for (const RuleSet& set : sets()) {
            if (!property_set(set) || (sample.cii ? !set.cii : !set.ubl)) continue;
            sx::EvalContext base = sx::EvalContext::with_item(*doc, sv::XItem::node(0));
            base.functions = set.functions;
            auto errors = std::make_shared<sx::VarErrorMap>();
            auto globals = bind_lets(set.global_lets, base, {}, *errors);
            base.variables = globals;
            base.variable_errors = errors;
            for (const Rule& rule : set.rules) {
                auto selected = select(rule, set, base);
                if (!selected) continue;
                std::unordered_set<NodeId> chosen;
                for (const auto& item : *selected) {
                    if (item.is_node()) chosen.insert(item.node_id());
                }
                if (auto pattern = rule.context.xpath.to_anchored_pattern()) {
                    ++anchored;
                    const auto keys = pattern->anchor_keys();
                    // A node no key admits must not be selected; every other
                    // node must match exactly when it is selected.
                    auto admitted = [&](NodeId id) {
                        const auto& n = doc->node(id);
                        for (const sx::pattern::AnchorKey& k : keys) {
                            switch (k.kind) {
                                case sx::pattern::AnchorKey::Kind::Any:
                                    return true;
                                case sx::pattern::AnchorKey::Kind::Root:
                                    if (id == 0) return true;
                                    break;
                                case sx::pattern::AnchorKey::Kind::Element:
                                    if (n.kind == NodeKind::Element && n.name == k.name_id)
                                        return true;
                                    break;
                                case sx::pattern::AnchorKey::Kind::Attribute:
                                    if (n.kind == NodeKind::Attribute && n.name == k.name_id)
                                        return true;
                                    break;
                            }
                        }
                        return false;
                    };
                    for (NodeId id = 0; id < main_end; ++id) {
                        if (!admitted(id)) {
                            if (chosen.contains(id)) {
                                failures.push_back(fmt::format(
                                    "{} {} context '{}' at {}: no anchor key admits a selected "
                                    "node",
                                    sample.name, set.name, rule.context.text, doc->location(id)));
                            }
                            continue;
                        }
                        auto m = pattern->matches(base, id);
                        ++match_checks;
                        if (!m || *m != chosen.contains(id)) {
                            failures.push_back(fmt::format(
                                "{} {} context '{}' at {}: anchored={}, scan={}", sample.name,
                                set.name, rule.context.text, doc->location(id),
                                m ? (*m ? "true" : "false") : m.error().display(),
                                chosen.contains(id)));
                        }
                    }
                } else {
                    ++scanned;
                }
                for (NodeId node : chosen) {
                    sx::EvalContext c = base;
                    c.item = c.current = sv::XItem::node(node);
                    auto rule_errors = std::make_shared<sx::VarErrorMap>(*errors);
                    c.variables = bind_lets(rule.lets, c, *globals, *rule_errors);
                    c.variable_errors = rule_errors;
                    for (const Compiled& test : rule.tests) {
                        auto full = test.xpath.eval(c);
                        if (!full) continue;
                        auto ebv = sv::effective_boolean_value(*full);
                        if (!ebv) continue;
                        auto quick = test.xpath.eval_boolean(c);
                        ++bool_checks;
                        if (!quick || *quick != *ebv) {
                            failures.push_back(fmt::format(
                                "{} {} test '{}' at {}: eval_boolean={}, ebv={}", sample.name,
                                set.name, test.text, doc->location(node),
                                quick ? (*quick ? "true" : "false") : quick.error().display(),
                                *ebv));
                        }
                    }
                }
            }
        }
    }
    std::printf(
        "samples: %zu match checks (%zu anchored contexts, %zu not anchored), %zu boolean checks, "
        "%zu failures\n",
        match_checks, anchored, scanned, bool_checks, failures.size());
    EXPECT_GT(match_checks, 100000u);
    EXPECT_GT(bool_checks, 10000u);
    for (std::size_t i = 0; i < std::min<std::size_t>(failures.size(), 30); ++i)
        ADD_FAILURE() << failures[i];
}

// Every call of every expression of a rule set resolves: a built-in, an xs:
// constructor, or a function the set declares.
void collect_calls(const sx::ast::Expr& e,
                   std::set<std::tuple<std::string, std::string, std::size_t>>& out);

template <class T>
void collect_list(const std::vector<T>& list,
                  std::set<std::tuple<std::string, std::string, std::size_t>>& out) {
    for (const auto& x : list) collect_calls(x, out);
}

void collect_calls(const sx::ast::Expr& expr,
                   std::set<std::tuple<std::string, std::string, std::size_t>>& out) {
    using sx::ast::Expr;
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, Expr::Call>) {
                out.emplace(e.name.ns.value_or(std::string(sx::parser::FN_NAMESPACE)), e.name.local,
                            e.args.size());
                collect_list(e.args, out);
            } else if constexpr (std::is_same_v<T, Expr::Sequence>) {
                collect_list(e.items, out);
            } else if constexpr (std::is_same_v<T, Expr::Or> || std::is_same_v<T, Expr::And> ||
                                 std::is_same_v<T, Expr::Union>) {
                collect_list(e.operands, out);
            } else if constexpr (std::is_same_v<T, Expr::For> ||
                                 std::is_same_v<T, Expr::Quantified>) {
                for (const auto& b : e.bindings) collect_calls(*b.expr, out);
                if constexpr (std::is_same_v<T, Expr::For>)
                    collect_calls(*e.ret, out);
                else
                    collect_calls(*e.satisfies, out);
            } else if constexpr (std::is_same_v<T, Expr::If>) {
                collect_calls(*e.cond, out);
                collect_calls(*e.then_branch, out);
                collect_calls(*e.else_branch, out);
            } else if constexpr (requires {
                                     e.left;
                                     e.right;
                                 }) {
                collect_calls(*e.left, out);
                collect_calls(*e.right, out);
            } else if constexpr (std::is_same_v<T, Expr::Range>) {
                collect_calls(*e.lower, out);
                collect_calls(*e.upper, out);
            } else if constexpr (requires { e.operand; }) {
                collect_calls(*e.operand, out);
            } else if constexpr (std::is_same_v<T, Expr::Filter>) {
                collect_calls(*e.base, out);
                collect_list(e.predicates, out);
            } else if constexpr (std::is_same_v<T, Expr::Path>) {
                if (e.start) collect_calls(**e.start, out);
                for (const auto& step : e.steps) {
                    if (const auto* a = std::get_if<sx::ast::Step::Axis>(&step.step)) {
                        collect_list(a->predicates, out);
                    } else {
                        const auto& f = std::get<sx::ast::Step::Filter>(step.step);
                        collect_calls(*f.primary, out);
                        collect_list(f.predicates, out);
                    }
                }
            }
        },
        expr.node);
}

TEST(RuleSetCalls, EveryFunctionResolves) {
    const std::vector<RuleSet> all = load_all_files();
    if (all.empty()) GTEST_SKIP() << "no rule sets";
    std::size_t calls = 0;
    for (const RuleSet& set : all) {
        std::set<std::tuple<std::string, std::string, std::size_t>> found;
        for (const Compiled& c : set.all) collect_calls(c.xpath.expr(), found);
        for (const auto& [ns, local, arity] : found) {
            ++calls;
            bool ok = false;
            if (ns == sx::parser::FN_NAMESPACE) {
                ok = schematron_xpath::functions::is_builtin(local, arity);
            } else if (ns == sx::parser::XS_NAMESPACE) {
                ok = arity == 1 && !sv::AtomicType::from_name(local).is_none();
            } else {
                ok = set.functions.contains(sx::FunctionKey{ns, local, arity});
            }
            EXPECT_TRUE(ok) << set.name << ": {" << ns << "}" << local << "#" << arity;
        }
        EXPECT_EQ(set.not_compiled, 0u) << set.name;
    }
    std::printf("rule sets: %zu sets, %zu distinct calls checked\n", all.size(), calls);
    EXPECT_GT(calls, 50u);
}

}  // namespace
