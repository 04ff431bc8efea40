// The line period actions through the apply pipeline.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support.hpp"

namespace {

using commands_test::apply;
using commands_test::fixture;
using commands_test::Json;
using commands_test::read;
using commands_test::text_of;

std::string cii() {
    std::ifstream in(std::filesystem::path(TOVIK_TEST_DATA_DIR) / "header_small_cii.xml",
                     std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

Json period(std::string_view line, std::string_view start, std::string_view end) {
    return Json{{"line", line}, {"start_date", start}, {"end_date", end}};
}

struct Written {
    std::string start, end;
};

Written period_of(std::string_view text, std::size_t at) {
    const auto invoice = read(text);
    if (at >= invoice.lines.size() || !invoice.lines[at].period) return {"<none>", "<none>"};
    return {text_of(invoice.lines[at].period->start_date),
            text_of(invoice.lines[at].period->end_date)};
}

TEST(LinePeriod, DatesAreWrittenInTheDocumentsStyle) {
    struct Case {
        bool use_cii;
        std::string_view start, end;
        std::string_view want_start, want_end;
    };
    const Case cases[] = {
        {false, "2024-03-01", "2024-03-31", "2024-03-01", "2024-03-31"},
        {true, "2024-03-01", "2024-03-31", "20240301", "20240331"},
        {false, "20240301", " 2024-03-31 ", "2024-03-01", "2024-03-31"},
        {false, "2024-02-29", "", "2024-02-29", "<absent>"},
        // Nothing relates the two dates.
        {false, "2024-05-01", "2024-04-01", "2024-05-01", "2024-04-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + std::string(c.end));
        const std::string text = c.use_cii ? cii() : fixture();
        auto out = apply(text, "set_line_period", period("2", c.start, c.end));
        ASSERT_TRUE(out.ok) << out.error;
        const auto got = period_of(out.text, 1);
        EXPECT_EQ(got.start, c.want_start);
        EXPECT_EQ(got.end, c.want_end);
        EXPECT_EQ(period_of(out.text, 0).start, "<none>");
    }
}

TEST(LinePeriod, BadDatesAndLinesAreRefused) {
    struct Case {
        std::string_view line, start, end, message;
    };
    const Case cases[] = {
        {"1", "2024-02-30", "", R"(BT-134 is not a date: "2024-02-30")"},
        {"1", "2023-02-29", "2024-01-01", R"(BT-134 is not a date: "2023-02-29")"},
        {"1", "2024-01-01", " soon ", R"(BT-135 is not a date: "soon")"},
    };
    for (const auto& c : cases) {
        auto out = apply(fixture(), "set_line_period", period(c.line, c.start, c.end));
        ASSERT_FALSE(out.ok);
        EXPECT_EQ(out.error, c.message);
    }
    EXPECT_FALSE(apply(fixture(), "set_line_period", period("9", "2024-01-01", "")).ok);
    EXPECT_FALSE(apply(fixture(), "clear_line_period", Json{{"line", "9"}}).ok);
}

TEST(LinePeriod, BlankDateIsTakenOutAfterTheOtherIsWritten) {
    auto only_end = apply(fixture(), "set_line_period", period("1", "", "2024-03-31"));
    ASSERT_TRUE(only_end.ok) << only_end.error;
    ASSERT_EQ(period_of(only_end.text, 0).end, "2024-03-31");
    ASSERT_EQ(period_of(only_end.text, 0).start, "<absent>");

    auto only_start = apply(only_end.text, "set_line_period", period("1", "2024-03-01", " "));
    ASSERT_TRUE(only_start.ok) << only_start.error;
    EXPECT_EQ(period_of(only_start.text, 0).start, "2024-03-01");
    EXPECT_EQ(period_of(only_start.text, 0).end, "<absent>");

    auto cleared = apply(only_start.text, "set_line_period", period("1", "", ""));
    ASSERT_TRUE(cleared.ok) << cleared.error;
    EXPECT_EQ(period_of(cleared.text, 0).start, "<none>");
    EXPECT_EQ(read(cleared.text).lines.size(), 2u);
}

TEST(LinePeriod, ClearRemovesTheGroupOrDoesNothing) {
    auto set = apply(fixture(), "set_line_period", period("2", "2024-03-01", "2024-03-31"));
    ASSERT_TRUE(set.ok) << set.error;
    auto cleared = apply(set.text, "clear_line_period", Json{{"line", "2"}});
    ASSERT_TRUE(cleared.ok) << cleared.error;
    EXPECT_EQ(period_of(cleared.text, 1).start, "<none>");
    EXPECT_EQ(cleared.text.find("InvoicePeriod"), std::string::npos);

    auto untouched = apply(fixture(), "clear_line_period", Json{{"line", "2"}});
    ASSERT_TRUE(untouched.ok) << untouched.error;
    EXPECT_EQ(period_of(untouched.text, 1).start, "<none>");
    auto blank = apply(fixture(), "set_line_period", period("2", "", ""));
    ASSERT_TRUE(blank.ok) << blank.error;
    EXPECT_EQ(period_of(blank.text, 1).start, "<none>");
}

TEST(LinePeriod, HeadlinesAndChips) {
    struct Case {
        std::string_view start, end, chip;
    };
    const Case cases[] = {
        {" 2024-03-01", "20240331 ", "2024-03-01 bis 20240331"},
        {"2024-03-01", "", "ab 2024-03-01"},
        {"", "2024-03-31", "bis 2024-03-31"},
        {" ", "", "no period"},
    };
    for (const auto& c : cases) {
        auto meta =
            tovik_commands::meta::Meta::from_tool("set_line_period", period("7", c.start, c.end));
        ASSERT_TRUE(meta);
        EXPECT_EQ(meta->headline(), "Set the period of line 7");
        const auto chips = meta->arguments();
        ASSERT_EQ(chips.size(), 1u);
        EXPECT_EQ(chips[0].text, c.chip);
    }
    auto clear = tovik_commands::meta::Meta::from_tool("clear_line_period", Json{{"line", "7"}});
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->headline(), "Remove the period of line 7");
    EXPECT_TRUE(clear->arguments().empty());
}

}  // namespace
