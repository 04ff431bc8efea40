#include <gtest/gtest.h>

#include <zandor_parser/parse.hpp>

#include "test_util.hpp"

using namespace zandor_parser;
using namespace zandor_parser::object;
using zandor_parser::testing::bytes;
using zandor_parser::testing::text;

namespace {

struct Parsed {
    std::expected<CosValue, ParseError> value;
    std::size_t pos;
};

Parsed parse_text(std::string_view src) {
    static Bytes keep;
    keep = bytes(src);
    parse::NoResolver none;
    parse::Parser p(keep, none);
    auto v = p.parse_value();
    return {std::move(v), p.lexer.pos};
}

std::string error_of(std::string_view src) {
    auto r = parse_text(src).value;
    EXPECT_FALSE(r.has_value()) << src;
    return r ? std::string() : r.error().message();
}

class MapResolver : public parse::Resolver {
  public:
    std::optional<CosValue> resolve(std::uint32_t num, std::uint16_t) const override {
        if (num == 9) return CosValue(CosInt{5, "5"});
        return std::nullopt;
    }
};

const CosStream& stream_of(const CosValue& v) {
    EXPECT_NE(v.as_stream(), nullptr);
    return *v.as_stream();
}

}  // namespace

TEST(Parser, ReferencesAndLookAhead) {
    auto a = parse_text("[1 2]");
    ASSERT_TRUE(a.value);
    ASSERT_EQ(a.value->as_array()->size(), 2u);
    EXPECT_EQ((*a.value->as_array())[1].as_int()->value, 2);

    auto r = parse_text("[1 0 R]");
    ASSERT_TRUE(r.value);
    ASSERT_EQ(r.value->as_array()->size(), 1u);
    EXPECT_EQ(*(*r.value->as_array())[0].as_ref(), (ObjRef{1, 0}));

    auto lone = parse_text("1 2 x");
    ASSERT_TRUE(lone.value);
    EXPECT_EQ(lone.value->as_int()->value, 1);
    EXPECT_EQ(lone.pos, 1u);  // exactly after the first integer

    EXPECT_EQ(error_of("[-1 0 R]"), "Syntaxfehler bei Offset 7: unerwartetes Schlüsselwort 'R'");
    EXPECT_EQ(error_of("[1 70000 R]"),
              "Syntaxfehler bei Offset 10: unerwartetes Schlüsselwort 'R'");
}

TEST(Parser, Dictionaries) {
    auto d = parse_text("<< /A 1 /A 2 >>");
    ASSERT_TRUE(d.value);
    EXPECT_EQ(d.value->as_dict()->entries.size(), 2u);
    EXPECT_EQ(error_of("<< /A >>"), "Syntaxfehler bei Offset 8: Wert erwartet, gefunden DictClose");
    EXPECT_EQ(error_of("<< 1 2 >>"),
              "Syntaxfehler bei Offset 2: Name oder '>>' erwartet, gefunden Int { value: 1, "
              "source: \"1\" }");
    EXPECT_EQ(error_of("<< /A 1"), "Syntaxfehler bei Offset 7: unbeendetes Dictionary");
    EXPECT_EQ(error_of("[1 2"), "Syntaxfehler bei Offset 4: unbeendetes Array");
    EXPECT_EQ(error_of("  "), "Syntaxfehler bei Offset 0: Wert erwartet, Pufferende erreicht");
    EXPECT_EQ(error_of("obj"), "Syntaxfehler bei Offset 3: unerwartetes Schlüsselwort 'obj'");
}

TEST(Parser, DeepNestingIsAnErrorNotACrash) {
    std::string deep(100000, '[');
    auto msg = error_of(deep);
    EXPECT_NE(msg.find("Verschachtelung zu tief"), std::string::npos) << msg;
    std::string deep_dict;
    for (int i = 0; i < 50000; ++i) deep_dict += "<</A ";
    EXPECT_NE(error_of(deep_dict).find("Verschachtelung zu tief"), std::string::npos);
}

TEST(Parser, StreamLengths) {
    struct Case {
        const char* name;
        std::string src;
        std::string raw;
        std::size_t real_length;
        bool crlf;
        bool eol;
    } cases[] = {
        {"declared length confirmed", "<< /Length 5 >> stream\r\nABCDE\r\nendstream", "ABCDE", 5,
         true, true},
        {"length covering the line end", "<< /Length 7 >> stream\r\nABCDE\r\nendstream",
         "ABCDE\r\n", 6, true, true},
        // Not confirmed: found by the search; the declared length still decides how
        // much of a CR LF counts as line end, so the data keeps the CR.
        {"length too large", "<< /Length 1000000 >> stream\r\nABCDE\r\nendstream", "ABCDE\r", 6,
         true, true},
        {"length too large, LF", "<< /Length 1000000 >> stream\r\nABCDE\nendstream", "ABCDE", 5,
         true, true},
        {"length confirmed, LF", "<< /Length 6 >> stream\nABCDEF\nendstream", "ABCDEF", 6, true,
         true},
        {"length takes the CR", "<< /Length 6 >> stream\nABCDE\r\nendstream", "ABCDE\r", 6, true,
         true},
        {"CR alone after stream", "<< /Length 5 >> stream\rABCDE\nendstream", "ABCDE", 5, false,
         true},
        {"no line end before endstream", "<< /Length 5 >> stream\nABCDEendstream", "ABCDE", 5, true,
         false},
        {"no length", "<< >> stream\nABCDE\nendstream", "ABCDE", 5, true, true},
        {"negative length", "<< /Length -3 >> stream\nABCDE\nendstream", "ABCDE", 5, true, true},
        {"indirect length", "<< /Length 9 0 R >> stream\nABCDE\nendstream", "ABCDE", 5, true, true},
    };
    MapResolver resolver;
    for (const auto& c : cases) {
        auto b = bytes(c.src);
        parse::Parser p(b, resolver);
        auto v = p.parse_value();
        ASSERT_TRUE(v) << c.name << ": " << v.error().message();
        const auto& s = stream_of(*v);
        EXPECT_EQ(text(s.raw), c.raw) << c.name;
        EXPECT_EQ(s.real_length, c.real_length) << c.name;
        EXPECT_EQ(s.stream_keyword_crlf_compliant, c.crlf) << c.name;
        EXPECT_EQ(s.endstream_keyword_eol_compliant, c.eol) << c.name;
        EXPECT_EQ(p.lexer.pos, b.size()) << c.name;
    }
    EXPECT_EQ(error_of("<< /Length 5 >> stream\nABCDE"),
              "Syntaxfehler bei Offset 22: endstream nicht gefunden");
}

TEST(Parser, IndirectObjectLayoutFacts) {
    struct Case {
        std::string src;
        std::size_t offset;
        bool preceded, canonical, obj_eol, endobj_eol;
    } cases[] = {
        {"1 0 obj\n(a)\nendobj\n", 0, true, true, true, true},
        {"\n 1 0 obj\n(a)\nendobj", 1, true, false, true, true},
        {"x 1 0 obj\n(a)\nendobj", 2, false, true, true, true},
        {"\n1  0 obj\n(a)\nendobj", 1, true, false, true, true},
        {"\n01 0 obj\n(a)\nendobj", 1, true, false, true, true},
        {"1 0 obj (a) endobj", 0, true, true, false, false},
        {"1 0 obj\n(a)\n", 0, true, true, true, false},
    };
    for (const auto& c : cases) {
        auto b = bytes(c.src);
        parse::NoResolver none;
        parse::Parser p(b, none);
        auto obj = p.parse_indirect_at(c.offset);
        ASSERT_TRUE(obj) << c.src << obj.error().message();
        EXPECT_EQ(obj->num, 1u);
        EXPECT_EQ(obj->header_preceded_by_eol, c.preceded) << c.src;
        EXPECT_EQ(obj->header_spacing_canonical, c.canonical) << c.src;
        EXPECT_EQ(obj->obj_keyword_followed_by_eol, c.obj_eol) << c.src;
        EXPECT_EQ(obj->endobj_keyword_eol_compliant, c.endobj_eol) << c.src;
    }
    struct Bad {
        std::string src;
        std::string message;
    } bad[] = {
        {"x 0 obj 1 endobj", "Syntaxfehler bei Offset 0: Objektnummer erwartet"},
        {"1 x obj 1 endobj", "Syntaxfehler bei Offset 3: Generationsnummer erwartet"},
        {"1 0 (x) 1 endobj", "Syntaxfehler bei Offset 7: 'obj' erwartet"},
        {"1 0 job 1 endobj", "Syntaxfehler bei Offset 7: 'obj' erwartet, gefunden 'job'"},
        {"-1 0 obj 1 endobj", "Syntaxfehler bei Offset 0: ungültige Objekt-/Generationsnummer"},
        {"1 70000 obj 1 endobj", "Syntaxfehler bei Offset 0: ungültige Objekt-/Generationsnummer"},
    };
    for (const auto& c : bad) {
        auto b = bytes(c.src);
        parse::NoResolver none;
        parse::Parser p(b, none);
        auto obj = p.parse_indirect_at(0);
        ASSERT_FALSE(obj) << c.src;
        EXPECT_EQ(obj.error().message(), c.message);
    }
}
