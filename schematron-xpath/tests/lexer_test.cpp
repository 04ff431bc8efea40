#include <schematron_xpath/lexer.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using schematron_xpath::lexer::Tok;
using schematron_xpath::lexer::tokenize;
using schematron_xpath::lexer::TokKind;

// The tokens in display form, separated by blanks (Eof included), or
// "error CODE: message".
std::string lex(std::string_view text) {
    auto tokens = tokenize(text);
    if (!tokens) return "error " + tokens.error().code + ": " + tokens.error().message;
    std::string out;
    for (const Tok& t : *tokens) {
        if (!out.empty()) out += ' ';
        out += t.display();
    }
    return out;
}

struct LexCase {
    const char* text;
    const char* expected;
};

const LexCase CASES[] = {
    LexCase{"", "Eof"},
    LexCase{" \t\r\n\u3000", "Eof"},
    LexCase{"a:b", R"(Name(Some("a"), "b") Eof)"},
    LexCase{"a::b", R"(Name(None, "a") ColonColon Name(None, "b") Eof)"},
    LexCase{"a:*", R"(NsWildcard("a") Eof)"},
    LexCase{"*:b", R"(LocalWildcard("b") Eof)"},
    LexCase{"* :b", "error XPST0003: unexpected ':'"},
    LexCase{"*", "Star Eof"},
    LexCase{"a*b", R"(Name(None, "a") Star Name(None, "b") Eof)"},
    LexCase{"child::x", R"(Name(None, "child") ColonColon Name(None, "x") Eof)"},
    LexCase{"2 div 1 mod 3",
            R"(IntLit(2) Name(None, "div") IntLit(1) Name(None, "mod") IntLit(3) Eof)"},
    LexCase{"1.", R"(DecLit("1.") Eof)"},
    LexCase{".5", R"(DecLit(".5") Eof)"},
    LexCase{"1e3", "DblLit(1000.0) Eof"},
    LexCase{"2.5E-1", "DblLit(0.25) Eof"},
    LexCase{"1e+2", "DblLit(100.0) Eof"},
    LexCase{"1e", "error XPST0003: numeric literal must not be followed by 'e'"},
    LexCase{"1.5.2", R"(DecLit("1.5") DecLit(".2") Eof)"},
    LexCase{"12abc", "error XPST0003: numeric literal must not be followed by 'a'"},
    LexCase{"1..", "IntLit(1) DotDot Eof"},
    LexCase{"170141183460469231731687303715884105728",
            R"(DecLit("170141183460469231731687303715884105728") Eof)"},
    LexCase{"170141183460469231731687303715884105727",
            "IntLit(170141183460469231731687303715884105727) Eof"},
    LexCase{"'it''s'", R"(StrLit("it's") Eof)"},
    LexCase{"\"a'b\"", R"(StrLit("a'b") Eof)"},
    LexCase{"\"say \"\"hi\"\"\"", R"(StrLit("say \"hi\"") Eof)"},
    LexCase{"'a\\b\tc\nd'", R"(StrLit("a\\b\tc\nd") Eof)"},
    LexCase{"'abc", "error XPST0003: unterminated string literal"},
    LexCase{"(: a (: b :) c :) 1", "IntLit(1) Eof"},
    LexCase{"(: a", "error XPST0003: unterminated comment"},
    LexCase{"(a)", R"(LParen Name(None, "a") RParen Eof)"},
    LexCase{"a!=b", R"(Name(None, "a") Neq Name(None, "b") Eof)"},
    LexCase{"a!b", "error XPST0003: unexpected '!'"},
    LexCase{"#", "error XPST0003: unexpected character '#'"},
    LexCase{"-1", "Minus IntLit(1) Eof"},
    LexCase{"a.b-c", R"(Name(None, "a.b-c") Eof)"},
    LexCase{"a -b", R"(Name(None, "a") Minus Name(None, "b") Eof)"},
    LexCase{"< <= << > >= >> = != / // :: ? @ $ | + , [ ] . ..",
            "Lt Le LtLt Gt Ge GtGt Eq Neq Slash DoubleSlash ColonColon Question At Dollar "
            "Pipe Plus Comma LBracket RBracket Dot DotDot Eof"},
    LexCase{"Straße:größe", R"(Name(Some("Straße"), "größe") Eof)"},
    LexCase{"_x1", R"(Name(None, "_x1") Eof)"},
};

TEST(Lexer, TableOfCases) {
    for (const LexCase& c : CASES) EXPECT_EQ(lex(c.text), c.expected) << "text: " << c.text;
}

TEST(Lexer, TrailingColonFailsOnItsOwn) {
    // A ":" after a name that nothing follows is lexed alone and fails.
    EXPECT_EQ(lex("a:"), "error XPST0003: unexpected ':'");
    EXPECT_EQ(lex("a: b"), "error XPST0003: unexpected ':'");
}

TEST(Lexer, EqualityComparesKindAndPayload) {
    EXPECT_EQ(Tok::name(std::nullopt, "a"), Tok::name(std::nullopt, "a"));
    EXPECT_NE(Tok::name(std::nullopt, "a"), Tok::name("p", "a"));
    EXPECT_NE(Tok::int_lit(1), Tok::int_lit(2));
    EXPECT_EQ(Tok::dbl_lit(0.5), Tok::dbl_lit(0.5));
    EXPECT_NE(Tok::str_lit("x"), Tok::dec_lit("x"));
    EXPECT_EQ(Tok::simple(TokKind::Comma), Tok::simple(TokKind::Comma));
}

TEST(Lexer, DisplayEscapesControlCharacters) {
    EXPECT_EQ(Tok::str_lit(std::string("a\0b\x01\r", 5)).display(), R"(StrLit("a\0b\u{1}\r"))");
    EXPECT_EQ(Tok::int_lit(-12).display(), "IntLit(-12)");
    EXPECT_EQ(Tok::dbl_lit(1.5).display(), "DblLit(1.5)");
}

// A token's text is quoted as every other message quotes a text: the
// characters that take no room on screen show by their number too.
TEST(Lexer, DisplayShowsInvisibleCharactersByNumber) {
    EXPECT_EQ(Tok::str_lit("a\u200Bb\uFEFF").display(), R"(StrLit("a\u{200b}b\u{feff}"))");
    EXPECT_EQ(Tok::name("p\u00AD", "x").display(), R"(Name(Some("p\u{ad}"), "x"))");
}

}  // namespace
