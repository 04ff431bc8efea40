#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "../src/regexp/model.hpp"
#include "regexp_cases.hpp"
#include "tovik_xml/regexp.hpp"
#include "tovik_xml/regexp/unicode.hpp"

namespace {

using namespace tovik_xml::regexp;
using tovik_xml::regexp::cases::MATCH_CASES;

std::string errors_text(const std::vector<RegexpError>& errors) {
    std::string out;
    for (const auto& e : errors) {
        if (!out.empty()) out += " | ";
        out += fmt::format("{}@{}", e.message, e.offset);
    }
    return out;
}

TEST(Regexp, MatchTable) {
    for (const auto& c : MATCH_CASES) {
        auto r = Regexp::compile(c.pattern);
        ASSERT_TRUE(r.has_value()) << c.pattern << ": " << errors_text(r.error());
        auto m = (*r)->exec(c.text);
        ASSERT_TRUE(m.has_value()) << c.pattern << " on " << c.text;
        EXPECT_EQ(*m, c.match) << c.pattern << " on \"" << c.text << "\"";
    }
}

TEST(Regexp, CompileErrorTable) {
    struct Row {
        std::string_view pattern;
        std::string_view errors;
    };
    const std::string deep50 = std::string(50, '(') + "a" + std::string(50, ')');
    const std::string deep51 = std::string(51, '(') + "a" + std::string(51, ')');
    const Row rows[] = {
        {"a{,3}", "Improper quantifier@2"},
        {"a{2147483648}", "Improper quantifier@12"},
        {"a{2", "Unterminated quantifier@3"},
        {"a**", "regular expression: extra characters@2"},
        {"a)", "regular expression: extra characters@1"},
        {"(a|b", "regular expression atom: expecting ')'@4"},
        {"[a-", "Expecting the end of a char range@3 | character class: ']' expected@3"},
        {"[a", "character class: ']' expected@2"},
        {"[a-[b]", "character class: ']' expected@6"},
        {"[b-a]", "End of range is before start of range@4"},
        {"[a-\\d]",
         "Invalid escape value@4 | character class: ']' expected@4 | "
         "regular expression: extra characters@4"},
        {"\\q",
         "Wrong escape sequence, misuse of character '\\'@1 | internal: no atom "
         "generated@1 | generate transition: atom == NULL@1 | regular expression: extra "
         "characters@1"},
        {"\\pL",
         "Expecting '{'@2 | internal: no atom generated@2 | generate transition: atom "
         "== NULL@2 | regular expression: extra characters@2"},
        {"\\p{Xx}",
         "Unknown char property@3 | internal: no atom generated@3 | generate "
         "transition: atom == NULL@3 | regular expression: extra characters@3"},
        {"\\p{Ix}",
         "IsXXXX expected@4 | internal: no atom generated@4 | generate transition: "
         "atom == NULL@4 | regular expression: extra characters@4"},
        {"\\p{Lx}",
         "Expecting '}'@4 | internal: no atom generated@4 | generate transition: "
         "atom == NULL@4 | regular expression: extra characters@4"},
        {"\\uD83D",
         "Invalid low surrogate pair code unit@6 | internal: no atom generated@6 | "
         "generate transition: atom == NULL@6"},
        {"\\uD83Dx",
         "Invalid low surrogate pair code unit@6 | internal: no atom generated@6 | "
         "generate transition: atom == NULL@6 | regular expression: extra "
         "characters@6"},
        {"\\u12",
         "Expecting hex digit@4 | internal: no atom generated@4 | generate "
         "transition: atom == NULL@4"},
    };
    for (const auto& row : rows) {
        auto r = Regexp::compile(row.pattern);
        ASSERT_FALSE(r.has_value()) << row.pattern;
        EXPECT_EQ(errors_text(r.error()), row.errors) << row.pattern;
    }
    EXPECT_TRUE(Regexp::compile(deep50).has_value());
    auto r51 = Regexp::compile(deep51);
    ASSERT_FALSE(r51.has_value());
    EXPECT_EQ(r51.error().front(),
              (RegexpError{"regular expression atom: maximum nesting depth exceeded", 51}));
}

TEST(Regexp, OddPatterns) {
    // A NUL ends the pattern.
    auto nul = Regexp::compile(cases::NUL_PATTERN);
    ASSERT_TRUE(nul.has_value());
    EXPECT_EQ((*nul)->exec("ab"), true);
    EXPECT_EQ((*nul)->exec("abcd"), false);
    // An empty or unknown block name parses; matching against it is an error.
    auto empty_block = Regexp::compile("\\p{Is}");
    ASSERT_TRUE(empty_block.has_value());
    EXPECT_EQ((*empty_block)->exec("a"), std::unexpected(ExecError::Internal));
    auto lower = Regexp::compile("[\\p{IsNoSuchBlock}a]");
    ASSERT_TRUE(lower.has_value());
    EXPECT_EQ((*lower)->exec("a"), true);  // an erroring plain range says yes
    // A text character that is no XML character is an error, not a mismatch.
    auto any = Regexp::compile(".*");
    EXPECT_EQ((*any)->exec(std::string_view("a\x01", 2)), std::unexpected(ExecError::Internal));
    EXPECT_EQ((*any)->exec("\xFF"), std::unexpected(ExecError::Internal));
}

// Pathological patterns end with a verdict or the limit status, within the
// rollback caps.
TEST(Regexp, PathologicalPatternsEnd) {
    struct Row {
        std::string_view pattern;
        char fill;
        char last;
    };
    const Row rows[] = {{"(a|a)*b", 'a', 'a'},
                        {"(a*)*b", 'a', 'a'},
                        {"((a|aa)*)*c", 'a', 'a'},
                        {"(a?){25}a{25}", 'a', 'b'}};
    for (const auto& row : rows) {
        for (std::size_t size : {std::size_t{30}, std::size_t{1000}, std::size_t{100000}}) {
            std::string text(size, row.fill);
            text.back() = row.last;
            auto r = Regexp::compile(row.pattern);
            ASSERT_TRUE(r.has_value());
            auto m = (*r)->exec(text);
            if (m.has_value()) {
                EXPECT_FALSE(*m) << row.pattern << " " << size;
            } else {
                EXPECT_EQ(m.error(), ExecError::Limit) << row.pattern << " " << size;
            }
            EXPECT_LE(detail::last_exec_rollback_bytes(), detail::MAX_ROLLBACK_BYTES);
        }
    }
}

// The matcher over sets of states gives the backtracking run's verdict on
// every case that can take it.
TEST(Regexp, StateSetsAgreeWithBacktracking) {
    int taken = 0;
    for (const auto& c : MATCH_CASES) {
        auto r = Regexp::compile(c.pattern);
        ASSERT_TRUE(r.has_value()) << c.pattern;
        if (!(*r)->data().state_sets) continue;
        ++taken;
        auto sets = (*r)->exec(c.text);
        (*r)->data().state_sets = false;
        auto backtracking = (*r)->exec(c.text);
        EXPECT_EQ(sets, backtracking) << c.pattern << " on \"" << c.text << "\"";
    }
    EXPECT_GT(taken, 50);
}

// Patterns whose backtracking grows exponentially with the text give their
// verdict at once where no counter is involved, and the limit status within
// the budget of the run where one is.
TEST(Regexp, HostilePatternsGiveBoundedAnswers) {
    struct Row {
        std::string_view pattern;
        std::string text;
        std::expected<bool, ExecError> answer;
    };
    const std::string letters(24, 'a');
    const Row rows[] = {
        {"(\\p{L}|\\p{IsBasicLatin})*x", letters + "!", false},
        {"(\\p{L}|\\p{IsBasicLatin})*x", letters + "x", true},
        {"(a|a)*b", std::string(100000, 'a'), false},
        {"(a*)*b", std::string(100000, 'a'), false},
        {"((a|aa)*)*c", std::string(100000, 'a'), false},
        {"([\\p{IsBasicLatin}a])*x", letters, false},
        {"(a*){2,30}b", letters + "!", std::unexpected(ExecError::Limit)},
        {"((a|ab){1,3})*c", letters + "!", std::unexpected(ExecError::Limit)},
    };
    for (const auto& row : rows) {
        auto r = Regexp::compile(row.pattern);
        ASSERT_TRUE(r.has_value()) << row.pattern;
        ExecBudget budget;
        EXPECT_EQ((*r)->exec(row.text, budget), row.answer) << row.pattern;
        // Only the counted pattern draws on the budget, and it spends it whole.
        if (row.answer.has_value()) {
            EXPECT_EQ(budget.steps, EXEC_BUDGET_STEPS) << row.pattern;
        } else {
            EXPECT_LE(budget.steps, 0) << row.pattern;
        }
    }
}

// One budget serves a whole run: once a hostile value has spent it, every
// further value that needs more than its free share ends with the limit at
// once, while values matched in linear time keep their verdicts.
TEST(Regexp, BudgetIsSharedByTheRun) {
    auto hostile = Regexp::compile("(a*){2,30}b");
    auto date = Regexp::compile("[0-9]{4}-[0-9]{2}-[0-9]{2}");
    ASSERT_TRUE(hostile.has_value() && date.has_value());
    ExecBudget budget;
    const std::string value = std::string(30, 'a') + "!";
    EXPECT_EQ((*hostile)->exec(value, budget), std::unexpected(ExecError::Limit));
    const std::int64_t spent = budget.steps;
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ((*hostile)->exec(value, budget), std::unexpected(ExecError::Limit));
    }
    // Each later value spent no more than a few steps beyond its free share.
    EXPECT_GE(budget.steps, spent - 100 * 4);
    EXPECT_EQ((*date)->exec("2024-02-29", budget), true);
    EXPECT_EQ((*date)->exec("2024-02-2x", budget), false);
    // Without a budget of the run, only the rollback limits bound a value.
    EXPECT_EQ((*date)->exec("2024-02-29"), true);
    EXPECT_EQ((*hostile)->exec(value), std::unexpected(ExecError::Limit));
}

}  // namespace

namespace {

TEST(UnicodeTables, Members) {
    namespace u = tovik_xml::regexp::unicode;
    struct Row {
        std::uint32_t c;
        std::uint32_t kind;
        bool in;
    };
    const Row rows[] = {
        {0x4E01, 105, true},   {0x4E01, 100, true},  {0xAC01, 105, true},  {0xE001, 134, true},
        {0xE001, 131, true},   {0x0237, 100, false}, {0x200B, 133, true},  {0x200B, 123, false},
        {0x1D7CE, 111, true},  {0x0660, 111, true},  {0x0041, 135, false}, {0xD800, 131, true},
        {0x10FFFD, 134, true}, {0x0378, 131, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(u::is_category(row.kind, row.c), row.in) << std::hex << row.c << " " << row.kind;
    }
    EXPECT_TRUE(u::is_cat_nd(0x1D7CE));
    EXPECT_TRUE(u::is_cat_lo(0xAC01));
    EXPECT_EQ(u::ucs_is_block(0x7F, "BasicLatin"), true);
    EXPECT_EQ(u::ucs_is_block(0x80, "BasicLatin"), false);
    EXPECT_EQ(u::ucs_is_block(0x10FFFD, "PrivateUse"), true);
    EXPECT_EQ(u::ucs_is_block(0x41, "isbasiclatin"), std::unexpected(u::BlockError::UnknownBlock));
    EXPECT_EQ(u::ucs_is_block(0x41, ""), std::unexpected(u::BlockError::UnknownBlock));
}

}  // namespace
