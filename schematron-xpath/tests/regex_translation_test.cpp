// The translation of XPath regular expressions into PCRE2 syntax, and the
// per-thread cache of compiled expressions.

#include <gtest/gtest.h>

#include <tovik_common/resident.hpp>

#include "../src/functions/regex.hpp"

namespace {

namespace fx = schematron_xpath::functions;

struct Case {
    const char* pattern;
    const char* flags;
    const char* expected;  // the translation, or "ERR message"
};

class RegexTranslation : public ::testing::TestWithParam<Case> {};

TEST_P(RegexTranslation, Translates) {
    const Case& c = GetParam();
    std::size_t groups = 0;
    auto r = fx::translate_regex(c.pattern, c.flags, &groups);
    EXPECT_EQ(r ? *r : std::string("ERR ").append(r.error().message), c.expected)
        << c.pattern << " /" << c.flags;
}

const Case CASES[] = {
    {"a.c", "", "a[^\\n\\r]c"},
    {"a.c", "s", "a(?s:.)c"},
    {"^a$", "", "^a\\z"},
    {"^a$", "m", "(?:\\A|(?<=\\n)(?!\\z))a(?:\\z|(?=\\n))"},
    {"^+a", "", "^a"},
    {"abc", "i", "(?i)abc"},
    {"a b", "x", "ab"},
    {"a[ ]b", "x", "a[ ]b"},
    {"\\s\\S", "", "[ \\t\\n\\r][^ \\t\\n\\r]"},
    {"\\w\\W", "", "[^\\p{P}\\p{Z}\\p{C}][\\p{P}\\p{Z}\\p{C}]"},
    {"[\\s\\w]", "", "[ \\t\\n\\r\\p{L}\\p{M}\\p{N}\\p{S}]"},
    {"\\p{IsThai}", "", "[\\x{E00}-\\x{E7F}]"},
    {"\\P{IsBasicLatin}", "", "[^\\x{0}-\\x{7F}]"},
    {"[\\p{IsGreek}a]", "", "[\\x{370}-\\x{3FF}a]"},
    {"[a\\P{IsGreek}]", "", "(?:[a]|[^\\x{370}-\\x{3FF}])"},
    {"[^a\\P{IsGreek}]", "", "(?![a])[\\x{370}-\\x{3FF}]"},
    {"[\\S]", "", "(?:[^ \\t\\n\\r])"},
    {"[^\\S]", "", "[ \\t\\n\\r]"},
    {"[^\\S\\P{IsThai}]", "", "(?=[ \\t\\n\\r])[\\x{E00}-\\x{E7F}]"},
    {"\\p{IsFoo}", "", "ERR unknown Unicode block 'Foo'"},
    {"\\p{Lu}", "i", "(?i)(?-i:\\p{Lu})"},
    {"[\\p{Lu}]", "i", "(?i)[\\p{Lu}]"},
    {"\\p{Lu", "", "ERR unterminated \\p{...}"},
    {"\\p", "", "\\p"},
    {"[a-z-[aeiou]]", "", "(?![aeiou])[a-z]"},
    {"[^a-z-[x]]", "", "(?![x])[^a-z]"},
    {"[a--z]", "", "ERR invalid character range in class"},
    {"a{2,20000}", "", "a{2,}"},
    {"a{20000}", "", "a{10000}"},
    {"a{x}", "", "a{x}"},
    {"(a)\\1", "", "(a)\\1"},
    {"(a)\\12", "", "(a)\\1(?:2)"},
    {"\\1(a)", "", "ERR backreference \\1 to a nonexistent group"},
    {"(a\\1)", "", "ERR backreference \\1 inside its own group"},
    {"(?:a)(b)\\1", "", "(?:a)(b)\\1"},
    {"a\\", "", "ERR dangling escape at end of pattern"},
    {"\\i\\c", "",
     "[:A-Z_a-z\\x{C0}-\\x{D6}\\x{D8}-\\x{F6}\\x{F8}-\\x{2FF}\\x{370}-\\x{37D}\\x{37F}-\\x{1FFF}"
     "\\x{200C}-\\x{200D}\\x{2070}-\\x{218F}\\x{2C00}-\\x{2FEF}\\x{3001}-\\x{D7FF}\\x{F900}-\\x{"
     "FDCF}"
     "\\x{FDF0}-\\x{FFFD}\\x{10000}-\\x{EFFFF}][:A-Z_a-z\\x{C0}-\\x{D6}\\x{D8}-\\x{F6}\\x{F8}-\\x{"
     "2FF}"
     "\\x{370}-\\x{37D}\\x{37F}-\\x{1FFF}\\x{200C}-\\x{200D}\\x{2070}-\\x{218F}\\x{2C00}-\\x{2FEF}"
     "\\x{3001}-\\x{D7FF}\\x{F900}-\\x{FDCF}\\x{FDF0}-\\x{FFFD}\\x{10000}-\\x{EFFFF}\\-.0-9\\x{B7}"
     "\\x{300}-\\x{36F}\\x{203F}-\\x{2040}]"},
    {"\\d+\\.\\d{2}", "", "\\d+\\.\\d{2}"},
};

INSTANTIATE_TEST_SUITE_P(Table, RegexTranslation, ::testing::ValuesIn(CASES));

TEST(RegexCache, FlagsAreCheckedAndTheCacheStaysBounded) {
    auto bad = fx::build_regex("a", "ig");
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().display(), "FORX0001: invalid regex flag 'g'");
    auto invalid = fx::build_regex("(", "");
    ASSERT_FALSE(invalid.has_value());
    EXPECT_EQ(invalid.error().code, "FORX0002");

    auto first = fx::build_regex("^x$", "");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(fx::build_regex("^x$", "")->code, first->code);  // a hit shares the handle
    for (int i = 0; i < 600; ++i) {
        ASSERT_TRUE(fx::build_regex(std::string(1, 'p').append(std::to_string(i)), "").has_value());
        EXPECT_LE(fx::regex_cache().size(), 512u);
    }
    EXPECT_EQ(fx::build_regex("(a)(b)", "")->groups, 2u);
    EXPECT_TRUE(fx::has_backref("(a)\\1"));
    EXPECT_FALSE(fx::has_backref("\\\\1"));
}

// A pattern the engine refuses is refused once per thread, not on every call; compiling is
// work that a run's budget pays for, and one that cannot pay fails with the budget's error.
TEST(RegexCache, RefusedPatternsAreRememberedAndCompilingIsCharged) {
    std::string large;
    for (int i = 0; i < 20'000; ++i) large += "ab";
    schematron_xpath::EvalBudget budget(1'000'000, 1 << 20);
    auto refused = fx::build_regex(large, "", &budget);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().display(),
              "FORX0002: invalid regex: regular expression is too large");
    const std::uint64_t charged = budget.steps_used();
    EXPECT_GE(charged, 2 * large.size() / fx::COMPILE_BYTES_PER_STEP);
    auto again = fx::build_regex(large, "", &budget);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().display(), refused.error().display());
    EXPECT_EQ(budget.steps_used(), charged);

    schematron_xpath::EvalBudget small(1'000, 1 << 20);
    auto unpaid = fx::build_regex(large + "c", "", &small);
    ASSERT_FALSE(unpaid.has_value());
    EXPECT_EQ(unpaid.error().code, "XPDY0130");
    EXPECT_TRUE(small.spent());
    // Nothing was learnt of the pattern: with room in the budget it is compiled.
    schematron_xpath::EvalBudget enough(1'000'000, 1 << 20);
    EXPECT_EQ(fx::build_regex(large + "c", "", &enough).error().code, "FORX0002");
}

// An escape of a few bytes may translate to a class of some 200: under a budget the
// translation stops once it is longer than the budget could pay to compile.
TEST(RegexCache, ATranslationStopsWhereTheBudgetCouldNotPay) {
    std::string names;
    for (int i = 0; i < 1'000'000; ++i) names += "\\i";
    schematron_xpath::EvalBudget budget(1'000'000, 1 << 20);
    const std::size_t base = tovik_common::resident::reset_peak();
    auto r = fx::build_regex(names, "", &budget);
    EXPECT_LT(tovik_common::resident::peak_since(base), std::size_t{48} << 20);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().code, "XPDY0130");
    EXPECT_TRUE(budget.spent());
}

}  // namespace
