#include <schematron_xpath/parser.hpp>
#include <schematron_xpath/pattern.hpp>

#include <gtest/gtest.h>

namespace {

using schematron_xpath::parser::parse;
using schematron_xpath::parser::StaticContext;
namespace pattern = schematron_xpath::pattern;

struct StaticCase {
    const char* text;
    bool uses_focus;
    bool boolish_node;  // node-context flag set
    bool boolish_item;  // flag clear
    bool nodeish_node;
};

TEST(StaticTests, TableOfPredicates) {
    StaticContext ctx;
    ctx.prefixes["p"] = "urn:other";
    const StaticCase cases[] = {
        {"1", false, false, false, false},
        {"$n", false, false, false, false},
        {"string(.)", false, false, false, false},
        {"count(x)", false, false, false, false},
        {"@id", false, true, true, true},
        {"x/y", false, true, true, true},
        {". = 'a'", false, true, true, false},
        {"'text'", false, true, true, false},
        {"not(x)", false, true, true, false},
        {"fn:exists(x) and y", false, true, true, false},
        {".", false, true, false, true},
        {"position() = last()", true, true, true, false},
        {"last()", true, false, false, false},
        {"f(position())", true, false, false, false},
        {"p:position()", false, false, false, false},
        {"fn:last()", true, false, false, false},
        {"a[b[position() = 1]]", true, true, true, true},
        {"if (x) then y else 'z'", false, true, true, false},
        {"if (x) then 1 else y", false, false, false, false},
        {"if (position()) then y else z", true, true, true, false},
        {"key('k', .)", false, true, true, true},
        {"root()", false, true, true, true},
        {"doc('a.xml')", false, false, false, false},
        {"p:key('k', .)", false, false, false, false},
        {"a | b", false, true, true, true},
        {"a | 1", false, false, false, false},
        {"a intersect b", false, true, true, true},
        {"a except $v", false, false, false, false},
        {"/", false, true, true, true},
        {"/a/b", false, true, true, true},
        {"a/string()", false, false, false, false},
        {"$v[1]", false, false, false, false},
        {"(a)[@x]", false, true, true, true},
        {". instance of xs:integer", false, true, true, false},
        {". castable as xs:integer", false, true, true, false},
        {"every $x in a satisfies $x", false, true, true, false},
        {"-last()", true, false, false, false},
        {"for $i in 1 to last() return $i", true, false, false, false},
        {"(1, position())", true, false, false, false},
    };
    for (const auto& c : cases) {
        auto expr = parse(c.text, ctx);
        ASSERT_TRUE(expr.has_value()) << c.text << ": " << expr.error().display();
        EXPECT_EQ(pattern::uses_focus(*expr), c.uses_focus) << "uses_focus " << c.text;
        EXPECT_EQ(pattern::boolish(*expr, true), c.boolish_node) << "boolish(node) " << c.text;
        EXPECT_EQ(pattern::boolish(*expr, false), c.boolish_item) << "boolish(item) " << c.text;
        EXPECT_EQ(pattern::nodeish(*expr, true), c.nodeish_node) << "nodeish(node) " << c.text;
    }
}

// Predicates that can never raise an error on a node: a rule-context match
// may then test an outer name before them. Anything that converts a value,
// counts positions or calls other functions is "not known".
TEST(StaticTests, PredicatesThatCannotFail) {
    StaticContext ctx;
    const std::pair<const char*, bool> cases[] = {
        {"@id", true},
        {"a/b/@c", true},
        {"/a/b", true},
        {"a[@x]/b[not(c)]", true},
        {"not(a) and (exists(b) or empty(c))", true},
        {"boolean(a) or true() or false()", true},
        {"a = 'x'", true},
        {"'x' != a/b", true},
        {"a[b = 'y']/c < 'z'", true},
        {"a = 1", false},                     // the text may not be a number
        {"a = true()", false},                // nor a boolean
        {"a = $v", false},                    // the variable may be anything
        {"normalize-space(a) = 'x'", false},  // more than one a fails
        {"a[1]", false},
        {"a[xs:decimal(.) > 0]", false},
        {"(a)[@x]", false},
        {"$v/a", false},
        {"'text'", false},
        {"last()", false},
        {"f:g(a)", false},
    };
    ctx.prefixes["f"] = "urn:f";
    for (const auto& [text, expected] : cases) {
        auto expr = parse(text, ctx);
        ASSERT_TRUE(expr.has_value()) << text << ": " << expr.error().display();
        EXPECT_EQ(pattern::cannot_fail(*expr), expected) << text;
    }
}

}  // namespace
