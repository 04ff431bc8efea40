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
    };
    for (const Case& c : cases) {
        const std::string expr = "contains('" + codes + "', concat(' ', " + c.code + ", ' '))";
        const FastAndGeneral both = evaluate_both(doc, expr, true);
        EXPECT_EQ(both.fast, both.general) << c.code;
        EXPECT_EQ(both.general, c.expected) << c.code;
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
