// Text inputs driven through a window as a user drives them: keys, mouse,
// clipboard, input-method text, and the events they report.

#include <tovik_ui/input.hpp>
#include <tovik_ui/window.hpp>

#include <gtest/gtest.h>

using namespace tovik_ui;

namespace {

struct Scene final : View {
    std::function<Element(Window&, App&)> build;
    Element render(Window& w, App& a) override { return build(w, a); }
};

KeyEvent key(std::string_view stroke, std::string text = {}) {
    return {*Keystroke::parse(stroke), std::move(text)};
}

// One input 300 pixels wide at the window's top left; characters are 7 pixels
// wide, the text starts 9 pixels in (border and padding), lines are 17.5 high.
struct Fixture {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    App app{clock, std::make_shared<Platform>(), std::make_shared<FakeTextSystem>()};
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    Window& window = app.open_window({400, 300}, [this](Window&, App&) { return scene; });
    Entity<TextInput> input;
    std::vector<InputEvent> events;
    Subscription sub;

    explicit Fixture(std::string text = {}, InputOptions options = {}) {
        input = TextInput::make(app, std::move(text), std::move(options));
        sub = app.subscribe<InputEvent>(
            input, std::function<void(const InputEvent&, App&)>(
                       [this](const InputEvent& e, App&) { events.push_back(e); }));
        scene->build = [this](Window& w, App& a) {
            return div().flex_col().w(px(300)).child(text_input(input, w, a));
        };
        window.draw();
    }
    void type(std::string_view text) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t len = 1;
            const auto b = static_cast<unsigned char>(text[pos]);
            if (b >= 0xF0)
                len = 4;
            else if (b >= 0xE0)
                len = 3;
            else if (b >= 0xC0)
                len = 2;
            const std::string ch(text.substr(pos, len));
            window.key_down(key(ch == " " ? "space" : "a", ch));
            app.advance(50ms);
            pos += len;
        }
        window.draw();
    }
    void press(std::string_view stroke) {
        window.key_down(key(stroke));
        window.draw();
    }
    Point at_char(std::size_t column, std::size_t line = 0) {
        const Rect b = window.tree().find(element_id())->bounds;
        return {b.left() + 9 + 7.f * static_cast<float>(column) + 1,
                b.top() + 6 + 17.5f * static_cast<float>(line) + 8};
    }
    std::string element_id() const { return "input-" + std::to_string(input.id()); }
    std::string selected() const { return input->buffer().selected_text(); }
};

}  // namespace

TEST(TextInput, TypingReportsChangesAndEnterItsModifiers) {
    Fixture f;
    f.window.click(f.at_char(0));
    f.type("Rechnung 42 €");
    EXPECT_EQ(f.input->text(), "Rechnung 42 €");
    f.press("enter");
    f.press("ctrl-shift-enter");
    ASSERT_EQ(f.events.size(), 1u + 13u + 2u);
    EXPECT_EQ(f.events.front(), InputEvent{InputEvent::Kind::Focus});
    EXPECT_EQ(f.events[1], InputEvent{InputEvent::Kind::Change});
    EXPECT_EQ(f.events[14], (InputEvent{InputEvent::Kind::PressEnter, false, false}));
    EXPECT_EQ(f.events[15], (InputEvent{InputEvent::Kind::PressEnter, true, true}));
    // Keys that are not the input's go on to the bindings.
    EXPECT_FALSE(f.window.key_down(key("escape")));
    EXPECT_FALSE(f.window.key_down(key("tab")));
    f.window.blur();
    EXPECT_EQ(f.events.back(), InputEvent{InputEvent::Kind::Blur});
}

TEST(TextInput, KeysMoveSelectAndEdit) {
    struct Case {
        std::vector<const char*> keys;
        const char* text;
        const char* selected;
    };
    // Each case starts from "Grüße aus Köln" with the caret at the end.
    const Case cases[] = {
        {{"ctrl-left", "ctrl-left", "ctrl-shift-right"}, "Grüße aus Köln", "aus"},
        {{"home", "shift-right", "shift-right", "shift-right"}, "Grüße aus Köln", "Grü"},
        {{"shift-home", "backspace"}, "", ""},
        {{"ctrl-a", "shift-left"}, "Grüße aus Köln", "Grüße aus Köl"},
        {{"ctrl-backspace"}, "Grüße aus ", ""},
        {{"home", "delete", "delete"}, "üße aus Köln", ""},
        {{"left", "left", "backspace"}, "Grüße aus Kln", ""},
        {{"ctrl-home", "ctrl-shift-end"}, "Grüße aus Köln", "Grüße aus Köln"},
        {{"ctrl-a", "ctrl-x", "ctrl-v", "ctrl-v"}, "Grüße aus KölnGrüße aus Köln", ""},
        {{"ctrl-shift-left", "ctrl-c", "end", "ctrl-v"}, "Grüße aus KölnKöln", ""},
        {{"backspace", "ctrl-z"}, "Grüße aus Köln", ""},
        {{"backspace", "ctrl-z", "ctrl-shift-z"}, "Grüße aus Köl", ""},
        {{"backspace", "ctrl-z", "ctrl-y"}, "Grüße aus Köl", ""},
    };
    for (const Case& c : cases) {
        Fixture f("Grüße aus Köln");
        f.window.focus(f.input->focus_handle());
        f.window.draw();
        std::string keys;
        for (const char* k : c.keys) {
            f.press(k);
            keys += std::string(k) + " ";
        }
        EXPECT_EQ(f.input->text(), c.text) << keys;
        EXPECT_EQ(f.selected(), c.selected) << keys;
    }
}

TEST(TextInput, MouseClicksDragsAndClickCounts) {
    Fixture f("Rechnung 42 vom Mai");
    f.window.click(f.at_char(3));
    EXPECT_EQ(f.input->buffer().selection(), (Selection{3, 3}));
    EXPECT_TRUE(f.window.is_focused(f.input->focus_handle()));
    f.window.draw();
    f.window.mouse_down(f.at_char(10), 0, Modifiers{.shift = true});
    f.window.mouse_up(f.at_char(10));
    EXPECT_EQ(f.selected(), "hnung 4");
    f.app.advance(1s);
    f.window.draw();
    f.window.click(f.at_char(13));
    f.window.click(f.at_char(13));
    EXPECT_EQ(f.selected(), "vom");
    f.window.click(f.at_char(13));
    EXPECT_EQ(f.selected(), "Rechnung 42 vom Mai");
    f.app.advance(1s);
    f.window.draw();
    // Dragging from the 9th character past the right end selects to the end.
    f.window.mouse_down(f.at_char(9));
    f.window.mouse_move(f.at_char(12));
    f.window.mouse_move({390, 10});
    f.window.mouse_up({390, 10});
    EXPECT_EQ(f.selected(), "42 vom Mai");
}

TEST(TextInput, ValidatorRefusesKeysAndPastes) {
    InputOptions options;
    options.validator = [](std::string_view s) {
        return s.find_first_not_of("0123456789,") == s.npos;
    };
    Fixture f("12", options);
    f.window.focus(f.input->focus_handle());
    f.window.draw();
    f.events.clear();
    f.type("a,5");
    EXPECT_EQ(f.input->text(), "12,5");
    f.app.platform().write_clipboard("3 4");
    f.press("ctrl-v");
    EXPECT_EQ(f.input->text(), "12,5");
    EXPECT_EQ(f.events.size(), 2u);  // the two accepted keys
}

TEST(TextInput, InputMethodTextIsMarkedThenCommitted) {
    Fixture f;
    f.window.click(f.at_char(0));
    f.events.clear();
    EXPECT_TRUE(f.window.accepts_text_input());
    f.window.input_method({"", "にほ", 6});
    EXPECT_EQ(f.input->text(), "にほ");
    EXPECT_EQ(f.input->buffer().marked(), (TextRange{0, 6}));
    f.window.draw();
    const Rect caret = *f.window.input_caret();
    EXPECT_FLOAT_EQ(caret.left(), f.at_char(2).x - 1);
    f.window.input_method({"日本", "", 0});
    EXPECT_EQ(f.input->text(), "日本");
    EXPECT_FALSE(f.input->buffer().marked());
    EXPECT_EQ(f.events, (std::vector<InputEvent>{InputEvent{}}));  // composing is no change
    f.press("ctrl-z");
    EXPECT_EQ(f.input->text(), "");
}

// Below the view of a scrolling list an input draws nothing until scrolled
// into sight; a focused one draws wherever it lies.
TEST(TextInput, OutOfSightOnlyTheFocusedInputDraws) {
    Fixture f("far below");
    ScrollHandle list;
    f.scene->build = [&](Window& w, App& a) {
        return div()
            .flex_col()
            .size(percent(100))
            .child(div()
                       .flex_col()
                       .h(px(100))
                       .track_scroll(list)
                       .child(div().fixed().h(px(300)))
                       .child(div().fixed().w(px(300)).child(text_input(f.input, w, a))));
    };
    using R = RecordingPainter;
    auto drawn = [&] {
        R p;
        f.window.draw(&p);
        std::vector<std::string> out;
        for (const auto& t : p.all<R::TextOp>()) out.push_back(t.text);
        return out;
    };
    const std::vector<std::string> none, input{"far below"};
    EXPECT_EQ(drawn(), none);
    f.window.scroll({10, 10}, 0, 260);
    EXPECT_EQ(drawn(), input);
    f.window.scroll({10, 10}, 0, -260);
    EXPECT_EQ(drawn(), none);
    f.window.focus(f.input->focus_handle());
    EXPECT_EQ(drawn(), input);
}

TEST(TextInput, PlaceholderFocusRingAndDisabledState) {
    InputOptions options;
    options.placeholder = "Search on the page";
    Fixture f("", options);
    RecordingPainter painter;
    f.window.draw(&painter);
    auto texts = painter.all<RecordingPainter::TextOp>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Search on the page");
    // The ring: a band two pixels wide in the theme's ring colour right around the box.
    auto rings = [&](const RecordingPainter& p) {
        std::vector<Rect> out;
        for (const auto& q : p.all<RecordingPainter::QuadOp>())
            if (q.q.border == Edges::all(2) && !q.q.background) out.push_back(q.q.bounds);
        return out;
    };
    EXPECT_TRUE(rings(painter).empty());
    f.window.click(f.at_char(0));
    RecordingPainter focused;
    f.window.draw(&focused);
    const Rect box = f.window.tree().find(f.element_id())->bounds;
    EXPECT_EQ(rings(focused), (std::vector<Rect>{{{box.left() - 2, box.top() - 2},
                                                  {box.size.width + 4, box.size.height + 4}}}));

    TextInput::set_disabled(f.app, f.input, true);
    f.window.draw();
    EXPECT_FALSE(f.window.key_down(key("a", "a")));
    EXPECT_EQ(f.input->text(), "");
    // Setting the text from the program reports nothing.
    f.events.clear();
    TextInput::set_text(f.app, f.input, "R-1\nR-2");
    EXPECT_EQ(f.input->text(), "R-1 R-2");
    EXPECT_TRUE(f.events.empty());
}

TEST(TextArea, GrowsWithItsLinesWithinItsRows) {
    InputOptions options;
    options.multi_line = true;
    options.max_rows = 6;
    Fixture f("", options);
    f.window.focus(f.input->focus_handle());
    f.window.draw();
    std::vector<float> heights;
    for (int i = 0; i < 7; ++i) {
        heights.push_back(f.window.tree().find(f.element_id())->bounds.size.height);
        f.type("x");
        f.press("enter");
    }
    // 17.5 per row plus border and padding (12).
    EXPECT_EQ(heights, (std::vector<float>{29.5f, 47, 64.5f, 82, 99.5f, 117, 117}));
    EXPECT_EQ(f.input->rows(), 6u);
    f.press("ctrl-enter");
    EXPECT_EQ(f.events.back(), (InputEvent{InputEvent::Kind::PressEnter, true, false}));
    f.press("up");
    f.press("shift-up");
    EXPECT_EQ(f.selected(), "x\n");  // from the start of the sixth line to the seventh
}

// A value of 100,000 characters pasted whole: a frame paints the part in
// sight (the caret at its end stays inside the input), a click far into it
// places the caret there, and typing goes in at that place.
TEST(TextInput, LongPastedValueIsPaintedInPartAndEdited) {
    Fixture f;
    std::string value;
    for (int i = 0; value.size() < 100'000; ++i) value += "Zeile " + std::to_string(i) + " ";
    value.resize(100'000);
    f.window.click(f.at_char(0));
    f.app.platform().write_clipboard(value);
    f.press("ctrl-v");
    EXPECT_EQ(f.input->text(), value);
    RecordingPainter painter;
    f.window.draw(&painter);
    const Rect box = f.window.tree().find(f.element_id())->bounds;
    std::size_t painted = 0;
    for (const auto& op : painter.all<RecordingPainter::TextOp>()) painted += op.text.size();
    EXPECT_GT(painted, 300u / 7);
    EXPECT_LT(painted, 4 * PIECE_MAX);
    std::optional<Rect> caret;
    for (const auto& q : painter.all<RecordingPainter::QuadOp>())
        if (q.q.bounds.size.width == 1) caret = q.q.bounds;
    ASSERT_TRUE(caret);
    EXPECT_GT(caret->left(), box.left());
    EXPECT_LT(caret->left(), box.right());
    // Ten characters left of the end, by the mouse.
    f.window.click({caret->left() - 70 + 1, caret->top() + 8});
    f.type("!");
    EXPECT_EQ(f.input->text(),
              value.substr(0, value.size() - 10) + "!" + value.substr(value.size() - 10));
}

namespace {
// A value longer than its input reads from its start while the input is not
// focused (as a table cell of the form should show "PATAT FRITES 10MM 10KG");
// focused, the caret at its end stays in sight.
TEST(TextInput, AnUnfocusedLongValueShowsItsStart) {
    Fixture f("PATAT FRITES 10MM 10KG, 20 PAKKEN ZOUT, 5 FLESSEN AZIJN, 3 DOZEN");
    const Rect box = f.window.tree().find(f.element_id())->bounds;
    // Where the value's first character is painted.
    auto start = [&] {
        RecordingPainter painter;
        f.window.draw(&painter);
        const auto texts = painter.all<RecordingPainter::TextOp>();
        EXPECT_FALSE(texts.empty());
        return texts.empty() ? 0.f : texts.front().origin.x;
    };
    EXPECT_EQ(start(), box.left() + 9);
    f.window.click(f.at_char(1));
    f.press("end");
    EXPECT_LT(start(), box.left());
}
}  // namespace
