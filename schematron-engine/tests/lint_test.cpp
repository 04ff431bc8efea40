// Every published rule set loads from its in-memory file set with nothing
// left out that bears on validation.

#include <schematron_xpath/eval.hpp>

#include <set>
#include <tuple>

#include "rule_sets.hpp"
#include "support.hpp"

namespace {

namespace xp = schematron_xpath;
namespace ast = schematron_xpath::ast;
using schematron_engine::CompiledPart;
using schematron_engine::Validator;
using schematron_test::RULE_SETS;

using CallKey = std::tuple<std::string, std::string, std::size_t>;  // ns, local, arity

// Collects the function calls of an expression tree.
struct CallCollector {
    std::set<CallKey>& calls;

    void expr(const ast::Expr& e) {
        std::visit([this](const auto& n) { node(n); }, e.node);
    }
    void exprs(const std::vector<ast::Expr>& list) {
        for (const auto& e : list) expr(e);
    }
    void bindings(const std::vector<ast::Binding>& list) {
        for (const auto& b : list) expr(*b.expr);
    }
    void node(const ast::Expr::Literal&) {}
    void node(const ast::Expr::VarRef&) {}
    void node(const ast::Expr::ContextItem&) {}
    void node(const ast::Expr::Root&) {}
    void node(const ast::Expr::Sequence& n) { exprs(n.items); }
    void node(const ast::Expr::For& n) {
        bindings(n.bindings);
        expr(*n.ret);
    }
    void node(const ast::Expr::Quantified& n) {
        bindings(n.bindings);
        expr(*n.satisfies);
    }
    void node(const ast::Expr::If& n) {
        expr(*n.cond);
        expr(*n.then_branch);
        expr(*n.else_branch);
    }
    void node(const ast::Expr::Or& n) { exprs(n.operands); }
    void node(const ast::Expr::And& n) { exprs(n.operands); }
    void node(const ast::Expr::Union& n) { exprs(n.operands); }
    template <typename Binary>
    requires requires(Binary b) {
        b.left;
        b.right;
    }
    void node(const Binary& n) {
        expr(*n.left);
        expr(*n.right);
    }
    void node(const ast::Expr::Range& n) {
        expr(*n.lower);
        expr(*n.upper);
    }
    template <typename Unary>
    requires requires(Unary u) { u.operand; }
    void node(const Unary& n) { expr(*n.operand); }
    void node(const ast::Expr::Path& n) {
        if (n.start) expr(**n.start);
        for (const auto& s : n.steps) {
            if (const auto* a = std::get_if<ast::Step::Axis>(&s.step)) {
                exprs(a->predicates);
            } else {
                const auto& f = std::get<ast::Step::Filter>(s.step);
                expr(*f.primary);
                exprs(f.predicates);
            }
        }
    }
    void node(const ast::Expr::Filter& n) {
        expr(*n.base);
        exprs(n.predicates);
    }
    void node(const ast::Expr::Call& n) {
        calls.insert({n.name.ns.value_or(""), n.name.local, n.args.size()});
        exprs(n.args);
    }

    void xpath(const xp::XPath& x) { expr(x.expr()); }
    void parts(const schematron_engine::CompiledParts& ps) {
        for (const auto& p : ps) {
            std::visit(
                [this](const auto& part) {
                    using T = std::decay_t<decltype(part)>;
                    if constexpr (std::is_same_v<T, CompiledPart::NamePath>) xpath(part.path);
                    if constexpr (std::is_same_v<T, CompiledPart::ValueOf> ||
                                  std::is_same_v<T, CompiledPart::CopyOf>) {
                        xpath(part.select);
                    }
                    if constexpr (std::is_same_v<T, CompiledPart::Group>) parts(part.parts);
                },
                p.part);
        }
    }
    void lets(const std::vector<schematron_engine::CompiledLet>& ls) {
        for (const auto& l : ls) {
            if (const auto* e = std::get_if<schematron_engine::LetValue::Expr>(&l.value.value))
                xpath(e->expr);
            if (const auto* t = std::get_if<schematron_engine::LetValue::Typed>(&l.value.value))
                xpath(t->expr);
        }
    }
    void body(const xp::FnBody& b) {
        for (const auto& i : b) {
            std::visit(
                [this](const auto& in) {
                    using T = std::decay_t<decltype(in)>;
                    if constexpr (std::is_same_v<T, xp::FnInstr::Variable>) {
                        if (const auto* x = std::get_if<xp::XPath>(&in.value)) xpath(*x);
                    } else if constexpr (std::is_same_v<T, xp::FnInstr::VariableBody>) {
                        body(in.body);
                    } else if constexpr (std::is_same_v<T, xp::FnInstr::Choose>) {
                        for (const auto& br : in.branches) {
                            if (br.test) xpath(*br.test);
                            body(br.body);
                        }
                    } else if constexpr (std::is_same_v<T, xp::FnInstr::ForEach>) {
                        xpath(in.select);
                        body(in.body);
                    } else {
                        xpath(in.select);
                    }
                },
                i.instr);
        }
    }
    void validator(const Validator& v) {
        lets(v.lets);
        for (const auto& p : v.patterns) {
            if (p.documents) xpath(*p.documents);
            lets(p.lets);
            for (const auto& r : p.rules) {
                xpath(r.matcher.selector());
                if (r.subject) xpath(*r.subject);
                lets(r.lets);
                for (const auto& a : r.assertions) {
                    xpath(a.test);
                    if (a.subject) xpath(*a.subject);
                    parts(a.message);
                }
            }
        }
        for (const auto& d : v.diagnostics) parts(d.message);
        for (const auto& d : v.properties) parts(d.message);
        for (const auto& k : v.keys) {
            xpath(k.match_selector);
            if (k.use_expr) xpath(*k.use_expr);
        }
        for (const auto& [key, f] : v.functions) body(f.body);
    }
};

// Whether a call of the function (with empty arguments) reaches an
// implementation: only the resolution failures carry XPST0017.
bool resolves(const Validator& v, const CallKey& call) {
    const auto& [ns, local, arity] = call;
    if (v.functions.contains(xp::FunctionKey{ns, local, arity})) return true;
    xp::parser::StaticContext statics;
    statics.prefixes["f"] = ns;
    std::string text = fmt::format("f:{}(", local);
    for (std::size_t i = 0; i < arity; ++i) text += i ? ", ()" : "()";
    text += ")";
    auto expr = xp::XPath::compile(text, statics);
    if (!expr) {
        ADD_FAILURE() << text << ": " << expr.error().display();
        return false;
    }
    auto doc = schematron_xml::Document::parse("<a/>");
    auto result = expr->eval(xp::EvalContext::with_item(*doc, xp::value::XItem::node(0)));
    return result || result.error().code != "XPST0017";
}

TEST(RuleSetLint, EveryRuleSetLoadsCompletely) {
    for (const auto& set : RULE_SETS) {
        SCOPED_TRACE(set.dir);
        auto loaded = schematron_test::load_rule_set(set);
        ASSERT_TRUE(loaded) << loaded.error().display();
        for (const auto& d : loaded->load_diagnostics()) {
            ADD_FAILURE() << d.what << " at " << d.where << ": " << d.why;
        }
        const Validator& v = loaded->validator();

        std::size_t rules = 0, checks = 0;
        for (const auto& p : loaded->schema().patterns) {
            rules += p.rules.size();
            for (const auto& r : p.rules) checks += r.assertions.size();
        }
        EXPECT_EQ(v.inventory->rules.size(), rules);
        EXPECT_EQ(v.inventory->checks.size(), checks);
        EXPECT_GT(checks, 0u);

        std::set<CallKey> calls;
        CallCollector{calls}.validator(v);
        for (const auto& call : calls) {
            EXPECT_TRUE(resolves(v, call))
                << "{" << std::get<0>(call) << "}" << std::get<1>(call) << "#" << std::get<2>(call);
        }
    }
}

}  // namespace
