#include <morvelpdf_pdf/marks.hpp>
#include <morvelpdf_pdf/text.hpp>

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace morvelpdf_pdf;

TEST(Marks, BoxesAreClampedToThePage) {
    struct Case {
        marks::Placed placed;
        std::optional<marks::Mark> mark;
    };
    const Case cases[] = {
        {{"/BG-4/BT-27#0", 1, 50, 100, 100, 20},
         marks::Mark{"/BG-4/BT-27#0", 1, 0.25f, 0.25f, 0.5f, 0.05f}},
        {{"BT-1", 0, -20, 0, 40, 20}, marks::Mark{"BT-1", 0, 0, 0, 0.2f, 0.05f}},
        {{"", 0, 150, 0, 100, 20}, marks::Mark{"", 0, 0.75f, 0, 0.25f, 0.05f}},
        {{"BT-1", 0, 0, 0, 0, 20}, std::nullopt},
        {{"BT-1", 0, 0, 400, 10, 10}, std::nullopt},  // starts at the bottom edge
        {{"BT-1", 0, NAN, 0, NAN, 20}, marks::Mark{"BT-1", 0, 0, 0, 1, 0.05f}},
    };
    for (const auto& c : cases) {
        std::vector<marks::Mark> out;
        marks::place(c.placed, 200, 400, out);
        if (!c.mark) {
            EXPECT_TRUE(out.empty()) << c.placed.key;
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].key, c.mark->key);
        EXPECT_EQ(out[0].page, c.mark->page);
        EXPECT_FLOAT_EQ(out[0].x, c.mark->x);
        EXPECT_FLOAT_EQ(out[0].y, c.mark->y);
        EXPECT_FLOAT_EQ(out[0].width, c.mark->width);
        EXPECT_FLOAT_EQ(out[0].height, c.mark->height);
    }
    std::vector<marks::Mark> none;
    marks::place({"BT-1", 0, 1, 1, 1, 1}, 200, 0, none);  // a page of zero height
    EXPECT_TRUE(none.empty());
}

text::Run run(std::string text, double x, double y, double width, double size = 10) {
    text::Run r{std::move(text), {x}, y, y - 8, y + 2, size};
    for (std::size_t i = 0; i < r.text.size(); ++i)
        r.xs.push_back(x + width * static_cast<double>(i + 1) / static_cast<double>(r.text.size()));
    return r;
}

TEST(TextLines, RunsJoinByBaselineAndGap) {
    struct Case {
        const char* name;
        std::vector<text::Run> runs;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"quarter size gap: a space",
         {run("ab", 10, 100, 20), run("cd", 32.5, 100, 20)},
         {"ab cd"}},
        {"tenth size gap: no space", {run("ab", 10, 100, 20), run("cd", 31, 100, 20)}, {"abcd"}},
        {"gap of 1.5 sizes: new line",
         {run("ab", 10, 100, 20), run("cd", 45, 100, 20)},
         {"ab", "cd"}},
        {"baseline off by 0.3 sizes: new line",
         {run("ab", 10, 100, 20), run("cd", 30, 103, 20)},
         {"ab", "cd"}},
        {"starting a size left still joins",
         {run("ab", 10, 100, 20), run("cd", 20.5, 100, 5)},
         {"abcd"}},
        {"sorted before joining",
         {run("second", 10, 200, 30), run("cd", 32.5, 100, 20), run("ab", 10, 100, 20)},
         {"ab cd", "second"}},
        {"blank runs drop out", {run("  ", 10, 100, 20), run("x", 10, 120, 5, 0)}, {}},
    };
    for (const auto& c : cases) {
        const auto lines = text::join(c.runs, 3, 200, 400);
        std::vector<std::string> texts;
        for (const auto& l : lines) texts.push_back(l.text);
        EXPECT_EQ(texts, c.lines) << c.name;
        for (const auto& l : lines) {
            EXPECT_EQ(l.page, 3u);
            EXPECT_EQ(l.xs.size(), l.text.size() + 1) << c.name;
        }
    }
}

TEST(TextLines, FractionsOfThePage) {
    const auto joined = text::join({run("ab", 10, 100, 20), run("cd", 31, 100, 20)}, 0, 200, 400);
    ASSERT_EQ(joined.size(), 1u);
    // Without a space the second run starts where the first ended.
    EXPECT_EQ(joined[0].xs, (std::vector<float>{0.05f, 0.1f, 0.15f, 0.205f, 0.255f}));
    EXPECT_FLOAT_EQ(joined[0].top, 92.f / 400);
    EXPECT_FLOAT_EQ(joined[0].height, 10.f / 400);

    text::Run low{"x", {190, 250}, 395, 390, 410, 10};
    const auto line = text::fractions(low, 0, 200, 400);
    EXPECT_FLOAT_EQ(line.xs[1], 1);  // right of the page edge
    EXPECT_FLOAT_EQ(line.height, 1 - line.top);
    EXPECT_TRUE(text::join({run("x", 1, 1, 1)}, 0, 200, 0).empty());
}

}  // namespace
