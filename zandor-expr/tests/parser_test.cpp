#include <gtest/gtest.h>

#include <fmt/format.h>

#include <zandor_expr/parser.hpp>

namespace {

using namespace zandor_expr::ast;

constexpr const char* BINARY_NAMES[] = {"&&", "||", "==", "!=", "===", "!==", "<", "<=", ">",
                                        ">=", "+",  "-",  "*",  "/",   "%",   "&", "|",  "^"};

// A fully parenthesised rendering of the tree.
std::string show(const Expr& e) {
    switch (e.kind) {
        case ExprKind::Null:
            return "null";
        case ExprKind::Bool:
            return e.boolean ? "true" : "false";
        case ExprKind::Int:
            return std::to_string(e.integer);
        case ExprKind::Real:
            return fmt::format("{}r", e.real);
        case ExprKind::Str:
            return "'" + e.text + "'";
        case ExprKind::Regex:
            return "/" + e.text + "/" + e.flags;
        case ExprKind::Ident:
            return e.text;
        case ExprKind::Unary:
            return (e.unary_op == UnaryOp::Not ? "!" : "neg ") + show(*e.first);
        case ExprKind::Binary:
            return "(" + show(*e.first) + " " + BINARY_NAMES[static_cast<int>(e.binary_op)] + " " +
                   show(*e.second) + ")";
        case ExprKind::Cond:
            return "(" + show(*e.first) + " ? " + show(*e.second) + " : " + show(*e.third) + ")";
        case ExprKind::Member:
            return "member(" + show(*e.first) + ", " + e.text + ")";
        case ExprKind::Call: {
            std::string out = "call(" + show(*e.first) + ", " + e.text;
            for (const Expr& a : e.args) out += ", " + show(a);
            return out + ")";
        }
        case ExprKind::Index:
            return "index(" + show(*e.first) + ", " + show(*e.second) + ")";
        case ExprKind::Arrow:
            return "(" + e.text + " => " + show(*e.first) + ")";
    }
    return "?";
}

std::string parsed(std::string_view text) {
    auto r = zandor_expr::parse(text);
    if (!r) return "ERR@" + std::to_string(r.error().position) + ": " + r.error().message;
    return show(*r);
}

TEST(Parser, TreesAndErrors) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "ERR@0: Ausdruck erwartet, gefunden None"},
        {"a ? b", "ERR@3: erwartet Colon, gefunden None"},
        {"(a", "ERR@2: erwartet RParen, gefunden None"},
        {"a b", "ERR@1: überzählige Token ab 'Ident(\"b\")'"},
        {"f(1)", "ERR@1: überzählige Token ab 'LParen'"},
        {"[1, 2]", "ERR@1: Ausdruck erwartet, gefunden Some(LBracket)"},
        {"(x) => 1", "ERR@3: überzählige Token ab 'Arrow'"},
        {"x => x + 1", "(x => (x + 1))"},
        {"a.true", "ERR@3: Member-Name erwartet, gefunden Some(True)"},
        {"a.", "ERR@2: Member-Name erwartet, gefunden None"},
        {"a.f(1,)", "ERR@7: Ausdruck erwartet, gefunden Some(RParen)"},
        {"a.f(1 2)", "ERR@6: ',' oder ')' erwartet, gefunden Some(Int(2))"},
        {"a - b - c", "((a - b) - c)"},
        {"a || b && c", "(a || (b && c))"},
        {"a & b == c", "(a & (b == c))"},
        {"a | b ^ c & d", "(a | (b ^ (c & d)))"},
        {"!a == b", "(!a == b)"},
        {"1 + 2 * 3", "(1 + (2 * 3))"},
        {"a < b === c <= d", "((a < b) === (c <= d))"},
        {"a ? b : c ? d : e", "(a ? b : (c ? d : e))"},
        {"a || b ? c : d", "((a || b) ? c : d)"},
        {"+x", "x"},
        {"+-x", "neg x"},
        {"--x", "neg neg x"},
        {"-a.b", "neg member(a, b)"},
        {"a.b.c(1, 2)[0].length", "member(index(call(member(a, b), c, 1, 2), 0), length)"},
        {"a.f()", "call(a, f)"},
        {"s.filter(x => x > 1).length", "member(call(s, filter, (x => (x > 1))), length)"},
        {"/a+/gi.test(1.5)", "call(/a+/gi, test, 1.5r)"},
        {"null != true", "(null != true)"},
        {"a = 1", "ERR@2: einzelnes '=' (Zuweisung wird nicht unterstützt)"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parsed(text), expected) << text;
}

}  // namespace
