// Editing in the code editor through its window: caret moves over grapheme
// clusters and words in small and large texts, selection by keys and mouse,
// undo and redo grouped by typing pauses, edits from the program beside the
// history, and input-method composition.

#include <tovik_ui/editor/code_editor.hpp>
#include <tovik_ui/window.hpp>

#include "grapheme_cases.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tovik_ui;
using namespace tovik_ui::editor;
using namespace std::chrono_literals;

namespace {

struct EditingScene final : View {
    std::function<Element(Window&, App&)> build;
    Element render(Window& w, App& a) override { return build(w, a); }
};

// One window showing one plain-text editor, focused, with a fake clock.
struct Editing {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    App app{clock};
    Entity<CodeEditor> editor;
    std::shared_ptr<EditingScene> scene = std::make_shared<EditingScene>();
    Window* window = nullptr;
    int changes = 0;
    Subscription sub;

    explicit Editing(std::string_view text) {
        editor = app.insert(CodeEditor({}, text));
        scene->build = [this](Window&, App& a) {
            return div().size(percent(100)).flex_col().child(code_editor(editor, a));
        };
        window = &app.open_window({800, 400}, [this](Window&, App&) { return scene; });
        sub = app.subscribe<editor::Changed>(editor,
                                             [this](const editor::Changed&, App&) { ++changes; });
        window->draw();
        window->focus(editor->focus_handle());
    }
    void press(std::string_view keys, std::string text = {}) {
        window->key_down({*Keystroke::parse(keys), std::move(text)});
    }
    void type(std::string_view s, Duration gap = 100ms) {
        for (char c : s) {
            press(std::string(1, c), std::string(1, c));
            app.advance(gap);
        }
    }
    void put(std::size_t byte) {
        app.update(editor, [&](CodeEditor& ed, App&) { ed.select(byte, byte); });
    }
    std::string text() const { return editor->text(); }
    std::size_t head() const { return editor->cursor_byte(); }
    // The window point over a byte of the first line (the fake text system
    // gives every ASCII character the same advance).
    Point at_char(std::size_t column) {
        float left = 1e9f;
        RecordingPainter p;
        window->draw(&p);
        // The painted piece that starts the first line, not the gutter's number.
        for (const auto& op : p.all<RecordingPainter::TextOp>())
            if (op.origin.y < 16 && !op.text.empty() && text().starts_with(op.text))
                left = std::min(left, op.origin.x);
        return {left + 6.5f * static_cast<float>(column) + 2, 8};
    }
};

// A text of more than the editing core looks at whole: the case sits on a line
// of its own in the middle.
std::string large_around(const std::string& middle, std::size_t& start) {
    std::string text;
    while (text.size() < 40'000) text += "<v>" + std::to_string(text.size()) + "</v>\n";
    start = text.size();
    text += middle + "\n";
    while (text.size() < 80'000) text += "<w/>\n";
    return text;
}

}  // namespace

TEST(CodeEditorEditing, CaretStepsOverClustersInSmallAndLargeTexts) {
    for (bool large : {false, true}) {
        for (const auto& c : tovik_ui::test::grapheme_cases()) {
            std::size_t start = 0;
            const std::string text = large ? large_around(c.text, start) : c.text;
            const std::string what = std::string(c.name) + (large ? " (large)" : "");
            Editing f(text);
            f.put(start);
            std::vector<std::size_t> right{f.head() - start};
            for (std::size_t i = 0; i + 1 < c.stops.size(); ++i) {
                f.press("right");
                right.push_back(f.head() - start);
            }
            EXPECT_EQ(right, c.stops) << what;
            std::vector<std::size_t> left{f.head() - start};
            for (std::size_t i = 0; i + 1 < c.stops.size(); ++i) {
                f.press("left");
                left.push_back(f.head() - start);
            }
            std::reverse(left.begin(), left.end());
            EXPECT_EQ(left, c.stops) << what;
            // Backspace after the last cluster removes exactly that cluster,
            // Delete before the first exactly the first.
            f.put(start + c.text.size());
            f.press("backspace");
            EXPECT_EQ(f.text().substr(start, c.stops[c.stops.size() - 2]),
                      c.text.substr(0, c.stops[c.stops.size() - 2]))
                << what;
            EXPECT_EQ(f.text().size(), text.size() - (c.text.size() - c.stops[c.stops.size() - 2]))
                << what;
            f.put(start);
            f.press("delete");
            EXPECT_EQ(f.text().size(),
                      text.size() - (c.text.size() - c.stops[c.stops.size() - 2]) - c.stops[1])
                << what;
        }
    }
}

TEST(CodeEditorEditing, KeysMoveAndSelect) {
    // Words of the first line: [0,8) [9,11) [13,20) ("Straße" is 7 bytes: ß two).
    const std::string text = "Rechnung 42, Straße\nzweite Zeile\n日本";
    struct Case {
        const char* name;
        std::size_t from;
        std::vector<const char*> keys;
        Selection want;
    } cases[] = {
        {"word right", 0, {"secondary-right"}, {8, 8}},
        {"word right twice", 0, {"secondary-right", "secondary-right"}, {11, 11}},
        {"word left", 20, {"secondary-left"}, {13, 13}},
        {"word left across a line", 21, {"secondary-left"}, {13, 13}},
        {"shift extends by word", 0, {"secondary-shift-right"}, {0, 8}},
        {"home and end", 5, {"end"}, {20, 20}},
        {"shift-home", 5, {"shift-home"}, {5, 0}},
        {"text start and end", 25, {"secondary-end"}, {text.size(), text.size()}},
        {"text start", 25, {"secondary-shift-home"}, {25, 0}},
        {"down keeps the column", 3, {"down"}, {24, 24}},
        {"down to a shorter line", 18, {"down", "down"}, {40, 40}},
        {"up from the CJK line", 40, {"up"}, {23, 23}},
        {"plain left collapses a selection", 5, {"shift-right", "shift-right", "left"}, {5, 5}},
        {"select all", 5, {"secondary-a"}, {0, text.size()}},
    };
    for (const auto& c : cases) {
        Editing f(text);
        f.put(c.from);
        for (const char* k : c.keys) f.press(k);
        EXPECT_EQ(f.editor->anchor_byte(), c.want.anchor) << c.name;
        EXPECT_EQ(f.head(), c.want.head) << c.name;
        EXPECT_EQ(f.changes, 0) << c.name;
    }
}

TEST(CodeEditorEditing, UndoAndRedoGroupTypingUntilAPause) {
    Editing f("<a></a>");
    f.put(3);
    f.type("Rech");
    f.app.advance(2s);  // a pause starts a new step
    f.type("nung");
    f.press("backspace");
    f.press("backspace");
    EXPECT_EQ(f.text(), "<a>Rechnu</a>");
    const int typed = f.changes;
    struct Step {
        const char* keys;
        const char* text;
        std::size_t head;
    } steps[] = {
        {"secondary-z", "<a>Rechnung</a>", 11},  // the deleting
        {"secondary-z", "<a>Rech</a>", 7},       // the typing after the pause
        {"secondary-z", "<a></a>", 3},
        {"secondary-z", "<a></a>", 3},  // nothing left to undo
        {"secondary-shift-z", "<a>Rech</a>", 7},
        {"secondary-y", "<a>Rechnung</a>", 11},
    };
    for (const auto& s : steps) {
        f.press(s.keys);
        EXPECT_EQ(f.text(), s.text) << s.keys;
        EXPECT_EQ(f.head(), s.head) << s.keys;
    }
    EXPECT_EQ(f.changes, typed + 5);  // every undo and redo that changed the text
    // A new edit drops what could be redone.
    f.type("!");
    EXPECT_FALSE(f.editor->can_redo());
    // Paste is a step of its own.
    f.app.platform().write_clipboard("42");
    f.press("secondary-v");
    f.press("secondary-z");
    EXPECT_EQ(f.text(), "<a>Rechnung!</a>");
    // A disabled editor neither undoes nor redoes.
    f.app.update(f.editor, [](CodeEditor& ed, App&) { ed.set_disabled(true); });
    f.press("secondary-z");
    EXPECT_EQ(f.text(), "<a>Rechnung!</a>");
}

// Edits from the program stay out of the history; the typing they keep clear
// of can still be undone, the typing they overwrite cannot.
TEST(CodeEditorEditing, ProgramEditsKeepTheHistoryTheyMiss) {
    // Typed: "x" after the 1 (first step), then after a pause "y" after the 2.
    // "<a>1x</a><b>2y</b>" in UTF-16 units is the same as in bytes.
    struct Case {
        const char* name;
        Replacement edit;
        std::vector<std::string> undone;  // the text after each undo that works
    } cases[] = {
        {"behind both steps",
         {16, 17, "c"},
         {"<a>1x</a><b>2y</c>", "<a>1x</a><b>2</c>", "<a>1</a><b>2</c>"}},
        {"before both steps",
         {1, 2, "kk"},
         {"<kk>1x</a><b>2y</b>", "<kk>1x</a><b>2</b>", "<kk>1</a><b>2</b>"}},
        {"between the steps",
         {7, 8, "A"},
         {"<a>1x</A><b>2y</b>", "<a>1x</A><b>2</b>", "<a>1</A><b>2</b>"}},
        {"over the newer step", {12, 14, "9"}, {"<a>1x</a><b>9</b>"}},
        {"over the older step: only the newer stays",
         {3, 5, ""},
         {"<a></a><b>2y</b>", "<a></a><b>2</b>"}},
    };
    for (const auto& c : cases) {
        Editing f("<a>1</a><b>2</b>");
        f.put(4);
        f.type("x");
        f.app.advance(2s);
        f.put(13);
        f.type("y");
        ASSERT_EQ(f.text(), "<a>1x</a><b>2y</b>");
        const int before = f.changes;
        f.app.update(f.editor, [&](CodeEditor& ed, App&) { ed.replace_all({c.edit}); });
        EXPECT_EQ(f.changes, before) << c.name;  // the program's edits are not the user's
        EXPECT_EQ(f.text(), c.undone.front()) << c.name;
        for (std::size_t i = 1; i < c.undone.size(); ++i) {
            f.press("secondary-z");
            EXPECT_EQ(f.text(), c.undone[i]) << c.name << " undo " << i;
        }
        EXPECT_FALSE(f.editor->can_undo()) << c.name;
        f.press("secondary-z");
        EXPECT_EQ(f.text(), c.undone.back()) << c.name;
    }
}

TEST(CodeEditorEditing, ReplaceTextIsOneStepThatUndoBringsBack) {
    Editing f("<a>Zeile</a>\n<b>42</b>\n");
    f.put(8);  // after "Zeile"
    f.type("n");
    const std::string typed = "<a>Zeilen</a>\n<b>42</b>\n";
    ASSERT_EQ(f.text(), typed);
    f.put(18);  // after the 4
    // Another writer's text differing over the typing.
    const std::string theirs = "<a>Zeile 2</a>\n<b>42</b>\n";
    bool changed = false;
    f.app.update(f.editor, [&](CodeEditor& ed, App&) { changed = ed.replace_text(theirs); });
    EXPECT_TRUE(changed);
    EXPECT_EQ(f.text(), theirs);
    EXPECT_EQ(f.text().substr(f.head()), "2</b>\n");  // the cursor stays after the 4
    f.press("secondary-z");
    EXPECT_EQ(f.text(), typed);
    f.press("secondary-z");
    EXPECT_EQ(f.text(), "<a>Zeile</a>\n<b>42</b>\n");
    f.press("secondary-shift-z");
    f.press("secondary-shift-z");
    EXPECT_EQ(f.text(), theirs);
    f.app.update(f.editor, [&](CodeEditor& ed, App&) { changed = ed.replace_text(theirs); });
    EXPECT_FALSE(changed);
}

TEST(CodeEditorEditing, InputMethodTextIsMarkedThenCommittedAsOneEdit) {
    Editing f("<a>b</a>");
    f.put(3);
    f.press("shift-right");  // "b" selected: the composition replaces it
    EXPECT_TRUE(f.window->accepts_text_input());
    f.window->input_method({"", "に", 3});
    f.window->input_method({"", "にほ", 6});
    EXPECT_EQ(f.text(), "<a>にほ</a>");
    EXPECT_EQ(f.editor->marked(), (TextRange{3, 9}));
    EXPECT_EQ(f.head(), 9u);
    EXPECT_EQ(f.changes, 0);  // composing is no change
    f.window->draw();
    ASSERT_TRUE(f.window->input_caret());
    EXPECT_FLOAT_EQ(f.window->input_caret()->left(), f.at_char(5).x - 2);
    f.window->input_method({"日本", "", 0});
    EXPECT_EQ(f.text(), "<a>日本</a>");
    EXPECT_FALSE(f.editor->marked());
    EXPECT_EQ(f.changes, 1);
    f.press("secondary-z");
    EXPECT_EQ(f.text(), "<a>b</a>");
    EXPECT_EQ(f.editor->anchor_byte(), 3u);
    EXPECT_EQ(f.head(), 4u);
    // An empty preedit ends the composition with the text as before.
    f.window->input_method({"", "x", 1});
    f.window->input_method({"", "", 0});
    EXPECT_EQ(f.text(), "<a>b</a>");
}

TEST(CodeEditorEditing, MouseSelectsWordsLinesAndDragged) {
    Editing f("Rechnung 42 Straße\nzweite Zeile");
    f.window->click(f.at_char(3));
    EXPECT_EQ(f.head(), 3u);
    f.window->click(f.at_char(3));
    EXPECT_EQ(f.editor->buffer().slice(f.editor->anchor_byte(), f.head()), "Rechnung");
    f.window->click(f.at_char(3));
    EXPECT_EQ(f.editor->buffer().slice(f.editor->anchor_byte(), f.head()), "Rechnung 42 Straße");
    f.app.advance(1s);
    f.window->click(f.at_char(1));
    f.window->mouse_down(f.at_char(10), 0, Modifiers{.shift = true});
    f.window->mouse_up(f.at_char(10));
    EXPECT_EQ(f.editor->anchor_byte(), 1u);
    EXPECT_EQ(f.head(), 10u);
    f.app.advance(1s);
    f.window->mouse_down(f.at_char(2));
    f.window->mouse_move(f.at_char(6));
    f.window->mouse_move(f.at_char(8));
    f.window->mouse_up(f.at_char(8));
    EXPECT_EQ(f.editor->anchor_byte(), 2u);
    EXPECT_EQ(f.head(), 8u);
}
