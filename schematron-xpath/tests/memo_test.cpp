// Values kept for a run: which expressions are marked, and that answers from
// the memo equal fresh evaluations at every node, in the main document and in
// an appended one, errors included.

#include "eval_util.hpp"

#include <schematron_xpath/memo.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <span>

namespace {

using namespace eval_test;
using sx::ast::Expr;
using sx::ast::Memo;

// The expressions compiled in the test's static context; stops the test
// program on one that does not compile.
std::vector<sx::XPath> compile_all(std::span<const char* const> expressions) {
    std::vector<sx::XPath> compiled;
    for (const char* text : expressions) {
        auto x = sx::XPath::compile(text, static_context());
        if (!x) {
            ADD_FAILURE() << text << ": " << x.error().display();
            std::abort();
        }
        compiled.push_back(std::move(*x));
    }
    return compiled;
}

// The slots the compiled expressions share, taken as one rule set.
sx::NodeMemoSlots shared_slots(const std::vector<sx::XPath>& compiled) {
    std::vector<const Expr*> trees;
    for (const auto& x : compiled) trees.push_back(&x.expr());
    return sx::share_node_memos(trees);
}

std::ptrdiff_t slots_given(const sx::NodeMemoSlots& slots) {
    return std::count_if(slots.begin(), slots.end(), [](auto s) { return s != 0; });
}

// Every expression at every node of the document, twice over, gives with the
// memo what it gives without: value, truth value and error alike.
void expect_kept_equals_fresh(const schematron_xml::Document& doc,
                              const std::vector<sx::XPath>& compiled, sx::EvalMemo& memo) {
    for (int round = 0; round < 2; ++round) {
        for (const auto& x : compiled) {
            for (sv::NodeId n = 0; n < doc.size(); ++n) {
                auto plain = sx::EvalContext::with_item(doc, sv::XItem::node(n));
                auto kept = plain;
                kept.memo = &memo;
                EXPECT_EQ(result_text(doc, x.eval(kept)), result_text(doc, x.eval(plain)))
                    << x.source() << " at " << doc.location(n);
                auto b_plain = x.eval_boolean(plain);
                auto b_kept = x.eval_boolean(kept);
                ASSERT_EQ(b_plain.has_value(), b_kept.has_value()) << x.source();
                if (b_plain) {
                    EXPECT_EQ(*b_plain, *b_kept) << x.source() << " at " << doc.location(n);
                } else {
                    EXPECT_EQ(b_plain.error().display(), b_kept.error().display()) << x.source();
                }
            }
        }
    }
}

// Every marked expression of a tree as "kind:depth-first index".
std::string marks(const Expr& root) {
    std::string out;
    int index = 0;
    std::function<void(const Expr&)> walk = [&](const Expr& e) {
        const int at = index++;
        if (e.memo != Memo::None) {
            if (!out.empty()) out += ' ';
            const char* kind = e.memo == Memo::ByRoot   ? "root:"
                               : e.memo == Memo::ByName ? "name:"
                                                        : "node:";
            out += kind + std::to_string(at);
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
        // Inside, a predicate on its node alone.
        {"exists(//b[c = 'y']) or exists(/a/e)", "root:0 node:4"},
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
        {"e[some $x in //b satisfies $x = .]", "node:1 root:2"},
        // The context node's name alone; lang() and string() read more.
        {"ends-with(name(), 'd') and not(ancestor::b)", "name:1"},
        {"local-name() = 'd' or lang('de')", "name:1"},
        {"string() = 'x'", ""},
        // Inside a predicate, the predicate's own focus.
        {"b[name() = 'b' and c]", "node:1 name:2"},
        // Predicates on the node alone, unless they read a position or the
        // outside, or are a bare child test.
        {"b[string-length(@id) > 0]", "node:1"},
        {"b[c][@id = $v]", ""},
        // A comparison operand on the node alone, where the other side reads
        // a variable.
        {"//b[c/@id = $v]", "node:3"},
        {"some $x in //e satisfies b[xs:integer(c) = $x]", "root:1 node:5"},
        {"b[. = current()]", ""},
        {"b[count(c) = last()]", ""},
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

TEST(Memo, EqualExpressionsShareTheirIdUnderTheSameBindings) {
    auto context = static_context();
    auto id_of_predicate = [](const sx::XPath& x) {
        const auto& path = std::get<Expr::Path>(x.expr().node);
        const auto& step = std::get<sx::ast::Step::Axis>(path.steps.back().step);
        return step.predicates.at(0).memo_id;
    };
    auto a = sx::XPath::compile("//b[c = 'y']/@id", context);
    auto b = sx::XPath::compile("e/b[c = 'y']", context);
    auto c = sx::XPath::compile("//b[c = 'z']", context);
    auto other = context;
    other.prefixes["q"] = "urn:q";
    auto d = sx::XPath::compile("e/b[c = 'y']", other);
    ASSERT_TRUE(a && b && c && d);
    const auto& pa = std::get<Expr::Path>(a->expr().node);
    const auto& sa = std::get<sx::ast::Step::Axis>(pa.steps[0].step);
    EXPECT_NE(sa.predicates.at(0).memo_id, 0u);
    EXPECT_EQ(sa.predicates.at(0).memo_id, id_of_predicate(*b));
    EXPECT_NE(id_of_predicate(*b), id_of_predicate(*c));
    EXPECT_NE(id_of_predicate(*b), id_of_predicate(*d));
}

TEST(Memo, KeepsSharedNodePredicatesWithTheAnswersOfFreshEvaluations) {
    schematron_xml::Document doc = parse_doc(FIXTURE);
    const char* const expressions[] = {
        "count(b[c = 'z']) + count(//b[c = 'z'])",
        "exists(b[c = 'z'])",
        "//b[xs:integer(@id) * 2 = 4]/@id",
        "exists(*[xs:integer(@id) * 2 = 4])",
        "//*[xs:integer(.) > 4]",
        "string(*[xs:integer(.) > 4][1])",
    };
    const std::vector<sx::XPath> compiled = compile_all(expressions);
    const sx::NodeMemoSlots slots = shared_slots(compiled);
    EXPECT_EQ(slots_given(slots), 3);
    sx::EvalMemo memo(doc, &slots);
    expect_kept_equals_fresh(doc, compiled, memo);
    // The shared predicate on the second b is known true, on the first false;
    // the failing cast ("x" as an integer) is never kept.
    const auto& path = std::get<Expr::Path>(compiled[2].expr().node);
    const auto& step = std::get<sx::ast::Step::Axis>(path.steps[0].step);
    const std::uint64_t id = step.predicates.at(0).memo_id;
    ASSERT_TRUE(memo.kept(id));
    std::vector<sv::NodeId> bs;
    for (sv::NodeId n = 0; n < doc.size(); ++n) {
        if (doc.node(n).kind == schematron_xml::NodeKind::Element && doc.name(n)->local == "b")
            bs.push_back(n);
    }
    ASSERT_EQ(bs.size(), 2u);
    EXPECT_EQ(memo.node_answer(id, bs[0]), std::optional<bool>(false));
    EXPECT_EQ(memo.node_answer(id, bs[1]), std::optional<bool>(true));
    const auto& any = std::get<Expr::Path>(compiled[4].expr().node);
    const auto& any_step = std::get<sx::ast::Step::Axis>(any.steps[0].step);
    const sv::NodeId root_element = *doc.root_element();
    EXPECT_EQ(memo.node_answer(any_step.predicates.at(0).memo_id, root_element), std::nullopt);
}

TEST(Memo, KeepsSharedComparisonOperandsWithTheValuesOfFreshEvaluations) {
    schematron_xml::Document doc = parse_doc(FIXTURE);
    const char* const expressions[] = {
        "some $v in (1, 2, 3) satisfies exists(*[xs:integer(@id) * 2 = $v * 2])",
        "for $v in (2, 4) return count(//*[xs:integer(@id) * 2 = $v])",
        "every $v in ('x', '5') satisfies *[string(.) = $v]",
        "some $w in ('5', 'x') satisfies //*[string(.) = $w]",
    };
    const std::vector<sx::XPath> compiled = compile_all(expressions);
    const sx::NodeMemoSlots slots = shared_slots(compiled);
    EXPECT_EQ(slots_given(slots), 2);
    sx::EvalMemo memo(doc, &slots);
    expect_kept_equals_fresh(doc, compiled, memo);
    EXPECT_FALSE(memo.node_values().empty());
}

// Forty items with a code, a decimal and a text that is a decimal in all but
// one; the fifth item has two codes, the last no code.
std::string index_fixture() {
    std::string text = "<r>";
    for (int i = 0; i < 40; ++i) {
        const char* code = i % 3 == 0 ? "S" : i % 3 == 1 ? " Z " : "AE";
        text += "<i id='" + std::to_string(i) + "'>";
        if (i != 39) text += std::string("<c>") + code + "</c>";
        if (i == 4) text += "<c>S</c>";
        text += "<q>" + std::string(i % 2 == 0 ? "25.0" : "15") + "</q>";
        text += "<p>" + std::string(i == 30 ? "x" : i % 2 == 0 ? "25" : "15.00") + "</p></i>";
    }
    return text + "</r>";
}

// Where a path's predicate is answered from a value index, and the prefix.
std::string index_point(const sx::XPath& x) {
    const auto* path = std::get_if<Expr::Path>(&x.expr().node);
    if (!path || !path->index) return "-";
    const auto& p = *path->index;
    return std::to_string(p.step) + "." + std::to_string(p.predicate) +
           (p.op_left ? " left" : " right") + (p.by_root ? " root" : " node");
}

TEST(Memo, IndexPointsAreEqualityTestsOfANodeValueAgainstALiteralOrAVariable) {
    // "//i" is one step, descendant::i.
    const MarkCase cases[] = {
        {"//i[c = 'S']", "0.0 left root"},
        {"//i[c = 'S']/c[. = 'S']", "1.0 left root"},
        {"//i[c = 'S'][xs:decimal(q) = $r]", "0.1 left root"},
        {"/r/i[$r = xs:decimal(q)]", "1.0 right root"},
        {"../i[c = 'S']/q", "1.0 left node"},
        // The later point's prefix reads $r.
        {"//i[c = $r]/c[. = 'S']", "0.0 left root"},
        {"//i[c = $r][xs:decimal(q) = 25]", "0.0 left root"},
        {"//i[c = 'S'][position() = 1]", "-"},
        {"//i[c = 'S'][2]", "-"},
        {"//i[c != 'S']", "-"},
        {"//i[c = current()]", "-"},
        {"//i[c = @id]", "-"},
        {"//i[. = 'S']", "0.0 left root"},
        {"//i[string(position()) = '1']", "-"},
    };
    for (const auto& c : cases) {
        auto x = sx::XPath::compile(c.expr, static_context());
        ASSERT_TRUE(x) << c.expr;
        EXPECT_EQ(index_point(*x), c.marks) << c.expr;
    }
}

TEST(Memo, IndexedPredicatesAnswerAsFreshEvaluationsErrorsIncluded) {
    schematron_xml::Document doc = parse_doc(index_fixture());
    const char* const expressions[] = {
        "count(//i[c = 'S'])",
        "//i[normalize-space(c) = 'Z']/@id",
        "string-join(//i[c = ('S', 'AE')]/@id, ',')",
        "for $r in (25, 15.0, 7) return count(//i[xs:decimal(q) = $r])",
        "for $r in (25, 15.0) return count(//i[xs:decimal(p) = $r])",
        "some $k in ('S', 'Z') satisfies exists(//i[c = $k][xs:decimal(q) > 20])",
        "exists(//i[c = 'S'][xs:decimal(p) = 25])",
        "exists(//i[c = 'S'][xs:decimal(p) = 7])",
        "count(//i[xs:decimal(q) = 'S'])",
        "count(//i[c = 25])",
        "count(//i[c = ()])",
        "count(//i[c = xs:untypedAtomic('AE')])",
        "count(//i[xs:decimal(q) = 25.0]/c)",
        "count(//i[q = 15])",
        "sum(../i[c = 'S']/xs:decimal(q))",
        "exists(/r/i[normalize-space(c) = 'Z'][c = 'S'])",
        "every $k in ('S', 'AE') satisfies //i[c = $k]/c[. = $k]",
        "boolean(self::i[c = 'S'])",
        "boolean(self::i[normalize-space(c) = 'Z'])",
        // Keys made from text-form calls: a failure at one node, several
        // calls deep, keys of typed values.
        "count(//i[upper-case(normalize-space(c)) = 'Z'])",
        "//i[concat(normalize-space(q), '!') = '15!']/@id",
        "count(//i[string(p) = '25'])",
        "count(//i[substring-before(p, '.') = '15'])",
        "count(//i[lower-case(@id) = 7])",
        "for $k in ('S', 'AE') return count(//i[string(q) = '15'][lower-case(p) = $k])",
        // Keys from paths ending in a text-form call: several texts at one
        // node, a failure at one node, none at another.
        "count(//i[c/normalize-space(.) = 'Z'])",
        "count(//i[self::i/upper-case(c) = 'AE'])",
        "//i[q/string(.) = '15'][p/lower-case(.) = '25']/@id",
        "for $k in ('S', 'AE') return count(//i[c/normalize-space(.) = $k])",
    };
    const std::vector<sx::XPath> compiled = compile_all(expressions);
    const sx::NodeMemoSlots slots = shared_slots(compiled);
    sx::EvalMemo memo(doc, &slots);
    expect_kept_equals_fresh(doc, compiled, memo);
    // Indexes of codes and of decimals were made; the one of the text with
    // "x" in it failed.
    std::size_t made = 0;
    std::size_t failed = 0;
    for (const auto& [key, index] : memo.value_indexes()) ++(index.failed ? failed : made);
    EXPECT_GE(made, 3u);
    EXPECT_GE(failed, 1u);
}

TEST(Memo, AnIndexedLiteralTestKeepsItsAnswersAtEveryNodeOfTheSet) {
    schematron_xml::Document doc = parse_doc(index_fixture());
    const char* const expressions[] = {"count(//i[c = 'S'])", "exists(self::i[c = 'S'])"};
    const std::vector<sx::XPath> compiled = compile_all(expressions);
    const sx::NodeMemoSlots slots = shared_slots(compiled);
    sx::EvalMemo memo(doc, &slots);
    auto context = sx::EvalContext::with_item(doc, sv::XItem::node(0));
    context.memo = &memo;
    EXPECT_EQ(result_text(doc, compiled[0].eval(context)), "xs:integer(14)");
    const auto& count = std::get<Expr::Call>(compiled[0].expr().node);
    const auto& path = std::get<Expr::Path>(count.args.at(0).node);
    const std::uint64_t id =
        std::get<sx::ast::Step::Axis>(path.steps.back().step).predicates.at(0).memo_id;
    ASSERT_TRUE(memo.kept(id));
    // Every item was answered from the index, none tested apart.
    int items = 0;
    for (sv::NodeId n = 0; n < doc.size(); ++n) {
        if (doc.node(n).kind != schematron_xml::NodeKind::Element || doc.name(n)->local != "i")
            continue;
        ++items;
        auto plain = sx::EvalContext::with_item(doc, sv::XItem::node(n));
        EXPECT_EQ(memo.node_answer(id, n), std::optional<bool>(*compiled[1].eval_boolean(plain)))
            << doc.location(n);
    }
    EXPECT_EQ(items, 40);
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

namespace {

// Every node of the fixture and of an appended document, then a step that
// reads nothing of its focus but "/": evaluated once per document, its value
// is the value of the same step evaluated at each node ("if (. is .)" makes
// the step read its context item, so it is evaluated at every node).
TEST(StepByRoot, AStepThatReadsOnlyTheDocumentGivesWhatItGivesAtEveryNode) {
    schematron_xml::Document doc = parse_doc(FIXTURE);
    ASSERT_TRUE(doc.append_external("list.xml", "<list><b id='9'/><c>y</c><b id='8'/></list>"));
    const char* const steps[] = {
        "//b",                          // several per document, in document order
        "/*",                           // one per document
        "//b | //c",                    // a union, both documents
        "(//b)[last()]",                // a predicate on positions of its own
        "/*/b[@id = $v]",               // a variable
        "//b[@id = current()/@id]",     // current() is the same for every node
        "//p:d/@p:q",                   // prefixed names
        "$v",                           // an atomic value, once per node
        "//b/@id/string()",             // atomic values of each document, once per node
        "if (/list) then 'x' else /*",  // nodes in one document, atomic in the other
        "xs:integer(/*/p:d) + 1",
        "xs:integer('x')",  // an error
    };
    auto vars = std::make_shared<sx::VarMap>();
    (*vars)[sx::VarName{std::nullopt, "v"}] =
        sx::Sequence{sv::XItem::atomic(sv::Atomic::string("2"))};
    auto b = sx::XPath::compile("(//b)[2]", static_context());
    ASSERT_TRUE(b);
    const auto found = b->eval(sx::EvalContext::with_item(doc, sv::XItem::node(0)));
    ASSERT_TRUE(found && found->size() == 1);
    const sv::XItem second_b = (*found)[0];
    for (const char* step : steps) {
        for (const char* from :
             {"descendant-or-self::node()", "(//node(), doc('list.xml')//node())",
              "doc('list.xml')//*", "//e"}) {
            auto shared = sx::XPath::compile(fmt::format("{}/({})", from, step), static_context());
            auto plain = sx::XPath::compile(
                fmt::format("{}/(if (. is .) then ({}) else ())", from, step), static_context());
            ASSERT_TRUE(shared && plain) << step;
            auto context = sx::EvalContext::with_item(doc, sv::XItem::node(0));
            context.variables = vars;
            context.current = second_b;
            EXPECT_EQ(result_text(doc, shared->eval(context)),
                      result_text(doc, plain->eval(context)))
                << from << "/(" << step << ")";
        }
    }
}

// Once per document, not once per node: steps that grow with the nodes, not
// with their square; and the same compiled path on another document gives
// that document's nodes.
TEST(StepByRoot, IsEvaluatedOncePerDocumentOfEachRun) {
    std::string text = "<r>";
    for (int i = 0; i < 2000; ++i) text += "<l k='" + std::to_string(i % 3) + "'/>";
    text += "</r>";
    schematron_xml::Document doc = parse_doc(text);
    schematron_xml::Document other = parse_doc("<r><l k='1'/><m/><l k='1'/></r>");
    auto x =
        sx::XPath::compile("count(descendant-or-self::node()/(/r/l[@k = $v]))", static_context());
    ASSERT_TRUE(x);
    auto vars = std::make_shared<sx::VarMap>();
    (*vars)[sx::VarName{std::nullopt, "v"}] =
        sx::Sequence{sv::XItem::atomic(sv::Atomic::string("1"))};
    sx::EvalBudget budget(1'000'000'000, 1'000'000'000);
    auto context = sx::EvalContext::with_item(doc, sv::XItem::node(0));
    context.variables = vars;
    context.budget = &budget;
    EXPECT_EQ(result_text(doc, x->eval(context)), "xs:integer(667)");
    EXPECT_LT(budget.steps_used(), 50'000u);
    auto elsewhere = sx::EvalContext::with_item(other, sv::XItem::node(0));
    elsewhere.variables = vars;
    EXPECT_EQ(result_text(other, x->eval(elsewhere)), "xs:integer(2)");
}

// Atomic values shared by the context nodes are still copied for each of
// them, and the copies count against the size a value may take.
TEST(StepByRoot, CopiesOfAnAtomicValueCountAgainstTheBudget) {
    std::string text = "<r>";
    for (int i = 0; i < 2000; ++i) text += "<l/>";
    text += "</r>";
    schematron_xml::Document doc = parse_doc(text);
    auto x = sx::XPath::compile("count(descendant-or-self::node()/(1 to 1000))", static_context());
    ASSERT_TRUE(x);
    sx::EvalBudget budget(1'000'000'000, 1 << 20);
    auto context = sx::EvalContext::with_item(doc, sv::XItem::node(0));
    context.budget = &budget;
    EXPECT_FALSE(x->eval(context));
    EXPECT_TRUE(budget.spent());
}

}  // namespace
