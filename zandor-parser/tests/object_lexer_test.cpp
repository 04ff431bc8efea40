#include <gtest/gtest.h>

#include <zandor_parser/lexer.hpp>
#include <zandor_parser/object.hpp>
#include <zandor_parser/parse.hpp>

#include "test_util.hpp"

using namespace zandor_parser;
using namespace zandor_parser::object;
using zandor_parser::testing::bytes;

namespace {

lexer::Token one_token(std::string_view src) {
    auto b = bytes(src);
    lexer::Lexer lex(b);
    auto t = lex.next_token();
    EXPECT_TRUE(t.has_value()) << src;
    EXPECT_TRUE(t && t->has_value()) << src;
    return **t;
}

const CosString& string_of(const lexer::Token& t) { return *std::get<lexer::TokString>(t).string; }

ParseError lex_error(std::string_view src) {
    auto b = bytes(src);
    lexer::Lexer lex(b);
    while (true) {
        auto t = lex.next_token();
        if (!t) return t.error();
        if (!*t) {
            ADD_FAILURE() << "no error for " << src;
            return {};
        }
    }
}

}  // namespace

TEST(CosObject, DuplicateKeysFirstWinsAndKeysString) {
    CosDict d;
    d.entries.push_back({make_name("A"), CosValue(CosInt{1, "1"})});
    d.entries.push_back({make_name("B"), CosValue()});
    d.entries.push_back({make_name("A"), CosValue(CosInt{2, "2"})});
    ASSERT_NE(d.get("A"), nullptr);
    EXPECT_EQ(d.get("A")->as_int()->value, 1);
    EXPECT_EQ(d.keys_string(), "A&B&A");
    EXPECT_TRUE(d.contains_key("B"));
    EXPECT_FALSE(d.contains_key("a"));
    EXPECT_EQ(CosDict{}.keys_string(), "");
}

TEST(CosObject, NamesCompareBytesAndShowOneCharPerByte) {
    CosName empty;
    EXPECT_TRUE(empty.is(""));
    CosDict d;
    d.entries.push_back({empty, CosValue(true)});
    EXPECT_NE(d.get(""), nullptr);

    CosName umlaut{Bytes{0xE4}};
    EXPECT_FALSE(umlaut.is("ä"));
    EXPECT_EQ(umlaut.as_string(), "ä");

    CosString utf16{Bytes{0xFE, 0xFF, 0x00, 0x41}};
    EXPECT_EQ(utf16.as_string(), std::string("þÿ") + '\0' + "A");
}

TEST(CosObject, Displays) {
    EXPECT_EQ((ObjRef{12, 0}).display(), "12 0 R");
    EXPECT_EQ(ParseError::syntax(17, "endstream nicht gefunden").message(),
              "Syntaxfehler bei Offset 17: endstream nicht gefunden");
    EXPECT_EQ(ParseError::not_pdf("kein %PDF-Header gefunden").message(),
              "kein PDF: kein %PDF-Header gefunden");
    EXPECT_EQ(ParseError::xref("x").message(), "XRef-Fehler: x");
    EXPECT_EQ(ParseError::filter("y").message(), "Filter-Fehler: y");
    EXPECT_EQ(ParseError::io("z").message(), "IO-Fehler: z");
    EXPECT_EQ(diagnostic(CosValue(ObjRef{1, 0})), "Ref(ObjRef { num: 1, generation: 0 })");
    EXPECT_EQ(
        diagnostic(make_string(CosString{Bytes{65}, true, 2, true})),
        "String(CosString { value: [65], is_hex: true, hex_count: 2, contains_only_hex: true })");
    EXPECT_EQ(diagnostic(CosValue(CosReal{5.0, "5."})), "Real { value: 5.0, source: \"5.\" }");
}

TEST(Lexer, Numbers) {
    struct Case {
        const char* src;
        bool is_int;
        double value;
        const char* source;
    } cases[] = {
        {"007", true, 7, "007"},     {"+5", true, 5, "+5"},    {".5", false, 0.5, ".5"},
        {"-.5", false, -0.5, "-.5"}, {"5.", false, 5.0, "5."}, {"-12.25", false, -12.25, "-12.25"},
    };
    for (const auto& c : cases) {
        auto t = one_token(c.src);
        if (c.is_int) {
            auto i = std::get_if<lexer::TokInt>(&t);
            ASSERT_NE(i, nullptr) << c.src;
            EXPECT_EQ(i->value, static_cast<std::int64_t>(c.value));
            EXPECT_EQ(i->source, c.source);
        } else {
            auto r = std::get_if<lexer::TokReal>(&t);
            ASSERT_NE(r, nullptr) << c.src;
            EXPECT_DOUBLE_EQ(r->value, c.value);
            EXPECT_EQ(r->source, c.source);
        }
    }
    EXPECT_EQ(std::get<lexer::TokInt>(one_token("9223372036854775808")).value, INT64_MAX);
    EXPECT_EQ(std::get<lexer::TokInt>(one_token("9223372036854775808")).source,
              "9223372036854775808");
    EXPECT_EQ(std::get<lexer::TokInt>(one_token("-9223372036854775809")).value, INT64_MIN);

    // No exponents; a second point starts the next number.
    auto b = bytes("1e5 12abc 1.5.2");
    lexer::Lexer lex(b);
    std::vector<std::string> seen;
    while (auto t = lex.next_token()) {
        if (!*t) break;
        seen.push_back(lexer::diagnostic(**t));
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Int { value: 1, source: \"1\" }", "Keyword(\"e5\")",
                                        "Int { value: 12, source: \"12\" }", "Keyword(\"abc\")",
                                        "Real { value: 1.5, source: \"1.5\" }",
                                        "Real { value: 0.2, source: \".2\" }"}));
}

TEST(Lexer, Strings) {
    struct Case {
        const char* src;
        std::string value;
    } cases[] = {
        {"(a(b)c)", "a(b)c"},     {"(a\\)b)", "a)b"},
        {"(\\101)", "A"},         {"(\\0053)", std::string("\x05") + "3"},
        {"(a\\\nb)", "ab"},       {"(a\\\r\nb)", "ab"},
        {"(a\r\nb)", "a\nb"},     {"(a\rb)", "a\nb"},
        {"(\\n\\t\\q)", "\n\tq"},
    };
    for (const auto& c : cases) {
        auto t = one_token(c.src);
        EXPECT_EQ(string_of(t).as_string(), c.value) << c.src;
        EXPECT_FALSE(string_of(t).is_hex);
    }
    struct HexCase {
        const char* src;
        Bytes value;
        std::uint64_t count;
        bool only_hex;
    } hex[] = {
        {"<>", {}, 0, true},         {"< 4 1 >", {0x41}, 2, true},
        {"<41G>", {0x41}, 2, false}, {"<414>", {0x41, 0x40}, 3, true},
        {"<4<1>", {0x41}, 2, false},
    };
    for (const auto& c : hex) {
        auto t = one_token(c.src);
        EXPECT_EQ(string_of(t).value, c.value) << c.src;
        EXPECT_TRUE(string_of(t).is_hex);
        EXPECT_EQ(string_of(t).hex_count, c.count) << c.src;
        EXPECT_EQ(string_of(t).contains_only_hex, c.only_hex) << c.src;
    }
}

TEST(Lexer, Names) {
    EXPECT_EQ(std::get<lexer::TokName>(one_token("/A#42")).name.as_string(), "AB");
    EXPECT_EQ(std::get<lexer::TokName>(one_token("/A#4")).name.as_string(), "A#4");
    EXPECT_EQ(std::get<lexer::TokName>(one_token("/#2F")).name.as_string(), "/");
    EXPECT_TRUE(std::get<lexer::TokName>(one_token("/ x")).name.bytes.empty());
}

TEST(Lexer, DiagnosticShowsUnseenBytesByNumber) {
    // A keyword takes any byte that is no white space or delimiter, one character per byte;
    // its diagnostic shows the controls DEL and C1 by number, never raw.
    EXPECT_EQ(lexer::diagnostic(one_token("a\x7F\x85\xFF")),
              "Keyword(\"a\\u{7f}\\u{85}\xC3\xBF\")");
}

TEST(Lexer, ErrorsAndEnd) {
    struct Case {
        const char* src;
        const char* message;
    } cases[] = {
        {"1 > 2", "Syntaxfehler bei Offset 2: einzelnes '>'"},
        {"1 ) 2", "Syntaxfehler bei Offset 2: unerwartetes Byte 0x29"},
        {"(abc", "Syntaxfehler bei Offset 0: unbeendeter Literal-String"},
        {"x (ab\\", "Syntaxfehler bei Offset 2: Escape am String-Ende"},
        {"<41", "Syntaxfehler bei Offset 0: unbeendeter Hex-String"},
        {"<", "Syntaxfehler bei Offset 0: unbeendeter Hex-String"},
        {"1 - 2", "Syntaxfehler bei Offset 2: ungültige Zahl '-'"},
        {".", "Syntaxfehler bei Offset 0: ungültige Zahl '.'"},
    };
    for (const auto& c : cases) EXPECT_EQ(lex_error(c.src).message(), c.message) << c.src;

    auto b = bytes("  % comment to the end");
    lexer::Lexer lex(b);
    auto t = lex.next_token();
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->has_value());
}
