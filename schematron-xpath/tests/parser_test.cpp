#include <schematron_xpath/parser.hpp>

#include <gtest/gtest.h>
#include <schematron_xml/intern.hpp>

#include <string>

#include "ast_print.hpp"

namespace {

using schematron_xpath::parser::parse;
using schematron_xpath::parser::StaticContext;
namespace ast = schematron_xpath::ast;

std::string tree_of(std::string_view text, const StaticContext& ctx = {}) {
    auto expr = parse(text, ctx);
    if (!expr) return "error " + expr.error().display();
    return ast_print::print(*expr);
}

struct ErrorCase {
    std::string text;
    const char* display;
};

// One case (at least) per message of the parser; lexer errors pass unchanged.
TEST(Parser, ErrorMessages) {
    StaticContext ctx;
    ctx.prefixes["p"] = "urn:p";
    const ErrorCase cases[] = {
        {"", "XPST0003: expected node test, found Eof"},
        {"   ", "XPST0003: expected node test, found Eof"},
        {"a/", "XPST0003: expected node test, found Eof"},
        {"a/=", "XPST0003: expected node test, found Eq"},
        {"1 2", "XPST0003: expected Eof, found IntLit(2)"},
        {"a = b = c", "XPST0003: expected Eof, found Eq"},
        {"1 to 2 to 3", R"(XPST0003: expected Eof, found Name(None, "to"))"},
        {"a p:and b", R"(XPST0003: expected Eof, found Name(Some("p"), "and"))"},
        {"x cast as xs:integer cast as xs:string",
         R"(XPST0003: expected Eof, found Name(None, "cast"))"},
        {"a/if(1)", "XPST0003: expected Eof, found LParen"},
        {"a/item(1)", "XPST0003: expected Eof, found LParen"},
        {"(1", "XPST0003: expected RParen, found Eof"},
        {"f(1, 2", "XPST0003: expected RParen, found Eof"},
        {"a[1", "XPST0003: expected RBracket, found Eof"},
        {"if (a then b else c", R"(XPST0003: expected RParen, found Name(None, "then"))"},
        {"x instance of item(", "XPST0003: expected RParen, found Eof"},
        {"for $x of a return 1", "XPST0003: expected 'in' in for expression"},
        {"for $x in a", "XPST0003: expected 'return' in for expression"},
        {"for $x in a, $y in b satisfies 1", "XPST0003: expected 'return' in for expression"},
        {"some $x of a satisfies 1", "XPST0003: expected 'in' in quantified expression"},
        {"every $x in a return 1", "XPST0003: expected 'satisfies' in quantified expression"},
        {"if (a) b else c", "XPST0003: expected 'then'"},
        {"if (a) then b", "XPST0003: expected 'else'"},
        {"for $(a) in b return 1", "XPST0003: expected variable name, found LParen"},
        {"some $1 in b satisfies 1", "XPST0003: expected variable name, found IntLit(1)"},
        {"170141183460469231731687303715884105728",
         "XPST0003: bad decimal literal 170141183460469231731687303715884105728"},
        {"//", "XPST0003: '//' must be followed by a step"},
        {"// = 1", "XPST0003: '//' must be followed by a step"},
        {"foo::a", "XPST0003: unknown axis 'foo'"},
        {"element(", "XPST0003: unterminated kind test"},
        {"document-node(element(a)", "XPST0003: unterminated kind test"},
        {"x cast as 1", "XPST0003: expected type name, found IntLit(1)"},
        {"x instance of", "XPST0003: expected type name, found Eof"},
        {"x cast as fn:string", "XPST0003: unknown type namespace for 'string'"},
        {"x cast as p:string", "XPST0003: unknown type namespace for 'string'"},
        {"x cast as xs:foo", "XPST0051: unknown atomic type 'foo'"},
        {"x castable as anySimpleType", "XPST0051: unknown atomic type 'anySimpleType'"},
        {"q:a", "XPST0081: unknown namespace prefix 'q'"},
        {"q:f()", "XPST0081: unknown namespace prefix 'q'"},
        {"$q:v", "XPST0081: unknown namespace prefix 'q'"},
        {"q:*", "XPST0081: unknown namespace prefix 'q'"},
        {"x cast as q:int", "XPST0081: unknown namespace prefix 'q'"},
        {"'abc", "XPST0003: unterminated string literal"},
        {"a # b", "XPST0003: unexpected character '#'"},
    };
    for (const auto& c : cases) {
        auto result = parse(c.text, ctx);
        ASSERT_FALSE(result.has_value()) << "text: " << c.text;
        EXPECT_EQ(result.error().display(), c.display) << "text: " << c.text;
    }
}

TEST(Parser, NestingIsBounded) {
    std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
    EXPECT_EQ(tree_of(deep), "error XPST0003: expression nesting too deep");
    std::string shallow = std::string(50, '(') + "1" + std::string(50, ')');
    EXPECT_EQ(tree_of(shallow), "int(1)");

    std::string deep_predicates;
    for (int i = 0; i < 300; ++i) deep_predicates += "a[";
    deep_predicates += "1" + std::string(300, ']');
    EXPECT_EQ(tree_of(deep_predicates), "error XPST0003: expression nesting too deep");

    std::string long_chain = "1";
    for (int i = 0; i < 10000; ++i) long_chain += "+1";
    EXPECT_EQ(tree_of(long_chain), "error XPST0003: expression nesting too deep");
    // The longest accepted chain makes a tree that deep; copying and
    // dropping it must work.
    std::string chain = "1";
    for (int i = 0; i < schematron_xpath::parser::MAX_CHAINED_OPERATORS; ++i) chain += "-1";
    auto longest = parse(chain, {});
    ASSERT_TRUE(longest.has_value());
    ast::Expr copy = *longest;
    EXPECT_TRUE(std::holds_alternative<ast::Expr::Arith>(copy.node));
    EXPECT_EQ(tree_of(chain + "-1"), "error XPST0003: expression nesting too deep");

    // Many signs and long flat lists are no nesting.
    EXPECT_EQ(tree_of(std::string(10001, '-') + "1"), "neg(int(1))");
    std::string list = "a";
    for (int i = 0; i < 10000; ++i) list += " or a";
    EXPECT_TRUE(parse(list, {}).has_value());
}

TEST(Parser, DefaultElementNamespaceAppliesToElementNameTestsOnly) {
    StaticContext ctx;
    ctx.default_element_namespace = "urn:d";
    EXPECT_EQ(tree_of("x", ctx), "path(child::Q{urn:d}x)");
    EXPECT_EQ(tree_of("namespace::x", ctx), "path(namespace::Q{urn:d}x)");
    EXPECT_EQ(tree_of("@x", ctx), "path(attribute::x)");
    EXPECT_EQ(tree_of("attribute::x", ctx), "path(attribute::x)");
    EXPECT_EQ(tree_of("element(x)", ctx), "path(child::element(x))");
    EXPECT_EQ(tree_of("count(x)", ctx), "fn:count(path(child::Q{urn:d}x))");
    EXPECT_EQ(tree_of("$x", ctx), "$x");
}

TEST(Parser, PrefixMapOverridesBuiltInPrefixes) {
    StaticContext ctx;
    ctx.prefixes["xs"] = "urn:not-schema";
    EXPECT_EQ(tree_of("xs:decimal(1)", ctx), "Q{urn:not-schema}decimal(int(1))");
    EXPECT_EQ(tree_of("1 cast as xs:decimal", ctx),
              "error XPST0003: unknown type namespace for 'decimal'");
    EXPECT_EQ(tree_of("1 cast as xsd:decimal", ctx), "cast(int(1) xs:decimal)");
    EXPECT_EQ(tree_of("xml:lang", ctx), "path(child::Q{http://www.w3.org/XML/1998/namespace}lang)");

    auto resolved = ctx.resolve_prefix("fn");
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(*resolved, "http://www.w3.org/2005/xpath-functions");
    EXPECT_EQ(ctx.resolve_prefix("xsd").value(), "http://www.w3.org/2001/XMLSchema");
    EXPECT_EQ(ctx.resolve_prefix("xs").value(), "urn:not-schema");
}

TEST(Parser, NameTestsHoldInternedIds) {
    StaticContext ctx;
    ctx.prefixes["p"] = "urn:p";
    auto expr = parse("p:a/@b/element(p:c)", ctx);
    ASSERT_TRUE(expr.has_value());
    const auto& path = std::get<ast::Expr::Path>(expr->node);
    ASSERT_EQ(path.steps.size(), 3u);
    const auto& a = std::get<ast::Step::Axis>(path.steps[0].step);
    EXPECT_EQ(std::get<ast::NodeTest::Name>(a.test.test).name_id,
              schematron_xml::intern::intern_name("urn:p", "a"));
    const auto& b = std::get<ast::Step::Axis>(path.steps[1].step);
    EXPECT_EQ(std::get<ast::NodeTest::Name>(b.test.test).name_id,
              schematron_xml::intern::intern_name(std::nullopt, "b"));
    const auto& c = std::get<ast::Step::Axis>(path.steps[2].step);
    const auto& kind = std::get<ast::NodeTest::Kind>(c.test.test);
    const auto& element = std::get<ast::KindTest::Element>(kind.test.kind);
    ASSERT_TRUE(element.name.has_value());
    EXPECT_EQ(element.name->local, "c");
    EXPECT_EQ(element.name->ns, std::optional<std::string>("urn:p"));
    EXPECT_EQ(element.name->name_id, schematron_xml::intern::intern_name("urn:p", "c"));
}

TEST(Parser, LiteralKindsAndOperatorCodes) {
    auto expr = parse("(1, 1.5, 1e0, 'a', . < 2, . lt 2, . >> 2, 3 mod 2, 3 idiv 2)", {});
    ASSERT_TRUE(expr.has_value());
    const auto& items = std::get<ast::Expr::Sequence>(expr->node).items;
    ASSERT_EQ(items.size(), 9u);
    using schematron_xpath::value::AtomicKind;
    EXPECT_EQ(std::get<ast::Expr::Literal>(items[0].node).value.kind(), AtomicKind::Integer);
    EXPECT_EQ(std::get<ast::Expr::Literal>(items[1].node).value.kind(), AtomicKind::Decimal);
    EXPECT_EQ(std::get<ast::Expr::Literal>(items[2].node).value.kind(), AtomicKind::Double);
    EXPECT_EQ(std::get<ast::Expr::Literal>(items[3].node).value.kind(), AtomicKind::String);
    EXPECT_EQ(static_cast<int>(std::get<ast::Expr::GeneralComp>(items[4].node).op), 2);
    EXPECT_EQ(static_cast<int>(std::get<ast::Expr::ValueComp>(items[5].node).op), 2);
    EXPECT_EQ(std::get<ast::Expr::NodeComp>(items[6].node).op, ast::NodeOp::Follows);
    EXPECT_EQ(std::get<ast::Expr::Arith>(items[7].node).op, 'm');
    EXPECT_EQ(std::get<ast::Expr::Arith>(items[8].node).op, 'i');
}

TEST(Parser, CopyIsDeepAndSharesLiteralText) {
    auto parsed = parse("if (a[@b = 'text']) then (1, 'x') else -$v", {});
    ASSERT_TRUE(parsed.has_value());
    auto expr = std::make_unique<ast::Expr>(std::move(*parsed));
    ast::Expr copy = *expr;
    EXPECT_EQ(ast_print::print(copy), ast_print::print(*expr));
    const auto& original_if = std::get<ast::Expr::If>(expr->node);
    const auto& copied_if = std::get<ast::Expr::If>(copy.node);
    EXPECT_NE(&*original_if.then_branch, &*copied_if.then_branch);
    const auto& original_x = std::get<ast::Expr::Literal>(
        std::get<ast::Expr::Sequence>(original_if.then_branch->node).items[1].node);
    const auto& copied_x = std::get<ast::Expr::Literal>(
        std::get<ast::Expr::Sequence>(copied_if.then_branch->node).items[1].node);
    EXPECT_EQ(original_x.value.shared_text().get(), copied_x.value.shared_text().get());
    expr.reset();
    EXPECT_EQ(
        ast_print::print(copy),
        R"(if(path(child::a[gc(eq path(attribute::b) str("text"))]) then seq(int(1) str("x")) else neg($v)))");
}

}  // namespace
