// Values kept for a run: which expressions are marked, and that answers from
// the memo equal fresh evaluations at every node, in the main document and in
// an appended one, errors included.

#include "eval_util.hpp"

#include <schematron_xpath/memo.hpp>

#include <functional>

namespace {

using namespace eval_test;
using sx::ast::Expr;
using sx::ast::Memo;

// Every marked expression of a tree as "kind:depth-first index".
std::string marks(const Expr& root) {
    std::string out;
    int index = 0;
    std::function<void(const Expr&)> walk = [&](const Expr& e) {
        const int at = index++;
        if (e.memo != Memo::None) {
            if (!out.empty()) out += ' ';
            out += (e.memo == Memo::ByRoot ? "root:" : "name:") + std::to_string(at);
        }
        auto steps = [&](const std::vector<sx::ast::Step>& list) {
            for (const auto& s : list) {
                if (const auto* a = std::get_if<sx::ast::Step::Axis>(&s.step)) {
                    for (const Expr& p : a->predicates) walk(p);
                } else {
                    const auto& f = std::get<sx::ast::Step::Filter>(s.step);
                    walk(*f.primary);
                    for (const Expr& p : f.predicates) walk(p);
                }
            }
        };
        std::visit(
            [&](const auto& n) {
                using T = std::decay_t<decltype(n)>;
                if constexpr (std::is_same_v<T, Expr::Path>) {
                    if (n.start) walk(**n.start);
                    steps(n.steps);
                } else if constexpr (std::is_same_v<T, Expr::Call>) {
                    for (const Expr& a : n.args) walk(a);
                } else if constexpr (std::is_same_v<T, Expr::Or> || std::is_same_v<T, Expr::And>) {
                    for (const Expr& a : n.operands) walk(a);
                } else if constexpr (std::is_same_v<T, Expr::GeneralComp>) {
                    walk(*n.left);
                    walk(*n.right);
                } else if constexpr (std::is_same_v<T, Expr::Quantified>) {
                    for (const auto& b : n.bindings) walk(*b.expr);
                    walk(*n.satisfies);
                }
            },
            e.node);
    };
    walk(root);
    return out;
}

struct MarkCase {
    const char* expr;
    const char* marks;
};

TEST(Memo, MarksTheLargestExpressionsThatDependOnRootOrNameAlone) {
    const MarkCase cases[] = {
        {"count(//b)", "root:0"},
        {"exists(//b[c = 'y']) or exists(/a/e)", "root:0"},
        {"count(//b) = count(b)", "root:1"},
        // A variable, current(), position(), the clock, keys: never.
        {"count(//b[. = $v])", ""},
        {"//b[. = current()]", ""},
        {"//b[position() = 1]", "root:0"},
        {"string(current-date()) = string(//e[1])", "root:3"},
        {"exists(key('k', 'x'))", ""},
        // A variable bound inside the expression is part of it.
        {"some $x in //e satisfies $x = 20", "root:0"},
        {"every $x in e satisfies $x = //e[1]", "root:4"},
        {"for $x in //e return $x + count(//b)", "root:0"},
        {"e[some $x in //b satisfies $x = .]", "root:2"},
        // The context node's name alone; lang() and string() read more.
        {"ends-with(name(), 'd') and not(ancestor::b)", "name:1"},
        {"local-name() = 'd' or lang('de')", "name:1"},
        {"string() = 'x'", ""},
        // Inside a predicate, the predicate's own focus.
        {"b[name() = 'b' and c]", "name:2"},
        {"/", ""},
        {"user:f(//b)", "root:1"},
    };
    auto context = static_context();
    context.prefixes["user"] = "urn:user";
    for (const auto& c : cases) {
        auto x = sx::XPath::compile(c.expr, context);
        ASSERT_TRUE(x) << c.expr;
        EXPECT_EQ(marks(x->expr()), c.marks) << c.expr;
    }
}

TEST(Memo, AnswersEqualFreshEvaluationsAtEveryNode) {
    schematron_xml::Document doc = parse_doc(FIXTURE);
    const char* const list = "<list><code>S</code><code>Z</code><b>q</b></list>";
    ASSERT_TRUE(doc.append_external("list.xml", list));
    const char* const expressions[] = {
        "count(//b)",
        "string-join(//b/@id, ',')",
        "exists(//c[. = 'z']) or count(/*/*) > 5",
        "ends-with(name(), 'd') or name() = 'code'",
        "local-name() = 'b' and @id = '2'",
        "namespace-uri() = 'urn:p' and . = '5'",
        "(//e)[3] div 0",
        "//e[1] + xs:integer(name())",
    };
    sx::EvalMemo memo(doc);
    for (const char* text : expressions) {
        auto x = sx::XPath::compile(text, static_context());
        ASSERT_TRUE(x) << text;
        // Twice over every node: the second round answers from the memo.
        for (int round = 0; round < 2; ++round) {
            for (sv::NodeId n = 0; n < doc.size(); ++n) {
                auto plain = sx::EvalContext::with_item(doc, sv::XItem::node(n));
                auto kept = plain;
                kept.memo = &memo;
                EXPECT_EQ(result_text(doc, x->eval(kept)), result_text(doc, x->eval(plain)))
                    << text << " at " << doc.location(n);
                auto b_plain = x->eval_boolean(plain);
                auto b_kept = x->eval_boolean(kept);
                ASSERT_EQ(b_plain.has_value(), b_kept.has_value()) << text;
                if (b_plain) {
                    EXPECT_EQ(*b_plain, *b_kept) << text << " at " << doc.location(n);
                } else {
                    EXPECT_EQ(b_plain.error().display(), b_kept.error().display()) << text;
                }
            }
        }
    }
    EXPECT_FALSE(memo.values().empty());
    EXPECT_FALSE(memo.booleans().empty());
}

TEST(Memo, BelongsToOneDocument) {
    schematron_xml::Document doc = parse_doc("<a><b/><b/></a>");
    schematron_xml::Document other = parse_doc("<a><b/></a>");
    sx::EvalMemo memo(doc);
    auto x = sx::XPath::compile("count(//b)", static_context());
    ASSERT_TRUE(x);
    auto context = sx::EvalContext::with_item(doc, sv::XItem::node(0));
    context.memo = &memo;
    EXPECT_EQ(result_text(doc, x->eval(context)), "xs:integer(2)");
    auto elsewhere = sx::EvalContext::with_item(other, sv::XItem::node(0));
    elsewhere.memo = &memo;
    EXPECT_EQ(result_text(other, x->eval(elsewhere)), "xs:integer(1)");
}

}  // namespace
