#include <gtest/gtest.h>

#include <fmt/format.h>

#include <zandor_parser/content.hpp>

#include "test_util.hpp"

using namespace zandor_parser;
using namespace zandor_parser::content;
using namespace zandor_parser::object;
using zandor_parser::testing::bytes;

namespace {

// Tokens rendered compactly: operators by name, operands by kind, images as BI(keys).
std::string render_tokens(const std::vector<ContentToken>& tokens) {
    std::string out;
    for (const auto& t : tokens) {
        if (!out.empty()) out += ' ';
        if (auto op = std::get_if<Operator>(&t)) {
            out += op->name;
        } else if (auto img = std::get_if<InlineImage>(&t)) {
            out += "BI(" + img->dict->keys_string() + ")";
        } else {
            const auto& v = std::get<Operand>(t).value;
            static const char* kinds[] = {"null", "bool", "int",  "real",   "str",
                                          "name", "arr",  "dict", "stream", "ref"};
            out += kinds[static_cast<int>(v.kind())];
            if (auto a = v.as_array()) out += std::to_string(a->size());
        }
    }
    return out;
}

ContentToken as_content_token(ContentTape::Token token) {
    if (auto* op = std::get_if<ContentTape::OperatorName>(&token))
        return Operator{std::string(op->name)};
    if (auto* image = std::get_if<InlineImage>(&token)) return std::move(*image);
    return std::get<Operand>(std::move(token));
}

std::string render(std::string_view src) { return render_tokens(parse_content(bytes(src))); }

}  // namespace

TEST(Content, Tokens) {
    struct Case {
        const char* src;
        const char* tokens;
    } cases[] = {
        {"q 1 0 0 1 0 0 cm Q", "q int int int int int int cm Q"},
        {"/F1 12 Tf", "name int Tf"},
        {"[(a) -5 (b)] TJ", "arr3 TJ"},
        {"/P << /MCID 0 >> BDC", "name dict BDC"},
        {"0 0 d0 750 0 d1 T*", "int int d0 int int d1 T*"},
        {"1 0 R", "int int R"},
        {"q [1 0 R] Q", ""},
        {"q } Q", "q"},
        {"q Q % trailing comment", "q Q"},
        {"true false null f*", "bool bool null f*"},
        {"Ix", ""},
        {"BI /W 1", ""},
        {"BI /W 1 ID", "BI(W)"},
        {"(unterminated", ""},
        {"Q) x", "Q) x"},
        {"BI /W 2 /H 1 /BPC 8 /CS /G ID ab EI Q", "BI(W&H&BPC&CS) Q"},
        {"BI /W 1 ID xEI xyz\nEI Q", "BI(W) Q"},
        {"ID 12345 EI q", "ID q"},
        {"EI q", "EI q"},
    };
    for (const auto& c : cases) EXPECT_EQ(render(c.src), c.tokens) << c.src;
}

TEST(Content, InlineImageDeclaredLength) {
    // Data "0123456EI 9EI Q": with /L 10 the EI at 7 is no candidate, the one at 10 is.
    EXPECT_EQ(render("BI /L 10 ID 0123456EI 9EI Q"), "BI(L) Q");
    auto b = bytes("BI /L 10 ID 0123456EI 9EI Q");
    ContentParser p(b);
    auto t = p.next_content_token();
    ASSERT_TRUE(t && *t);
    EXPECT_EQ(p.pos(), b.size() - 2);
    // Without /L the first EI ends the image; " 9" then reads as an operand.
    EXPECT_EQ(render("BI ID 0123456EI 9EI Q"), "BI() int EI Q");
}

TEST(Content, DeepOperandsAndImageRunsStayBounded) {
    std::string deep(200000, '[');
    EXPECT_EQ(render(deep), "");
    // Many inline images whose data holds EI candidates: bounded recursion.
    std::string images;
    for (int i = 0; i < 20000; ++i) images += "BI /W 1 ID xEI BI ";
    images += "EI Q";
    auto b = bytes(images);
    auto tokens = parse_content(b);
    EXPECT_FALSE(tokens.empty());

    // Image data full of EI candidates, each followed by a string that runs to
    // the end: every check would rescan the rest of the stream.
    std::string rescans = "q BI /W 1 ID ";
    for (int i = 0; i < 20000; ++i) rescans += "EI (";
    EXPECT_TRUE(parse_content(bytes(rescans)).empty());
}

TEST(Content, InlineImageHelpers) {
    object::CosDict d;
    d.entries.push_back(
        {object::make_name("ColorSpace"), object::CosValue(object::make_name("DeviceRGB"))});
    d.entries.push_back({object::make_name("CS"), object::CosValue(object::make_name("G"))});
    ASSERT_NE(inline_image_key(d, "ColorSpace", "CS"), nullptr);
    EXPECT_TRUE(inline_image_key(d, "ColorSpace", "CS")->as_name()->is("G"));
    EXPECT_EQ(inline_image_key(d, "Width", "W"), nullptr);
    EXPECT_EQ(expand_cs_abbreviation(object::make_name("G")), "DeviceGray");
    EXPECT_EQ(expand_cs_abbreviation(object::make_name("RGB")), "DeviceRGB");
    EXPECT_EQ(expand_cs_abbreviation(object::make_name("CMYK")), "DeviceCMYK");
    EXPECT_EQ(expand_cs_abbreviation(object::make_name("I")), "Indexed");
    EXPECT_EQ(expand_cs_abbreviation(object::make_name("DeviceRGB")), "DeviceRGB");
    EXPECT_EQ(expand_cs_abbreviation(object::make_name("Pattern")), "Pattern");
}

TEST(Content, TokensOneAtATimeAreTheWholeListOrNone) {
    std::string images;
    for (int i = 0; i < 50; ++i) images += "BI /W 1 ID xEI ";
    const std::string cases[] = {
        "",
        "q 1 0 0 1 0 0 cm /F1 12 Tf (a) Tj [1 (b) 2] TJ Q",
        "BI /W 1 /L 10 ID 0123456EI 9EI Q" + images,
        "0 0 m 1 1 l S " + std::string(20, '[') + " 1 " + std::string(20, ']') + " d",
        "q 1 2 re f ) Q",       // ends early at the unbalanced parenthesis
        "q 1 2 (unterminated",  // does not tokenize: none at all
        "q BI /W 1 ID EI (",
    };
    for (const std::string& src : cases) {
        const auto b = bytes(src);
        const auto whole = parse_content(b);
        ContentTokens tokens(b);
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<ContentToken> one_by_one;
            while (auto t = tokens.next()) one_by_one.push_back(std::move(*t));
            EXPECT_EQ(render_tokens(one_by_one), render_tokens(whole)) << src << " pass " << pass;
            EXPECT_EQ(one_by_one.size(), whole.size()) << src;
            EXPECT_FALSE(tokens.next()) << src;
            tokens.restart();
        }
        const ContentTape tape = ContentTape::read(b);
        ContentTape::Reader reader(tape);
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<ContentToken> from_tape;
            while (auto t = reader.next()) from_tape.push_back(as_content_token(std::move(*t)));
            EXPECT_EQ(render_tokens(from_tape), render_tokens(whole))
                << src << " tape pass " << pass;
            EXPECT_EQ(from_tape.size(), tape.size()) << src;
            reader.restart();
        }
    }
    EXPECT_TRUE(parse_content(bytes("q 1 2 (unterminated")).empty());
    EXPECT_FALSE(parse_content(bytes("q 1 2 re f ) Q")).empty());
}

TEST(Content, TapeKeepsEveryOperandAsWritten) {
    const auto b =
        bytes("007 +5 -.5 12.25 /N#41 (s) [1 2.50] << /K 0 >> true null d0 BI /W 1 ID x EI q");
    const auto whole = parse_content(b);
    const ContentTape tape = ContentTape::read(b);
    ContentTape::Reader reader(tape);
    std::size_t n = 0;
    for (const ContentToken& expected : whole) {
        auto next = reader.next();
        ASSERT_TRUE(next) << n;
        const std::optional<ContentToken> got = as_content_token(std::move(*next));
        ASSERT_EQ(got->index(), expected.index()) << n;
        if (const auto* op = std::get_if<Operand>(&expected)) {
            const CosValue& v = std::get<Operand>(*got).value;
            EXPECT_EQ(v.kind(), op->value.kind()) << n;
            if (const CosInt* i = op->value.as_int()) {
                EXPECT_EQ(v.as_int()->value, i->value) << n;
                EXPECT_EQ(v.as_int()->source, i->source) << n;
            } else if (const CosReal* r = op->value.as_real()) {
                EXPECT_EQ(v.as_real()->value, r->value) << n;
                EXPECT_EQ(v.as_real()->source, r->source) << n;
            } else if (const CosName* name = op->value.as_name()) {
                EXPECT_EQ(v.as_name()->bytes, name->bytes) << n;
            }
        } else if (const auto* op = std::get_if<Operator>(&expected)) {
            EXPECT_EQ(std::get<Operator>(*got).name, op->name) << n;
        }
        ++n;
    }
    EXPECT_FALSE(reader.next());
    EXPECT_EQ(tape.operator_count(), 3u);  // d0, the inline image, q
}

// Strings and names are read again from their place in the bytes on every
// reading, each string with its place among the tape's strings.
TEST(Content, TapeReadsStringsAndNamesAgainFromTheirPlace) {
    const auto b =
        bytes("(a\\)b\\\\ \\101 (x)) <41 42 4> % (no)\n(s)/N#41b [(in)] <> /F1 1 Tf (t) Tj");
    const auto whole = parse_content(b);
    const ContentTape tape = ContentTape::read(b);
    EXPECT_EQ(tape.string_count(), 5u);
    ContentTape::Reader reader(tape);
    for (int reading = 0; reading < 2; ++reading) {
        std::vector<std::optional<std::size_t>> places;
        std::size_t n = 0;
        for (const ContentToken& expected : whole) {
            auto next = reader.next();
            ASSERT_TRUE(next) << n;
            places.push_back(reader.string_index());
            const CosValue* want = nullptr;
            if (const auto* op = std::get_if<Operand>(&expected)) want = &op->value;
            const auto* got = std::get_if<Operand>(&*next);
            ASSERT_EQ(got != nullptr, want != nullptr) << n;
            if (want && want->as_string()) {
                ASSERT_TRUE(got->value.as_string()) << n;
                EXPECT_EQ(*got->value.as_string(), *want->as_string()) << n;
            } else if (want && want->as_name()) {
                ASSERT_TRUE(got->value.as_name()) << n;
                EXPECT_EQ(got->value.as_name()->bytes, want->as_name()->bytes) << n;
            }
            ++n;
        }
        EXPECT_FALSE(reader.next());
        using P = std::optional<std::size_t>;
        EXPECT_EQ(places, (std::vector<P>{0, 1, 2, {}, {}, 3, {}, {}, {}, 4, {}}))
            << "reading " << reading;
        reader.restart();
    }
    // What was read back, as the lexer reads it.
    const CosString* first = std::get<Operand>(whole[0]).value.as_string();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->as_string(), "a)b\\ A (x)");
    const CosString* hex = std::get<Operand>(whole[1]).value.as_string();
    ASSERT_TRUE(hex);
    EXPECT_TRUE(hex->is_hex);
    EXPECT_EQ(hex->as_string(), "AB@");
}

// A value as text, with every number's source and every string's bytes, to
// compare what a tape reads again with what the parser read.
std::string described(const CosValue& v) {
    if (const CosInt* i = v.as_int()) return fmt::format("i{}:{}", i->value, i->source);
    if (const CosReal* r = v.as_real()) return fmt::format("r{}:{}", r->value, r->source);
    if (const CosString* s = v.as_string())
        return fmt::format("s{}:{}", s->is_hex ? "h" : "", s->as_string());
    if (const CosName* n = v.as_name()) return "/" + n->as_string();
    if (const CosArray* a = v.as_array()) {
        std::string out = "[";
        for (const CosValue& e : *a) out += described(e) + " ";
        return out + "]";
    }
    return fmt::format("kind {}", static_cast<int>(v.kind()));
}

// Arrays of numbers, strings and names are read again from their place in
// the bytes on every reading; each takes a place among the tape's array
// places, and one after it for each element. An array holding an array or
// a dictionary is kept as a value.
TEST(Content, TapeReadsArraysAgainFromTheirPlace) {
    const auto b = bytes(
        "[(a\\)) -5 <4142> /N#41 1.50 ] TJ [[(x)]] TJ [] TJ [<< /K 1 >>] d (s) Tj [ +7 ] 0 d");
    const auto whole = parse_content(b);
    const ContentTape tape = ContentTape::read(b);
    EXPECT_EQ(tape.array_place_count(), 9u);  // 1 + 5, 1, 1 + 1
    EXPECT_EQ(tape.string_count(), 1u);
    EXPECT_EQ(tape.token_count(), 23u);
    ContentTape::Reader reader(tape);
    for (int reading = 0; reading < 2; ++reading) {
        std::vector<std::optional<std::size_t>> places;
        std::vector<std::size_t> weights;
        std::size_t n = 0;
        for (const ContentToken& expected : whole) {
            auto next = reader.next();
            ASSERT_TRUE(next) << n;
            places.push_back(reader.array_place());
            weights.push_back(reader.weight());
            const auto* got = std::get_if<Operand>(&*next);
            const auto* want = std::get_if<Operand>(&expected);
            ASSERT_EQ(got != nullptr, want != nullptr) << n;
            if (want) {
                EXPECT_EQ(described(got->value), described(want->value)) << n;
            }
            ++n;
        }
        EXPECT_FALSE(reader.next());
        using P = std::optional<std::size_t>;
        EXPECT_EQ(places, (std::vector<P>{0, {}, {}, {}, 6, {}, {}, {}, {}, {}, 7, {}, {}}))
            << "reading " << reading;
        EXPECT_EQ(weights, (std::vector<std::size_t>{6, 1, 3, 1, 1, 1, 3, 1, 1, 1, 2, 1, 1}))
            << "reading " << reading;
        reader.restart();
    }
}

TEST(Content, TapePastItsLimitHoldsNoTokens) {
    struct Case {
        const char* src;
        std::size_t limit;  // of the tokens' weight
        bool passed;
        std::size_t operators;
        std::size_t tokens;
    } cases[] = {
        {"0 0 m 1 1 l S", 7, false, 3, 7},
        {"0 0 m 1 1 l S", 6, true, 2, 0},
        {"[1 2] 0 d", 5, false, 1, 3},
        {"[1 2] 0 d", 4, true, 0, 0},
        {"BI /W 1 /H 1 ID x EI q", 4, false, 2, 2},
        {"BI /W 1 /H 1 ID x EI q", 3, true, 1, 0},
        {"q 1 2 (unterminated", 5, false, 0, 0},
        {"1 2 3", 3, false, 0, 3},
        {"1 2 3", 2, true, 0, 0},
    };
    for (const Case& c : cases) {
        const auto b = bytes(c.src);
        const ContentTape tape = ContentTape::read(b, c.limit);
        EXPECT_EQ(tape.passed_limit(), c.passed) << c.src << " limit " << c.limit;
        EXPECT_EQ(tape.operator_count(), c.operators) << c.src << " limit " << c.limit;
        EXPECT_EQ(tape.size(), c.tokens) << c.src << " limit " << c.limit;
        EXPECT_FALSE(tape.passed_operator_limit()) << c.src;
    }
}

// What one operator carries (its operands, with every element of an array or
// dictionary operand) is bounded: the tape ends before a hostile operator's
// operands, keeping what came before.
TEST(Content, TapeEndsBeforeAnOperatorCarryingTooMuch) {
    struct Case {
        const char* src;
        std::size_t bound;
        bool passed;
        std::vector<std::size_t> weights;  // of the tokens held
    } cases[] = {
        {"q [1 2 3] 0 d Q", 5, false, {1, 4, 1, 1, 1}},
        {"q [1 2 3] 0 d Q", 4, true, {1}},
        {"q [1 2 3 4 5] 0 d Q", 4, true, {1}},  // the array alone is too long
        {"q [[1] [2 3]] TJ", 4, true, {1}},     // elements count at every depth
        {"q [[1] [2 3]] TJ", 6, false, {1, 6, 1}},
        {"[1 2 3] true null /N 0 d", 8, false, {4, 1, 1, 1, 1, 1}},
        {"q 1 2 3 4 m", 3, true, {1}},
        {"q << /A 1 /B [2] >> BDC", 3, true, {1}},
        {"q << /A 1 /B [2] >> BDC", 4, false, {1, 4, 1}},
        {"q BI /W 1 /H 1 /BPC 8 ID x EI", 2, true, {1}},
        {"q BI /W 1 /H 1 /BPC 8 ID x EI", 3, false, {1, 4}},
    };
    for (const Case& c : cases) {
        const auto b = bytes(c.src);
        const ContentTape tape = ContentTape::read(b, SIZE_MAX, c.bound);
        EXPECT_EQ(tape.passed_operator_limit(), c.passed) << c.src << " bound " << c.bound;
        std::vector<std::size_t> weights;
        ContentTape::Reader reader(tape);
        while (reader.next()) weights.push_back(reader.weight());
        EXPECT_EQ(weights, c.weights) << c.src << " bound " << c.bound;
        std::size_t total = 0;
        for (std::size_t w : weights) total += w;
        EXPECT_EQ(tape.token_count(), total) << c.src << " bound " << c.bound;
    }
}
