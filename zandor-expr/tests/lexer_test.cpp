#include <gtest/gtest.h>

#include <zandor_expr/lexer.hpp>

namespace {

using zandor_expr::lexer::tokenize;

// The tokens' debug forms joined by blanks, or "ERR@<position>: <message>".
std::string lex(std::string_view text) {
    auto tokens = tokenize(text);
    if (!tokens)
        return "ERR@" + std::to_string(tokens.error().position) + ": " + tokens.error().message;
    std::string out;
    for (const auto& t : *tokens) out += (out.empty() ? "" : " ") + t.debug();
    return out;
}

struct Case {
    std::string_view text;
    std::string_view expected;
};

TEST(Lexer, TokensAndErrors) {
    const Case cases[] = {
        {"", ""},
        {" \t\u3000\u2028 ", ""},
        {"a<b", "Ident(\"a\") Lt Ident(\"b\")"},
        {"a < b", "Ident(\"a\") Lt Ident(\"b\")"},
        {"!== != ! === == => <= < >= > && & || |",
         "NotEqEq NotEq Not EqEqEq EqEq Arrow Le Lt Ge Gt AndAnd Amp OrOr Pipe"},
        {"( ) [ ] , ? : % * + - ^ .",
         "LParen RParen LBracket RBracket Comma Question Colon Percent Star Plus Minus Caret Dot"},
        {"x / 2 / y", "Ident(\"x\") Slash Int(2) Slash Ident(\"y\")"},
        {"(/a/)", "LParen Regex { source: \"a\", flags: \"\" } RParen"},
        {"/[/]x/i", "Regex { source: \"[/]x\", flags: \"i\" }"},
        {"/a\\/b/", "Regex { source: \"a\\\\/b\", flags: \"\" }"},
        {"9223372036854775807", "Int(9223372036854775807)"},
        {"9223372036854775808", "ERR@0: ungültige Zahl"},
        {"x + 99999999999999999999", "ERR@4: ungültige Zahl"},
        {"1e2", "Real(100.0)"},
        {"007", "Int(7)"},
        {".5", "Real(0.5)"},
        {"5.", "Int(5) Dot"},
        {"1.5.3", "Real(1.5) Real(0.3)"},
        {"1e", "Int(1) Ident(\"e\")"},
        {"1e+x", "Int(1) Ident(\"e\") Plus Ident(\"x\")"},
        {"2E-3", "Real(0.002)"},
        {"1e400", "Real(inf)"},
        {"1e-400", "Real(0.0)"},
        {"0.1e309", "Real(1e308)"},
        {"'it\\'s'", "Str(\"it's\")"},
        {"'\\u0041\\x42'", "Str(\"AB\")"},
        {"'\\q'", "Str(\"q\")"},
        {"'\\uD800'", "Str(\"\xEF\xBF\xBD\")"},
        {"'\\u+041'", "Str(\"A\")"},
        {"'\\0\\b\\f\\n\\r\\t\\v'", "Str(\"\\0\\u{8}\\u{c}\\n\\r\\t\\u{b}\")"},
        {"\"a'b\"", "Str(\"a'b\")"},
        {"'\\u00", "ERR@3: ungültiges \\u-Escape"},
        {"'\\xZZ'", "ERR@3: ungültiges \\x-Escape"},
        {"'abc\\", "ERR@4: Escape am String-Ende"},
        {"x + 'abc", "ERR@4: unbeendetes String-Literal"},
        {"a = 1", "ERR@2: einzelnes '=' (Zuweisung wird nicht unterstützt)"},
        {"a == = b", "ERR@5: einzelnes '=' (Zuweisung wird nicht unterstützt)"},
        {"a =", "ERR@2: einzelnes '=' (Zuweisung wird nicht unterstützt)"},
        {"/abc", "ERR@0: unbeendetes Regex-Literal"},
        {"x + /a\\", "ERR@4: unbeendetes Regex-Literal"},
        {"/", "ERR@0: unbeendetes Regex-Literal"},
        {"true false null true1 True undefined NaN",
         "True False Null Ident(\"true1\") Ident(\"True\") Ident(\"undefined\") Ident(\"NaN\")"},
        {"$x _y \xC3\xA4\xC2\xB2", "Ident(\"$x\") Ident(\"_y\") Ident(\"\xC3\xA4\xC2\xB2\")"},
        {"a # b", "ERR@2: unerwartetes Zeichen '#'"},
        {"\xC3\xA4 {", "ERR@2: unerwartetes Zeichen '{'"},
    };
    for (const Case& c : cases) EXPECT_EQ(lex(c.text), c.expected) << c.text;
}

TEST(Lexer, ErrorCarriesTheWholeSource) {
    auto r = tokenize("a = 1");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().source, "a = 1");
}

}  // namespace
