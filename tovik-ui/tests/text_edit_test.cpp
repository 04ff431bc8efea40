// The editing core: UTF-8 and UTF-16 offsets, caret movement over grapheme
// clusters and words, selection, undo grouping, validation and composition.

#include <tovik_ui/text_edit.hpp>

#include "grapheme_cases.hpp"

#include <gtest/gtest.h>

using namespace tovik_ui;

namespace {

FakeTextSystem ts;
using tovik_ui::test::grapheme_cases;

}  // namespace

TEST(Utf16, OffsetsAtEveryBoundary) {
    // a (1 byte, 1 unit), ü (2, 1), € (3, 1), 😀 (4, 2).
    const std::string text = "aü€😀";
    const std::size_t to_utf16[] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 5};
    for (std::size_t b = 0; b <= text.size(); ++b)
        EXPECT_EQ(utf16_offset(text, b), to_utf16[b]) << "byte " << b;
    EXPECT_EQ(utf16_offset(text, 99), 5u);
    // The second unit of the surrogate pair falls back to the pair's start.
    const std::size_t to_utf8[] = {0, 1, 3, 6, 6, 10, 10};
    for (std::size_t u = 0; u < std::size(to_utf8); ++u)
        EXPECT_EQ(utf8_offset(text, u), to_utf8[u]) << "unit " << u;
    EXPECT_EQ(utf8_range(text, {1, 5}), (TextRange{1, 10}));
    EXPECT_EQ(utf16_range(text, {3, 6}), (TextRange{2, 3}));
    // Every character boundary goes there and back unchanged.
    for (std::size_t b : {0u, 1u, 3u, 6u, 10u})
        EXPECT_EQ(utf8_offset(text, utf16_offset(text, b)), b);
    // A byte that is not UTF-8 counts as one unit.
    EXPECT_EQ(utf16_offset("a\xFF"
                           "b",
                           3),
              3u);
    EXPECT_EQ(utf8_offset("a\xFF"
                          "b",
                          2),
              2u);
}

TEST(EditBuffer, CaretStepsOverWholeClusters) {
    for (const auto& c : grapheme_cases()) {
        EditBuffer b(c.text);
        b.move(ts, Motion::TextStart, false);
        std::vector<std::size_t> right{b.selection().head};
        for (std::size_t i = 0; i + 1 < c.stops.size(); ++i) {
            b.move(ts, Motion::Right, false);
            right.push_back(b.selection().head);
        }
        EXPECT_EQ(right, c.stops) << c.name;
        std::vector<std::size_t> left{b.selection().head};
        for (std::size_t i = 0; i + 1 < c.stops.size(); ++i) {
            b.move(ts, Motion::Left, false);
            left.push_back(b.selection().head);
        }
        std::reverse(left.begin(), left.end());
        EXPECT_EQ(left, c.stops) << c.name;
        // Backspace at the end removes exactly the last cluster.
        b.move(ts, Motion::TextEnd, false);
        b.delete_backward(ts, Instant{});
        EXPECT_EQ(b.text(), c.text.substr(0, c.stops[c.stops.size() - 2])) << c.name;
    }
}

TEST(EditBuffer, ShiftExtendsAndPlainArrowsCollapse) {
    EditBuffer b("Grüße 👍🏽");
    b.move(ts, Motion::TextStart, false);
    b.move(ts, Motion::WordRight, true);
    EXPECT_EQ(b.selected_text(), "Grüße");
    b.move(ts, Motion::Right, true);
    b.move(ts, Motion::Right, true);
    EXPECT_EQ(b.selected_text(), "Grüße 👍🏽");
    b.move(ts, Motion::Left, true);
    EXPECT_EQ(b.selected_text(), "Grüße ");
    b.move(ts, Motion::Left, false);  // collapses to the start
    EXPECT_EQ(b.selection(), (Selection{0, 0}));
    b.select_all();
    b.move(ts, Motion::Right, false);
    EXPECT_EQ(b.selection().head, b.text().size());
    // A selection set inside a cluster is moved back onto its start.
    b.select(ts, {3, 9});
    EXPECT_EQ(b.selection(), (Selection{2, 8}));
}

TEST(EditBuffer, WordsAndLines) {
    struct Case {
        Motion motion;
        std::size_t from;
        std::size_t to;
    };
    // "Rechnung 42, Straße" : words at [0,8) [9,11) [13,20)
    const std::string text = "Rechnung 42, Straße";
    const Case cases[] = {
        {Motion::WordRight, 0, 8},   {Motion::WordRight, 8, 11}, {Motion::WordRight, 11, 20},
        {Motion::WordRight, 20, 20}, {Motion::WordLeft, 20, 13}, {Motion::WordLeft, 13, 9},
        {Motion::WordLeft, 10, 9},   {Motion::WordLeft, 9, 0},   {Motion::LineStart, 5, 0},
        {Motion::LineEnd, 5, 20},
    };
    for (const auto& c : cases) {
        EditBuffer b(text);
        b.select(ts, {c.from, c.from});
        b.move(ts, c.motion, false);
        EXPECT_EQ(b.selection().head, c.to) << static_cast<int>(c.motion) << " from " << c.from;
    }
    EditBuffer b(text);
    b.select_word_at(ts, 15);
    EXPECT_EQ(b.selected_text(), "Straße");
    b.select_word_at(ts, 12);
    EXPECT_EQ(b.selected_text(), ", ");

    EditBuffer area("erste\nzweite Zeile\ndritte");
    area.select_line_at(8);
    EXPECT_EQ(area.selected_text(), "zweite Zeile");
    area.select(ts, {3, 3});
    area.move(ts, Motion::Down, false);
    EXPECT_EQ(area.selection().head, 9u);  // column 3 of the second line
    area.move(ts, Motion::LineEnd, false);
    area.move(ts, Motion::Down, false);
    EXPECT_EQ(area.selection().head, area.text().size());  // the shorter line's end
    area.move(ts, Motion::Up, false);
    area.move(ts, Motion::Up, false);
    EXPECT_EQ(area.selection().head, 5u);
}

TEST(EditBuffer, TypingGroupsUntilAPause) {
    EditBuffer b;
    Instant t{0};
    for (char c : std::string("Rechnung")) {
        b.insert(std::string(1, c), t);
        t += 100ms;
    }
    t += 2s;  // a pause starts a new step
    b.insert(" 42", t);
    t += 100ms;
    b.delete_backward(ts, t);  // deleting is a step of its own kind
    t += 100ms;
    b.delete_backward(ts, t);
    EXPECT_EQ(b.text(), "Rechnung ");
    ASSERT_TRUE(b.undo());
    EXPECT_EQ(b.text(), "Rechnung 42");
    ASSERT_TRUE(b.undo());
    EXPECT_EQ(b.text(), "Rechnung");
    ASSERT_TRUE(b.undo());
    EXPECT_EQ(b.text(), "");
    EXPECT_FALSE(b.undo());
    ASSERT_TRUE(b.redo());
    EXPECT_EQ(b.text(), "Rechnung");
    EXPECT_EQ(b.selection().head, 8u);
    // Moving the caret ends a group even within the pause.
    b.insert("a", t);
    b.move(ts, Motion::Left, false);
    b.insert("b", t);
    EXPECT_EQ(b.text(), "Rechnungba");
    b.undo();
    EXPECT_EQ(b.text(), "Rechnunga");
    // A new edit drops what could be redone.
    b.insert("c", t);
    EXPECT_FALSE(b.can_redo());
    // Paste and cut are steps of their own.
    b.select_all();
    EXPECT_EQ(b.cut(), "Rechnungca");
    b.paste("X");
    b.undo();
    EXPECT_EQ(b.text(), "");
    b.undo();
    EXPECT_EQ(b.text(), "Rechnungca");
    EXPECT_EQ(b.selection(), (Selection{0, 10}));
}

TEST(EditBuffer, ValidatorRefusesAnEditWhole) {
    EditBuffer b("12");
    b.set_validator([](std::string_view s) { return s.find('x') == std::string_view::npos; });
    EXPECT_FALSE(b.insert("x", Instant{}));
    EXPECT_FALSE(b.paste("3x"));
    EXPECT_EQ(b.text(), "12");
    EXPECT_EQ(b.selection().head, 2u);
    EXPECT_TRUE(b.paste("3"));
    EXPECT_EQ(b.text(), "123");
}

TEST(EditBuffer, CompositionIsMarkedAndCommittedAsOneEdit) {
    EditBuffer b("ab");
    b.select(ts, {1, 2});  // "b" selected: the composition replaces it
    b.set_marked("に", 3);
    EXPECT_EQ(b.text(), "aに");
    EXPECT_EQ(b.marked(), (TextRange{1, 4}));
    b.set_marked("にほ", 6);
    EXPECT_EQ(b.text(), "aにほ");
    EXPECT_EQ(b.selection().head, 7u);
    b.commit("日本", Instant{});
    EXPECT_EQ(b.text(), "a日本");
    EXPECT_FALSE(b.marked());
    b.undo();
    EXPECT_EQ(b.text(), "ab");
    EXPECT_EQ(b.selection(), (Selection{1, 2}));
    // An empty preedit cancels: the text is as before.
    b.set_marked("x", 1);
    b.set_marked("", 0);
    EXPECT_EQ(b.text(), "ab");
    EXPECT_FALSE(b.marked());
}
