// The evaluator's short-cuts against its general way: every case evaluated
// once compiled (with the marks after parsing that open the short-cuts) and
// once from the bare parse (none of them), with the same result or error.

#include "eval_util.hpp"

#include <schematron_xpath/parser.hpp>

namespace {

using namespace eval_test;

// Empty and typed values, several nodes under several parents, untyped
// texts that are no numbers, NaN and white space.
const char* const FAST_PATH_DOC =
    "<r><a><b i='1'>x</b><b i='2'> y </b><c/></a><a><b>z</b><b i='NaN'>NaN</b></a>"
    "<d>5</d><d>5.0</d><e/><f> </f><g>2026-01-31</g></r>";

struct FastAndGeneral {
    std::string general;
    std::string fast;
    bool chain = false;  // the compiled expression is a node chain
};

FastAndGeneral evaluate_both(const schematron_xml::Document& doc, std::string_view text,
                             bool boolean) {
    auto context = sx::EvalContext::with_item(doc, sv::XItem::node(*doc.root_element()));
    const sx::eval::Focus focus{context.item, 1, 1};
    auto compiled = sx::XPath::compile(text, static_context());
    EXPECT_TRUE(compiled.has_value()) << text;
    auto bare = sx::parser::parse(text, static_context());
    EXPECT_TRUE(bare.has_value()) << text;
    if (!compiled || !bare) return {};
    const auto prefixes = static_context().prefixes;
    const sv::NamespaceBindings namespaces(prefixes.begin(), prefixes.end());
    sx::eval::Ev general(context, namespaces);
    FastAndGeneral out;
    if (boolean) {
        auto as_text = [](const sv::Result<bool>& r) {
            return r ? std::string(*r ? "true" : "false") : "ERR " + r.error().display();
        };
        out.general = as_text(general.eval_ebv(*bare, focus));
        out.fast = as_text(compiled->eval_boolean(context));
    } else {
        out.general = result_text(doc, general.eval(*bare, focus));
        out.fast = result_text(doc, compiled->eval(context));
    }
    const auto* path = std::get_if<sx::ast::Expr::Path>(&compiled->expr().node);
    out.chain = path && path->node_chain;
    return out;
}

TEST(FastPaths, NodeChainsSelectAsStepByStep) {
    const schematron_xml::Document doc = parse_doc(FAST_PATH_DOC);
    struct Case {
        const char* expr;
        bool chain;
        const char* expected;
    };
    const Case cases[] = {
        {"a/b", true, "/r[1]/a[1]/b[1], /r[1]/a[1]/b[2], /r[1]/a[2]/b[1], /r[1]/a[2]/b[2]"},
        {"a/b/@i", true, "/r[1]/a[1]/b[1]/@i, /r[1]/a[1]/b[2]/@i, /r[1]/a[2]/b[2]/@i"},
        {"a/b[@i]", true, "/r[1]/a[1]/b[1], /r[1]/a[1]/b[2], /r[1]/a[2]/b[2]"},
        {"a/b[. = 'z']", true, "/r[1]/a[2]/b[1]"},
        {"a/self::a/b[not(@i)]", true, "/r[1]/a[2]/b[1]"},
        {"a/c/b", true, ""},
        {"zz/b", true, ""},
        {"a/@*", true, ""},
        {"e", true, "/r[1]/e[1]"},
        {"a/*", true,
         "/r[1]/a[1]/b[1], /r[1]/a[1]/b[2], /r[1]/a[1]/c[1], /r[1]/a[2]/b[1], /r[1]/a[2]/b[2]"},
        {"a/b/text()", true,
         "/r[1]/a[1]/b[1]/text()[1], /r[1]/a[1]/b[2]/text()[1], /r[1]/a[2]/b[1]/text()[1], "
         "/r[1]/a[2]/b[2]/text()[1]"},
        // A predicate that fails: the same error at the same node.
        {"a/b[xs:decimal(@i) > 1]", true, "ERR FORG0001: cannot cast 'NaN' to xs:decimal"},
        // Not chains: a predicate before the last step, one reading the
        // position, a reverse or descending axis.
        {"a[b]/b", false, "/r[1]/a[1]/b[1], /r[1]/a[1]/b[2], /r[1]/a[2]/b[1], /r[1]/a[2]/b[2]"},
        {"a/b[2]", false, "/r[1]/a[1]/b[2], /r[1]/a[2]/b[2]"},
        {"a/b/..", false, "/r[1]/a[1], /r[1]/a[2]"},
        {"a//b", false, "/r[1]/a[1]/b[1], /r[1]/a[1]/b[2], /r[1]/a[2]/b[1], /r[1]/a[2]/b[2]"},
    };
    for (const Case& c : cases) {
        const FastAndGeneral both = evaluate_both(doc, c.expr, false);
        EXPECT_EQ(both.fast, both.general) << c.expr;
        EXPECT_EQ(both.general, c.expected) << c.expr;
        EXPECT_EQ(both.chain, c.chain) << c.expr;
    }
}

TEST(FastPaths, ComparisonsWithALiteralAsInFull) {
    const schematron_xml::Document doc = parse_doc(FAST_PATH_DOC);
    struct Case {
        const char* expr;
        const char* expected;
    };
    const Case cases[] = {
        // Untyped node values against a string, a number, white space.
        {"d = '5'", "true"},
        {"d = 5", "true"},
        {"d[2] = '5'", "false"},
        {"d = 5.0", "true"},
        {"a/b = 'z'", "true"},
        {"a/b != ''", "true"},
        {"e = ''", "true"},
        {"e != ''", "false"},
        {"f = ' '", "true"},
        {"g = '2026-01-31'", "true"},
        // Nothing selected.
        {"zz = 'x'", "false"},
        {"zz != 'x'", "false"},
        {"a/c/b = ''", "false"},
        // Several nodes: the first hit ends the comparison, a text that is no
        // number fails it before any hit, NaN equals nothing.
        {"a/b/@i = 2", "true"},
        {"a/b/@i = 3", "false"},
        {"a/b/@i != 1", "true"},
        {"a/b/@i = 'NaN'", "true"},
        {"a/b = 1", "ERR FORG0001: cannot cast 'x' to xs:double"},
        {"a[2]/b[2] = 0", "false"},
        {"a[2]/b[2] != 0", "true"},
        // Typed values on the left, a sequence of both kinds, a filtered path.
        {"count(a/b) = 4", "true"},
        {"number(a[2]/b[2]) = 1", "false"},
        {"normalize-space(a/b[2]) != ''", "ERR XPTY0004: expected at most one item"},
        {"(a/b/@i, 5) = 5", "true"},
        {"a/b[@i] = 'z'", "false"},
        {"a/b[xs:decimal(@i) > 1] = 'x'", "ERR FORG0001: cannot cast 'NaN' to xs:decimal"},
        {"xs:date(g) = '2026-01-31'", "ERR XPTY0004: cannot compare xs:date and xs:string"},
        // normalize-space() of a chain: no node, one, several.
        {"normalize-space(f) = ''", "true"},
        {"normalize-space(e) != ''", "false"},
        {"normalize-space(zz) = ''", "true"},
        {"normalize-space(a/c) = ''", "true"},
        {"normalize-space(g) = '2026-01-31'", "true"},
        {"normalize-space(d) = '5'", "ERR XPTY0004: expected at most one item"},
        {"normalize-space(a/b/@i) != ''", "ERR XPTY0004: expected at most one item"},
        {"normalize-space(e) = 0", "ERR XPTY0004: cannot compare xs:string and xs:integer"},
        // The literal on the left.
        {"'z' = a/b", "true"},
        {"1 = a/b", "ERR FORG0001: cannot cast 'x' to xs:double"},
    };
    for (const Case& c : cases) {
        const FastAndGeneral both = evaluate_both(doc, c.expr, true);
        EXPECT_EQ(both.fast, both.general) << c.expr;
        EXPECT_EQ(both.general, c.expected) << c.expr;
    }
}

// A boolean evaluation from the root element in a fresh evaluator: its
// result or error and the budget steps it took.
struct Limited {
    std::string result;
    std::uint64_t steps = 0;
    bool operator==(const Limited&) const = default;
};

Limited evaluate_limited(const schematron_xml::Document& doc, const sx::ast::Expr& expr,
                         std::optional<sx::EvalBudget> budget, std::uint64_t depth) {
    auto context = sx::EvalContext::with_item(doc, sv::XItem::node(*doc.root_element()));
    if (budget) context.budget = &*budget;
    const auto prefixes = static_context().prefixes;
    const sv::NamespaceBindings namespaces(prefixes.begin(), prefixes.end());
    sx::eval::Ev ev(context, namespaces);
    ev.depth = depth;
    const auto r = ev.eval_ebv(expr, sx::eval::Focus{context.item, 1, 1});
    Limited out{r ? std::string(*r ? "true" : "false") : "ERR " + r.error().display(), 0};
    if (budget) out.steps = budget->steps_used();
    return out;
}

// Each case from the compiled tree and from the bare parse: the same result
// or error, the same budget steps, the same failure with fewer steps, with a
// smaller value size and at the nesting limit.
void expect_as_in_full(const schematron_xml::Document& doc, const char* expr,
                       const char* expected) {
    auto compiled = sx::XPath::compile(expr, static_context());
    auto bare = sx::parser::parse(expr, static_context());
    ASSERT_TRUE(compiled && bare) << expr;
    const Limited general = evaluate_limited(doc, *bare, std::nullopt, 0);
    EXPECT_EQ(general.result, expected) << expr;
    EXPECT_EQ(evaluate_limited(doc, compiled->expr(), std::nullopt, 0), general) << expr;
    const std::uint64_t steps =
        evaluate_limited(doc, *bare, sx::EvalBudget(1'000'000, 1 << 20), 0).steps;
    for (std::uint64_t limit : {steps, steps - 1, steps / 2}) {
        for (std::uint64_t bytes :
             {std::uint64_t{1} << 20, sizeof(sv::XItem) + 2, 2 * sizeof(sv::XItem) - 1}) {
            EXPECT_EQ(evaluate_limited(doc, compiled->expr(), sx::EvalBudget(limit, bytes), 0),
                      evaluate_limited(doc, *bare, sx::EvalBudget(limit, bytes), 0))
                << expr << " steps " << limit << " bytes " << bytes;
        }
    }
    for (std::uint64_t depth = 1; depth <= 5; ++depth) {
        const std::uint64_t at = sx::eval::MAX_DEPTH - depth;
        EXPECT_EQ(evaluate_limited(doc, compiled->expr(), std::nullopt, at),
                  evaluate_limited(doc, *bare, std::nullopt, at))
            << expr << " depth " << at;
    }
}

TEST(FastPaths, TextFormsAsInFull) {
    const schematron_xml::Document doc = parse_doc(FAST_PATH_DOC);
    struct Case {
        const char* expr;
        const char* expected;
    };
    const Case cases[] = {
        // Calls in their text form: nested, on ".", no node, one, several.
        {"upper-case(a[2]/b[1]) = 'Z'", "true"},
        {"normalize-space(upper-case(a/b[2])) = 'Y'", "ERR XPTY0004: expected at most one item"},
        {"normalize-space(upper-case(f)) = ''", "true"},
        {"lower-case(normalize-space(zz)) != ''", "false"},
        {"string(normalize-space(e)) = ''", "true"},
        {"lower-case(string(g)) = '2026-01-31'", "true"},
        {"normalize-space(.) = 'x y zNaN55.0 2026-01-31'", "true"},
        {"upper-case(a/b) = 'X'", "ERR XPTY0004: expected at most one item"},
        {"upper-case(a/b/@i) = ''", "ERR XPTY0004: expected at most one item"},
        {"upper-case(d[1]) = 5", "ERR XPTY0004: cannot compare xs:string and xs:integer"},
        {"upper-case(normalize-space(d)) = '5'", "ERR XPTY0004: expected at most one item"},
        // Paths ending in one: a text per node, a failure at any node fails
        // the whole, even after a hit.
        {"a/b/normalize-space(.) = 'y'", "true"},
        {"a/b/upper-case(.) = 'NAN'", "true"},
        {"a/b/@i/string(.) = 'NaN'", "true"},
        {"a/b/normalize-space(.) = 'q'", "false"},
        {"a/normalize-space(c) = ''", "true"},
        {"a/normalize-space(b) = 'x'", "ERR XPTY0004: expected at most one item"},
        {"zz/normalize-space(.) != ''", "false"},
        {"a/c/b/upper-case(.) = ''", "false"},
        {"f/normalize-space(upper-case(.)) = ''", "true"},
        {"d/normalize-space(.) = 5", "ERR XPTY0004: cannot compare xs:string and xs:integer"},
        {"a/b/string(@i) != ''", "true"},
        // Functions of two texts and more, in order: every argument is
        // evaluated before any is read.
        {"contains(g, '-01-')", "true"},
        {"starts-with(normalize-space(f), '')", "true"},
        {"ends-with(g, '31')", "true"},
        {"contains(a/b, upper-case(e))", "ERR XPTY0004: expected at most one item"},
        {"contains(e, a/b)", "ERR XPTY0004: expected at most one item"},
        {"starts-with(zz, '')", "true"},
        {"concat(' ', normalize-space(f), 'x', e, ' ') = ' x '", "true"},
        {"concat(a/b, 'x') = 'x'", "ERR XPTY0004: expected at most one item"},
        {"substring-after(g, '-') = '01-31'", "true"},
        {"substring-before(g, '') = ''", "true"},
        {"substring-after(zz, 'x') = ''", "true"},
        {"a/b/substring-before(., 'a') = 'N'", "true"},
        {"string-length(substring-after(g, '-')) <= 2", "false"},
        {"string-length(normalize-space(f)) = 0", "true"},
        {"string-length(a/b) > 0", "ERR XPTY0004: expected at most one item"},
        {"string-length(e) = '0'", "ERR XPTY0004: cannot compare xs:integer and xs:string"},
        {"not(contains(normalize-space(f), ' '))", "true"},
        {"a/b/contains(., 'a')", "ERR FORG0006: EBV of a sequence of multiple atomic values"},
        // Not text forms: predicates, casts and other functions go the
        // general way with their own failures.
        {"a/b[xs:decimal(@i) > 1]/normalize-space(.) = 'x'",
         "ERR FORG0001: cannot cast 'NaN' to xs:decimal"},
        {"a/b/normalize-space(xs:decimal(@i)) = '1'",
         "ERR FORG0001: cannot cast 'NaN' to xs:decimal"},
        {"a/b/string-length(.) = 1", "true"},
        {"normalize-space(a[1]/b[@i = 2]) = 'y'", "true"},
    };
    for (const Case& c : cases) expect_as_in_full(doc, c.expr, c.expected);
}

TEST(FastPaths, CodeListTestsAsInFull) {
    const schematron_xml::Document doc = parse_doc(FAST_PATH_DOC);
    // A list long enough to be looked up as a set of codes.
    std::string codes = " x 5 AED AFN";
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'J'; ++b) codes += std::string(" Q") + a + b;
    }
    codes += " ";
    ASSERT_GT(codes.size(), 256u);
    struct Case {
        const char* code;  // the expression inside concat(' ', ..., ' ')
        const char* expected;
    };
    const Case cases[] = {
        {"'AED'", "true"},
        {"'ZZZ'", "false"},
        {"'QZJ'", "true"},
        {"'AED AFN'", "true"},  // two neighbouring codes: searched as written
        {"'AFN AED'", "false"},
        {"''", "false"},
        {"d[1]", "true"},  // an untyped node value
        {"5", "true"},     // a number's text
        {"a[1]/b[1]", "true"},
        {"a[1]/b[2]", "false"},  // " y " has blanks of its own
        {"normalize-space(a[1]/b[2])", "false"},
        {"e", "false"},
        {"zz", "false"},
        {"a/b", "ERR XPTY0004: expected at most one item"},
        {"xs:decimal('x')", "ERR FORG0001: cannot cast 'x' to xs:decimal"},
        // Codes in a text form: made without a sequence.
        {"normalize-space(f)", "false"},
        {"upper-case(lower-case('aed'))", "true"},
        {"concat('Q', 'Z', normalize-space(e), 'J')", "true"},
        {"substring-after(g, '2026-01-')", "false"},
        {"string(d)", "ERR XPTY0004: expected at most one item"},
    };
    for (const Case& c : cases) {
        const std::string expr = "contains('" + codes + "', concat(' ', " + c.code + ", ' '))";
        const FastAndGeneral both = evaluate_both(doc, expr, true);
        EXPECT_EQ(both.fast, both.general) << c.code;
        EXPECT_EQ(both.general, c.expected) << c.code;
        // Budget steps, value sizes and nesting levels as in full too.
        expect_as_in_full(doc, expr.c_str(), c.expected);
    }
}

TEST(FastPaths, CountsOfChainsAsInFull) {
    const schematron_xml::Document doc = parse_doc(FAST_PATH_DOC);
    struct Case {
        const char* expr;
        const char* expected;
    };
    const Case cases[] = {
        {"count(a/b)", "xs:integer(4)"},
        {"count(a/b/@i)", "xs:integer(3)"},
        {"count(e)", "xs:integer(1)"},
        {"count(zz)", "xs:integer(0)"},
        {"count(a/c/b)", "xs:integer(0)"},
        {"count(a/b[@i])", "xs:integer(3)"},  // predicates: the general way
        {"count(a/b[xs:decimal(@i) > 1])", "ERR FORG0001: cannot cast 'NaN' to xs:decimal"},
        {"count(a/b) = 4", "xs:boolean(true)"},
    };
    for (const Case& c : cases) {
        const FastAndGeneral both = evaluate_both(doc, c.expr, false);
        EXPECT_EQ(both.fast, both.general) << c.expr;
        EXPECT_EQ(both.general, c.expected) << c.expr;
    }
}

}  // namespace
