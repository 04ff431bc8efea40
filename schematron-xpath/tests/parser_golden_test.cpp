// Golden syntax trees: expression text in, compact tree text out (see ast_print.hpp).

#include <schematron_xpath/parser.hpp>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ast_print.hpp"

namespace {

using schematron_xpath::parser::parse;
using schematron_xpath::parser::StaticContext;

struct Golden {
    const char* text;
    const char* tree;
};

const Golden GOLDEN[] = {
    {"(1)", "int(1)"},
    {"()", "seq()"},
    {"(1, 2)", "seq(int(1) int(2))"},
    {"((1))", "int(1)"},
    {"$x", "$x"},
    {"$x[1]", "filter($x)[int(1)]"},
    {"$x/a", "path(step($x) child::a)"},
    {"/", "root"},
    {"/ = $x", "gc(eq root $x)"},
    {"count(/)", "fn:count(root)"},
    {"/a", "path(root child::a)"},
    {"//a", "path(root descendant::a)"},
    {"//a[@id = 'x']", R"(path(root descendant::a[gc(eq path(attribute::id) str("x"))]))"},
    {"//a[1]", "path(root descendant-or-self::node() child::a[int(1)])"},
    {"//a[last()]", "path(root descendant-or-self::node() child::a[fn:last()])"},
    {"//a[position() = 2]",
     "path(root descendant-or-self::node() child::a[gc(eq fn:position() int(2))])"},
    {"//@id", "path(root descendant-or-self::node() attribute::id)"},
    {"a//b", "path(child::a descendant::b)"},
    {"a//b[c]/d", "path(child::a descendant::b[path(child::c)] child::d)"},
    {".//x", "path(step(.) descendant::x)"},
    {"//a[1]//b[@c][. = 'v']",
     R"(path(root descendant-or-self::node() child::a[int(1)] descendant::b[path(attribute::c)][gc(eq . str("v"))]))"},
    {"a < b", "gc(lt path(child::a) path(child::b))"},
    {"a lt b", "vc(lt path(child::a) path(child::b))"},
    {"1 div 2", "arith(d int(1) int(2))"},
    {"+1", "arith(+ int(0) int(1))"},
    {"-1", "neg(int(1))"},
    {"--'s'", R"(str("s"))"},
    {"---$x", "neg($x)"},
    {"+-+x", "neg(path(child::x))"},
    {"1 - 2 - 3", "arith(- arith(- int(1) int(2)) int(3))"},
    {"1 * 2 + 3 * 4", "arith(+ arith(* int(1) int(2)) arith(* int(3) int(4)))"},
    {"a | b union c", "union(path(child::a) path(child::b) path(child::c))"},
    {"a intersect b except c", "except(intersect(path(child::a) path(child::b)) path(child::c))"},
    {"1 to 5", "range(int(1) int(5))"},
    {"a is b", "nc(is path(child::a) path(child::b))"},
    {"a << b", "nc(<< path(child::a) path(child::b))"},
    {"x cast as xs:string?", "cast(path(child::x) xs:string?)"},
    {"x castable as xs:integer", "castable(path(child::x) xs:integer)"},
    {"x instance of xs:integer?", "instance-of(path(child::x) xs:integer?)"},
    {"x instance of empty-sequence()", "instance-of(path(child::x) empty-sequence())"},
    {"x instance of element(a)*", "instance-of(path(child::x) element(a)*)"},
    {"x treat as item()+", "treat(path(child::x) item()+)"},
    {"x cast as xs:decimal castable as xs:boolean treat as xs:boolean instance of xs:boolean",
     "instance-of(treat(castable(cast(path(child::x) xs:decimal) xs:boolean) xs:boolean) "
     "xs:boolean)"},
    {"for $i in (1, 2), $j in $i return $i + $j",
     "for($i := seq(int(1) int(2)) $j := $i return arith(+ $i $j))"},
    {"some $x in a satisfies $x = 1", "some($x := path(child::a) satisfies gc(eq $x int(1)))"},
    {"every $x in a satisfies $x", "every($x := path(child::a) satisfies $x)"},
    {"if (a) then b else c", "if(path(child::a) then path(child::b) else path(child::c))"},
    {"a or b or c and d", "or(path(child::a) path(child::b) and(path(child::c) path(child::d)))"},
    {"for/x", "path(child::for child::x)"},
    {"if/x", "path(child::if child::x)"},
    {"some", "path(child::some)"},
    {"div div div", "arith(d path(child::div) path(child::div))"},
    {"and and and", "and(path(child::and) path(child::and))"},
    {"child::attribute(id)", "path(child::attribute(id))"},
    {"attribute(id)", "path(attribute::attribute(id))"},
    {"element(id)", "path(child::element(id))"},
    {"@*", "path(attribute::*)"},
    {"@cbc:id", "path(attribute::Q{urn:cbc}id)"},
    {"cbc:*", "path(child::Q{urn:cbc}*)"},
    {"*:ID", "path(child::*:ID)"},
    {"..", "path(parent::node())"},
    {"../a", "path(parent::node() child::a)"},
    {"ancestor-or-self::node()", "path(ancestor-or-self::node())"},
    {"self::text()", "path(self::text())"},
    {"processing-instruction('p')", "path(child::processing-instruction(p))"},
    {"processing-instruction(p)", "path(child::processing-instruction(p))"},
    {"document-node(element(x))", "path(child::document-node())"},
    {"element(x, xs:decimal)", "path(child::element(x))"},
    {"element(cbc:x)", "path(child::element(Q{urn:cbc}x))"},
    {"element(cbc:*)", "path(child::element())"},
    {"element(*:x)", "path(child::element())"},
    {"element(*)", "path(child::element())"},
    {"schema-attribute(a)", "path(attribute::attribute(a))"},
    {"count(cac:Line)", "fn:count(path(child::Q{urn:cac}Line))"},
    {"fn:count(a)", "fn:count(path(child::a))"},
    {"xs:decimal(.)", "Q{http://www.w3.org/2001/XMLSchema}decimal(.)"},
    {R"(concat('a', "b", 1.5, 1e3))", R"(fn:concat(str("a") str("b") dec(1.5) dbl(1000)))"},
    {"exists(//cac:Line[cbc:ID = current()/cbc:ID])",
     "fn:exists(path(root descendant::Q{urn:cac}Line[gc(eq path(child::Q{urn:cbc}ID) "
     "path(step(fn:current()) child::Q{urn:cbc}ID))]))"},
    {"sum(a/b) = 0 and not(c)",
     "and(gc(eq fn:sum(path(child::a child::b)) int(0)) fn:not(path(child::c)))"},
    {"a/(b | c)/d", "path(child::a step(union(path(child::b) path(child::c))) child::d)"},
    {"a/'lit'", R"(path(child::a step(str("lit"))))"},
    {"a/@b/string()", "path(child::a attribute::b step(fn:string()))"},
    {"(a, b)[2]", "filter(seq(path(child::a) path(child::b)))[int(2)]"},
    {"cac:Line[1]/cbc:ID", "path(child::Q{urn:cac}Line[int(1)] child::Q{urn:cbc}ID)"},
    {"/cac:Invoice/cac:Line[cbc:Amount > 0]",
     "path(root child::Q{urn:cac}Invoice child::Q{urn:cac}Line[gc(gt path(child::Q{urn:cbc}Amount) "
     "int(0))])"},
    {"-a cast as xs:integer", "cast(neg(path(child::a)) xs:integer)"},
    {"1.", "dec(1)"},
    {".5", "dec(0.5)"},
    {"namespace::x", "path(namespace::x)"},
    {"following-sibling::*[1]", "path(following-sibling::*[int(1)])"},
};

StaticContext golden_context() {
    StaticContext ctx;
    ctx.prefixes["cac"] = "urn:cac";
    ctx.prefixes["cbc"] = "urn:cbc";
    return ctx;
}

std::string tree_of(std::string_view text, const StaticContext& ctx) {
    auto expr = parse(text, ctx);
    if (!expr) return "error " + expr.error().display();
    return ast_print::print(*expr);
}

TEST(ParserGolden, Trees) {
    StaticContext ctx = golden_context();
    for (const Golden& g : GOLDEN) EXPECT_EQ(tree_of(g.text, ctx), g.tree) << "text: " << g.text;
}

// Compiled expressions are parsed on any thread; the only shared state is the
// name pool, which grows only with names not seen before.
TEST(ParserGolden, ConcurrentParsesAgreeAndAddNoNames) {
    StaticContext ctx = golden_context();
    for (const Golden& g : GOLDEN) (void)tree_of(g.text, ctx);
    std::size_t pool_before = schematron_xml::intern::pool_size();
    constexpr int THREADS = 6;
    std::vector<std::vector<std::string>> trees(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                for (const Golden& g : GOLDEN) trees[t].push_back(tree_of(g.text, ctx));
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < THREADS; ++t) {
        ASSERT_EQ(trees[t].size(), std::size(GOLDEN) * 5);
        for (std::size_t i = 0; i < trees[t].size(); ++i) {
            EXPECT_EQ(trees[t][i], GOLDEN[i % std::size(GOLDEN)].tree);
        }
    }
    EXPECT_EQ(schematron_xml::intern::pool_size(), pool_before);
}

}  // namespace
