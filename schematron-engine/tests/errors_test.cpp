// What the errors of a run may take: the run stops at the first evaluation past its budget,
// a run keeps a bounded number of errors and counts the rest, and an error cites the
// expression it comes from shortened.

#include <schematron_xpath/context.hpp>
#include <tovik_common/resident.hpp>

#include <algorithm>

#include "support.hpp"

namespace {

using namespace schematron_test;
namespace xp = schematron_xpath;

constexpr std::string_view BUDGET_ERROR =
    "schema | XPDY0130: the rule set exceeds the evaluation budget of one validation";

// A document of `lines` lines, each holding its number.
std::string numbered_lines(std::size_t lines) {
    std::string xml = "<r>";
    for (std::size_t i = 0; i < lines; ++i) xml += fmt::format("<l>{}</l>", i + 1);
    return xml + "</r>";
}

// A pattern no engine compiles: 40,000 characters of literal text.
std::string too_large_pattern(char letter) {
    std::string pattern;
    for (int i = 0; i < 20'000; ++i) pattern += {letter, 'b'};
    return pattern;
}

// A message of 10,000 value-ofs, each some work: the budget is spent within the messages of
// the first few lines, and every value-of after it would fail.
TEST(Errors, TheRunStopsAtItsFirstEvaluationPastTheBudget) {
    std::string message;
    for (int i = 0; i < 10'000; ++i)
        message += "<value-of select=\"string-join(for $i in 1 to 50 return 'x', '')\"/>";
    const auto s = load(schema("<pattern><rule context='l'><report test='true()' id='v'>" +
                               message + "</report></rule></pattern>"));
    for (const std::size_t lines : {300u, 10'000u}) {
        const std::size_t base = tovik_common::resident::reset_peak();
        const auto r = run(s, numbered_lines(lines));
        EXPECT_TRUE(r.budget_spent) << lines;
        // One error says the budget is spent, and nothing after it was evaluated.
        const auto errs = errors(r);
        ASSERT_EQ(errs.size(), 1u) << lines << ": " << (errs.size() > 1 ? errs[1] : "");
        EXPECT_TRUE(errs[0].starts_with(BUDGET_ERROR)) << errs[0];
        EXPECT_LT(r.events.size(), 100u) << lines;
        EXPECT_LT(r.rules_fired, 100u) << lines;
        EXPECT_EQ(r.errors_left_out, 0u) << lines;
        if (tovik_common::resident::PEAKS_TELL) {
            EXPECT_LT(tovik_common::resident::peak_since(base), std::size_t{64} << 20) << lines;
        }
    }
}

// A pattern the engine refuses, met on every line, twice a line: each check fails on every
// line and is counted, but the report keeps the first errors only, each citing its test
// shortened, and counts the rest.
TEST(Errors, ARunKeepsABoundedNumberOfErrorsEachShort) {
    const auto s = load(
        schema(fmt::format("<pattern><rule context='l'><assert test=\"matches(., '{}')\" id='a'/>"
                           "<assert test=\"matches(., '{}')\" id='b'/></rule></pattern>",
                           too_large_pattern('a'), too_large_pattern('c'))));
    for (const std::size_t lines : {300u, 10'000u}) {
        const std::size_t base = tovik_common::resident::reset_peak();
        const auto r = run(s, numbered_lines(lines));
        EXPECT_FALSE(r.budget_spent) << lines;
        EXPECT_EQ(r.check_errors, 2 * lines) << lines;
        const auto errs = errors(r);
        const std::size_t kept = std::min<std::size_t>(2 * lines, ValidationReport::MAX_ERRORS);
        ASSERT_EQ(errs.size(), kept) << lines;
        EXPECT_EQ(r.errors_left_out, 2 * lines - kept) << lines;
        const std::string shown_a = "context 'l', test 'matches(., 'abababab";
        for (std::size_t i = 0; i < errs.size(); ++i) {
            EXPECT_LT(errs[i].size(), 400u) << errs[i].substr(0, 400);
            EXPECT_TRUE(
                errs[i].starts_with(i % 2 == 0 ? shown_a : "context 'l', test 'matches(., 'cbcb"))
                << errs[i].substr(0, 100);
            EXPECT_NE(errs[i].find("…' | FORX0002: invalid regex: "), std::string::npos)
                << errs[i].substr(0, 400);
        }
        if (tovik_common::resident::PEAKS_TELL) {
            EXPECT_LT(tovik_common::resident::peak_since(base), std::size_t{64} << 20) << lines;
        }
    }
}

// An error that quotes a value of the document quotes its start.
TEST(Errors, AnErrorQuotesAValueShortened) {
    const auto s =
        load(schema("<pattern><rule context='l'><assert test='xs:decimal(.) &gt; 0' id='d'/></rule>"
                    "</pattern>"));
    const auto r = run(s, "<r><l>" + std::string(100'000, 'x') + "</l></r>");
    const auto errs = errors(r);
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_TRUE(errs[0].starts_with(
        "context 'l', test 'xs:decimal(.) > 0' | FORG0001: cannot cast 'xxxxxxxxxx"))
        << errs[0].substr(0, 100);
    EXPECT_LT(errs[0].size(), 1100u);
    EXPECT_TRUE(errs[0].ends_with("x\u2026")) << errs[0].substr(errs[0].size() - 20);
}

// Compiling a pattern is work of the run: a rule set that makes a new pattern the engine
// refuses on every line spends the budget, as one that evaluates without end does.
TEST(Errors, CompilingPatternsDrawsOnTheBudget) {
    const auto s = load(schema(fmt::format(
        "<pattern><rule context='l'><assert test=\"matches(., concat('{}', .))\" id='a'/>"
        "</rule></pattern>",
        too_large_pattern('a'))));
    const auto r = run(s, numbered_lines(10'000));
    EXPECT_TRUE(r.budget_spent);
    const auto errs = errors(r);
    ASSERT_FALSE(errs.empty());
    EXPECT_TRUE(errs.back().starts_with(BUDGET_ERROR)) << errs.back();
    EXPECT_LT(r.check_errors, 10'000u);
}

}  // namespace
