// The keyboard across a window: the window's bindings before a focused
// control's own keys, Tab and Shift-Tab through the inputs of a scope, a
// press beside an input taking its focus, and the select and the date picker
// worked by keys alone, also inside a wrapper that tracks their focus.

#include <tovik_ui/date_picker.hpp>
#include <tovik_ui/editor/code_editor.hpp>
#include <tovik_ui/input.hpp>
#include <tovik_ui/select.hpp>
#include <tovik_ui/window.hpp>

#include <gtest/gtest.h>

using namespace tovik_ui;
using namespace std::chrono_literals;

// Named, since the tests are built as one unit with the others.
namespace keys_test {

struct Scene final : View {
    std::function<Element(Window&, App&)> build;
    Element render(Window& w, App& a) override { return build(w, a); }
};

struct Fixture {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    App app{clock, std::make_shared<Platform>(), std::make_shared<FakeTextSystem>()};
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    Window& window = app.open_window({800, 600}, [this](Window&, App&) { return scene; });

    bool press(std::string_view stroke, std::string text = {}) {
        const bool used = window.key_down({*Keystroke::parse(stroke), std::move(text)});
        window.draw();
        return used;
    }
    void type(std::string_view s) {
        for (char c : s) press(std::string(1, c), std::string(1, c));
    }
    Point centre(std::string_view id) {
        window.draw();
        const Element* e = window.tree().find(id);
        EXPECT_NE(e, nullptr) << id;
        if (!e) return {};
        return {e->bounds.left() + e->bounds.size.width / 2,
                e->bounds.top() + e->bounds.size.height / 2};
    }
    void click(std::string_view id) {
        window.click(centre(id));
        app.advance(1s);
        window.draw();
    }
};

// The window's bindings as the program makes them: without key context.
constexpr std::pair<const char*, const char*> BINDINGS[] = {
    {"secondary-s", "tovik::Save"},
    {"secondary-shift-s", "tovik::SaveAs"},
    {"secondary-o", "tovik::Open"},
    {"secondary-k", "tovik::OpenPalette"},
    {"secondary-shift-k", "tovik::OpenCommands"},
    {"secondary-n", "tovik::New"},
    {"secondary-\\", "tovik::ToggleNavigation"},
    {"secondary-f", "tovik::Find"},
    {"secondary-=", "tovik::ZoomIn"},
    {"secondary--", "tovik::ZoomOut"},
    {"secondary-0", "tovik::ZoomFit"},
    {"secondary-2", "tovik::LayoutFields"},
    {"secondary-j", "tovik::ToggleDock"},
    {"secondary-alt-j", "tovik::ZoomDock"},
    {"f6", "tovik::NextPane"},
    {"shift-f6", "tovik::PreviousPane"},
};

}  // namespace keys_test

using keys_test::BINDINGS;
using KeyFixture = keys_test::Fixture;

TEST(KeysAcrossTheWindow, BindingsComeBeforeEveryKindOfFocusedControl) {
    KeyFixture f;
    std::vector<std::string> ran;
    for (const auto& [keys, action] : BINDINGS) {
        f.app.keymap().bind(keys, action);
        f.app.on_action(action,
                        [&ran, a = std::string(action)](Window*, App&) { ran.push_back(a); });
    }
    auto line = TextInput::make(f.app, "line");
    InputOptions area_options;
    area_options.multi_line = true;
    area_options.max_rows = 4;
    auto area = TextInput::make(f.app, "area", area_options);
    auto code = Select::make(f.app, {{"EUR", "EUR — Euro"}, {"CHF", "CHF — Franken"}});
    auto picker = DatePicker::make(f.app, CalendarDate{2024, 1, 31}, "Date");
    auto editor = f.app.insert(editor::CodeEditor({}, "<Invoice/>"));
    // A console line takes every key it is given, as a command line does.
    FocusHandle console;
    int console_keys = 0;
    f.scene->build = [&](Window& w, App& a) {
        return div()
            .flex_col()
            .gap(8)
            .w(px(400))
            .child(div().with_id("console").h(px(20)).track_focus(console).on_key_down(
                [&](const KeyEvent&, Window&, App&) {
                    ++console_keys;
                    return true;
                }))
            .child(text_input(line, w, a))
            .child(text_input(area, w, a))
            .child(select(code, w, a))
            .child(date_picker(picker, w, a))
            .child(div().h(px(100)).child(editor::code_editor(editor, a)));
    };
    f.window.draw();
    struct Place {
        const char* name;
        std::function<void()> focus;
        std::function<std::string()> text;  // what the keys must leave as it is
    };
    const Place places[] = {
        {"console", [&] { f.window.focus(console); }, [] { return std::string(); }},
        {"line input", [&] { f.window.focus(line->focus_handle()); }, [&] { return line->text(); }},
        {"text area", [&] { f.window.focus(area->focus_handle()); }, [&] { return area->text(); }},
        {"open select",
         [&] {
             Select::set_open(f.app, f.window, code, true);
             f.window.draw();
             f.type("eu");
         },
         [&] { return code->query(); }},
        {"open date picker",
         [&] {
             f.window.focus(picker->focus_handle());
             DatePicker::set_open(f.app, picker, true);
             f.window.draw();
             f.type("2024");
         },
         [&] { return picker->typed(); }},
        {"code editor", [&] { f.window.focus(editor->focus_handle()); },
         [&] { return editor->text(); }},
    };
    for (const Place& place : places) {
        place.focus();
        f.window.draw();
        const std::string before = place.text();
        for (const auto& [keys, action] : BINDINGS) {
            ran.clear();
            EXPECT_TRUE(f.press(keys)) << place.name << " " << keys;
            EXPECT_EQ(ran, std::vector<std::string>{action}) << place.name << " " << keys;
        }
        EXPECT_EQ(console_keys, 0) << place.name;
        // The keys were not taken as text either.
        EXPECT_EQ(place.text(), before) << place.name;
    }
    EXPECT_EQ(line->text(), "line");
    EXPECT_EQ(code->query(), "eu");
}

TEST(KeysAcrossTheWindow, EditingKeysStayWithTheInputEvenWhenBound) {
    KeyFixture f;
    int bound = 0;
    for (const char* keys : {"secondary-a", "secondary-z", "secondary-v", "enter", "escape", "x"}) {
        f.app.keymap().bind(keys, "test::Bound");
    }
    f.app.on_action("test::Bound", [&](Window*, App&) { ++bound; });
    auto line = TextInput::make(f.app, "Rechnung");
    f.scene->build = [&](Window& w, App& a) {
        return div().w(px(300)).child(text_input(line, w, a));
    };
    f.window.draw();
    f.window.focus(line->focus_handle());
    f.press("x", "x");
    f.press("secondary-a");
    f.press("secondary-z");
    EXPECT_EQ(line->text(), "Rechnung");
    EXPECT_EQ(bound, 0);
    // Unfocused, the same keys are the bindings'.
    f.window.blur();
    f.press("secondary-a");
    f.press("x", "x");
    EXPECT_EQ(bound, 2);
}

TEST(KeysAcrossTheWindow, TabMovesThroughTheInputsOfItsScopeInReadingOrder) {
    KeyFixture f;
    auto first = TextInput::make(f.app, "1");
    auto off = TextInput::make(f.app, "disabled");
    TextInput::set_disabled(f.app, off, true);
    auto code = Select::make(f.app, {{"EUR", "EUR — Euro"}});
    auto day = DatePicker::make(f.app, std::nullopt, "Date");
    auto last = TextInput::make(f.app, "2");
    auto outside = TextInput::make(f.app, "elsewhere");
    FocusHandle root;
    ScrollHandle scroll;
    f.scene->build = [&](Window& w, App& a) {
        // Three to a row, as a grid of fields; the last one far down a
        // scrolling column.
        auto grid = div().flex_row().gap(8);
        grid.child(div().w(px(120)).child(text_input(first, w, a)))
            .child(div().w(px(120)).child(text_input(off, w, a)))
            .child(div().w(px(120)).child(select(code, w, a)));
        return div()
            .flex_col()
            .size(percent(100))
            .child(div().w(px(300)).child(text_input(outside, w, a)))
            .child(div()
                       .with_id("scope")
                       .scope_tabs()
                       .track_focus(root)
                       .flex_col()
                       .h(px(300))
                       .track_scroll(scroll)
                       .child(std::move(grid))
                       .child(div().w(px(200)).child(date_picker(day, w, a)))
                       .child(div().fixed().h(px(900)))
                       .child(div().w(px(200)).child(text_input(last, w, a))));
    };
    f.window.draw();
    // From the scope's own focus the first input is next.
    f.window.focus(root);
    const std::vector<const FocusHandle*> order = {&first->focus_handle(), &code->focus_handle(),
                                                   &day->focus_handle(), &last->focus_handle()};
    for (std::size_t i = 0; i <= order.size(); ++i) {
        EXPECT_TRUE(f.press("tab")) << i;
        EXPECT_TRUE(f.window.is_focused(*order[i % order.size()])) << i;
    }
    // Shift-Tab goes back over the start to the last input, scrolled into view.
    f.press("shift-tab");
    EXPECT_TRUE(f.window.is_focused(last->focus_handle()));
    EXPECT_GT(scroll.offset(), 500.f);
    f.press("shift-tab");
    EXPECT_TRUE(f.window.is_focused(day->focus_handle()));
    EXPECT_LT(scroll.offset(), 100.f);
    // Tab out of an open list closes it unchanged and goes on.
    f.window.focus(code->focus_handle());
    f.press("enter");
    ASSERT_TRUE(code->is_open());
    f.press("tab");
    EXPECT_FALSE(code->is_open());
    EXPECT_FALSE(code->chosen().has_value());
    EXPECT_TRUE(f.window.is_focused(day->focus_handle()));
}

TEST(KeysAcrossTheWindow, APressBesideAnInputTakesItsFocus) {
    KeyFixture f;
    auto line = TextInput::make(f.app, "Rechnung");
    f.scene->build = [&](Window& w, App& a) {
        return div()
            .flex_col()
            .size(percent(100))
            .child(div().w(px(300)).child(text_input(line, w, a)))
            .child(div().with_id("plain").h(px(100)));
    };
    f.window.draw();
    f.click("input-" + std::to_string(line.id()));
    EXPECT_TRUE(f.window.is_focused(line->focus_handle()));
    f.click("plain");
    EXPECT_FALSE(f.window.is_focused(line->focus_handle()));
    f.press("x", "x");
    EXPECT_EQ(line->text(), "Rechnung");
}

// A stop that keeps the focus where it is on a press (a button) acts on the
// click, and the keys go on into the input they were typed into; a stop
// without it takes the focus as every other control does.
TEST(KeysAcrossTheWindow, APressOnAStopThatKeepsTheFocusLeavesItInTheInput) {
    for (const bool keeps : {true, false}) {
        KeyFixture f;
        auto line = TextInput::make(f.app, "");
        const FocusHandle stop = FocusHandle::named(keeps ? "keeps" : "takes");
        int clicks = 0;
        f.scene->build = [&](Window& w, App& a) {
            auto button = div().with_id("button").w(px(60)).h(px(20)).tab_stop_at(stop).on_click(
                [&clicks](const ClickEvent&, Window&, App&) { ++clicks; });
            if (keeps) button.keep_focus_on_press();
            return div()
                .flex_col()
                .size(percent(100))
                .child(div().w(px(300)).child(text_input(line, w, a)))
                .child(std::move(button));
        };
        f.window.draw();
        f.click("input-" + std::to_string(line.id()));
        f.type("ab");
        f.click("button");
        EXPECT_EQ(clicks, 1) << keeps;
        EXPECT_EQ(f.window.is_focused(line->focus_handle()), keeps);
        EXPECT_EQ(f.window.is_focused(stop), !keeps);
        f.type("c");
        EXPECT_EQ(line->text(), keeps ? "abc" : "ab");
    }
}

// A view may wrap a control in a box that tracks the control's focus handle,
// to hear its focus change; the keys still reach the control.
TEST(KeysAcrossTheWindow, ASelectInsideAWrapperTrackingItsFocusTakesKeysAndClosesBeside) {
    KeyFixture f;
    auto code = Select::make(
        f.app, {{"EUR", "EUR — Euro"}, {"CHF", "CHF — Franken"}, {"USD", "USD — Dollar"}},
        {"Code", "Code or name"});
    Select::choose_value(f.app, code, "EUR");
    int confirmed = 0;
    auto sub =
        f.app.subscribe<SelectEvent>(code, std::function<void(const SelectEvent&, App&)>(
                                               [&](const SelectEvent&, App&) { ++confirmed; }));
    f.scene->build = [&](Window& w, App& a) {
        return div()
            .flex_col()
            .size(percent(100))
            .child(div()
                       .w(px(300))
                       .child(select(code, w, a))
                       .track_focus(code->focus_handle())
                       .on_focus_change([](bool, Window&, App&) {}));
    };
    const std::string id = "select-" + std::to_string(code.id());
    f.window.draw();
    f.click(id);
    ASSERT_TRUE(code->is_open());
    // Typing filters, the arrows move, Escape closes without a change.
    f.type("an");
    EXPECT_EQ(code->matches(), (std::vector<std::size_t>{1}));
    f.press("escape");
    EXPECT_FALSE(code->is_open());
    EXPECT_EQ(code->chosen_item()->value, "EUR");
    // Typing into the closed field searches afresh; a press inside the list
    // keeps it open and the keys in its search.
    f.type("d");
    ASSERT_TRUE(code->is_open());
    EXPECT_EQ(code->query(), "d");
    f.click(id + "-popup");
    ASSERT_TRUE(code->is_open());
    f.press("backspace");
    f.type("o");
    EXPECT_EQ(code->matches(), (std::vector<std::size_t>{0, 2}));  // Euro, Dollar
    f.press("down");
    f.press("enter");
    EXPECT_FALSE(code->is_open());
    EXPECT_EQ(code->chosen_item()->value, "USD");
    EXPECT_EQ(confirmed, 1);
    // A press beside the open list closes it without a change.
    f.press("enter");
    ASSERT_TRUE(code->is_open());
    f.press("down");
    f.window.click({700, 500});
    f.window.draw();
    EXPECT_FALSE(code->is_open());
    EXPECT_EQ(code->chosen_item()->value, "USD");
    EXPECT_EQ(confirmed, 1);
}

TEST(KeysAcrossTheWindow, ADatePickerTakesATypedDateAndClosesOnEscapeAndBeside) {
    KeyFixture f;
    DatePickerOptions options;
    options.placeholder = "Date";
    options.entry_placeholder = "YYYY-MM-DD";
    options.refusal = [](std::string_view t) { return "BT-2 is not a date: " + std::string(t); };
    auto picker = DatePicker::make(f.app, CalendarDate{2024, 1, 31}, options);
    std::vector<std::optional<CalendarDate>> reported;
    auto sub = f.app.subscribe<DatePickerEvent>(
        picker, std::function<void(const DatePickerEvent&, App&)>(
                    [&](const DatePickerEvent& e, App&) { reported.push_back(e.date); }));
    f.scene->build = [&](Window& w, App& a) {
        return div()
            .flex_col()
            .size(percent(100))
            .child(div()
                       .w(px(200))
                       .child(date_picker(picker, w, a))
                       .track_focus(picker->focus_handle()));
    };
    const std::string id = "date-" + std::to_string(picker.id());
    f.window.draw();
    f.window.focus(picker->focus_handle());
    // Typing into the closed field opens it on the text.
    f.type("2024-02-30");
    ASSERT_TRUE(picker->is_open());
    f.press("enter");
    EXPECT_TRUE(picker->is_open());
    EXPECT_EQ(picker->refusal(), "BT-2 is not a date: 2024-02-30");
    EXPECT_NE(f.window.tree().find(id + "-refusal"), nullptr);
    // A press inside the calendar keeps it open.
    f.click(id + "-next");
    EXPECT_TRUE(picker->is_open());
    // Escape closes it without a change.
    f.press("escape");
    EXPECT_FALSE(picker->is_open());
    EXPECT_EQ(picker->text(), "31.01.2024");
    // The shown form and the hyphenated one are read.
    for (const auto& [typed, shown] :
         {std::pair{"29.02.2024", "29.02.2024"}, std::pair{"2025-03-01", "01.03.2025"}}) {
        f.press("enter");
        f.type(typed);
        f.press("backspace");
        f.type(std::string_view(typed).substr(9));
        f.press("enter");
        EXPECT_FALSE(picker->is_open()) << typed;
        EXPECT_EQ(picker->text(), shown);
    }
    // A press beside the calendar closes it without a change.
    f.press("enter");
    f.press("down");
    f.window.click({700, 500});
    f.window.draw();
    EXPECT_FALSE(picker->is_open());
    EXPECT_EQ(picker->text(), "01.03.2025");
    EXPECT_EQ(reported, (std::vector<std::optional<CalendarDate>>{CalendarDate{2024, 2, 29},
                                                                  CalendarDate{2025, 3, 1}}));
}

// Leaving a date picker takes what was typed, as Enter does, however it is
// left; a text that is no date keeps the keys on Tab with its refusal shown,
// and stays in the field when the focus goes elsewhere. The owner hears of
// typed text and of its going.
TEST(KeysAcrossTheWindow, LeavingADatePickerTakesTheTypedDate) {
    struct Case {
        const char* name;
        const char* typed;
        std::function<void(KeyFixture&)> leave;
        bool taken;
        bool keeps_the_keys;
    };
    const auto tab = [](KeyFixture& f) { f.press("tab"); };
    const std::vector<Case> cases = {
        {"Tab", "12.01.2015", tab, true, false},
        {"Shift-Tab", "12.01.2015", [](KeyFixture& f) { f.press("shift-tab"); }, true, false},
        {"the focus elsewhere", "2015-01-12",
         [](KeyFixture& f) { f.window.focus(FocusHandle::named("elsewhere")); }, true, false},
        {"a press beside", "12.01.2015",
         [](KeyFixture& f) {
             f.window.click({700, 500});
         },
         true, false},
        {"Tab on no date", "32.01.2015", tab, false, true},
        {"the focus elsewhere on no date", "32.01.2015",
         [](KeyFixture& f) { f.window.focus(FocusHandle::named("elsewhere")); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyFixture f;
        auto picker = DatePicker::make(f.app, CalendarDate{2024, 1, 31}, "Date");
        auto before = TextInput::make(f.app, "");
        auto after = TextInput::make(f.app, "");
        std::vector<std::optional<CalendarDate>> picked;
        int typing = 0;
        auto sub = f.app.subscribe<DatePickerEvent>(
            picker, std::function<void(const DatePickerEvent&, App&)>(
                        [&](const DatePickerEvent& e, App&) { picked.push_back(e.date); }));
        auto sub_typing =
            f.app.subscribe<TypingEvent>(picker, std::function<void(const TypingEvent&, App&)>(
                                                     [&](const TypingEvent&, App&) { ++typing; }));
        f.scene->build = [&](Window& w, App& a) {
            return div()
                .flex_col()
                .size(percent(100))
                .child(text_input(before, w, a))
                .child(div().w(px(200)).child(date_picker(picker, w, a)))
                .child(text_input(after, w, a));
        };
        f.window.draw();
        f.window.focus(picker->focus_handle());
        f.window.draw();
        f.type(c.typed);
        EXPECT_TRUE(picker->holds_typed());
        EXPECT_GT(typing, 0);
        c.leave(f);
        f.window.draw();
        EXPECT_EQ(picker->text(), c.taken ? "12.01.2015" : "31.01.2024");
        EXPECT_EQ(picked.size(), c.taken ? 1u : 0u);
        EXPECT_FALSE(picker->holds_typed());
        EXPECT_EQ(picker->holds_refused(), !c.taken);
        EXPECT_EQ(f.window.is_focused(picker->focus_handle()), c.keeps_the_keys);
        const std::string shown = f.window.tree().all_text();
        EXPECT_EQ(shown.find("Not a date: 32.01.2015") != std::string::npos,
                  !c.taken && picker->is_open());
        // The refused text stays in the field, open or closed.
        EXPECT_EQ(shown.find("32.01.2015") != std::string::npos, !c.taken);
        if (c.taken) continue;
        // Escape gives it up.
        f.window.focus(picker->focus_handle());
        f.press("escape");
        EXPECT_FALSE(picker->holds_refused());
        EXPECT_EQ(f.window.tree().all_text().find("32.01.2015"), std::string::npos);
    }
}

// A search typed into a select's open list is taken as Enter takes it when
// the field is left by Tab or a press beside; a search nothing answers, and
// one kept from an earlier opening, leave the choice as it was.
TEST(KeysAcrossTheWindow, LeavingASelectTakesTheSearchTyped) {
    struct Case {
        const char* name;
        const char* typed;  // none: the list opened again on the last search
        bool tab;           // else a press beside
        const char* chosen;
    };
    const Case cases[] = {
        {"Tab", "dol", true, "USD"},
        {"a press beside", "fran", false, "CHF"},
        {"Tab on a search nothing answers", "yen", true, "EUR"},
        {"Tab on a search kept from before", nullptr, true, "EUR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyFixture f;
        auto code = Select::make(
            f.app, {{"EUR", "EUR — Euro"}, {"CHF", "CHF — Franken"}, {"USD", "USD — Dollar"}},
            {"Code", "Code or name"});
        Select::choose_value(f.app, code, "EUR");
        int typing = 0;
        auto sub =
            f.app.subscribe<TypingEvent>(code, std::function<void(const TypingEvent&, App&)>(
                                                   [&](const TypingEvent&, App&) { ++typing; }));
        auto after = TextInput::make(f.app, "");
        f.scene->build = [&](Window& w, App& a) {
            return div()
                .flex_col()
                .size(percent(100))
                .child(div().w(px(300)).child(select(code, w, a)))
                .child(text_input(after, w, a));
        };
        f.window.draw();
        f.window.focus(code->focus_handle());
        if (c.typed) {
            f.type(c.typed);
            EXPECT_EQ(code->holds_typed(), std::string_view(c.typed) != "yen");
            EXPECT_GT(typing, 0);
        } else {
            f.type("dol");
            f.press("escape");
            f.press("enter");  // open again: the search is still there
            EXPECT_EQ(code->query(), "dol");
            EXPECT_FALSE(code->holds_typed());
        }
        if (c.tab)
            f.press("tab");
        else
            f.window.click({700, 500});
        f.window.draw();
        EXPECT_FALSE(code->is_open());
        EXPECT_FALSE(code->holds_typed());
        EXPECT_EQ(code->chosen_item()->value, c.chosen);
    }
}

// A question over the window holds the keys while it stands: it takes the
// focus as it appears (on the stop marked first), Tab and Shift-Tab go round
// its stops only, neither the input behind it nor the window's bindings hear
// a key, a press on the scrim leaves the focus on it, and once it is gone
// the focus is back on the input, which takes keys again.
TEST(KeysAcrossTheWindow, AQuestionHoldsTheKeysAndGivesTheFocusBack) {
    KeyFixture f;
    int bound = 0;
    f.app.keymap().bind("secondary-s", "tovik::Save");
    f.app.on_action("tovik::Save", [&](Window*, App&) { ++bound; });
    auto behind = TextInput::make(f.app, "");
    bool asking = false;
    std::vector<std::string> pressed;
    const FocusHandle yes = FocusHandle::named("yes"), no = FocusHandle::named("no");
    auto stop = [&](const char* id, const FocusHandle& h, bool first) {
        auto e = div().with_id(id).w(px(60)).h(px(20)).tab_stop_at(h).on_key_down(
            [&pressed, id](const KeyEvent& ev, Window&, App&) {
                if (ev.keystroke.key != "enter") return false;
                pressed.push_back(id);
                return true;
            });
        e.focus_first = first;
        return e;
    };
    f.scene->build = [&](Window& w, App& a) {
        auto root = div()
                        .relative()
                        .size(percent(100))
                        .child(div().w(px(300)).child(text_input(behind, w, a)));
        if (asking)
            root.child(div()
                           .with_id("question")
                           .absolute()
                           .top(px(0))
                           .left(px(0))
                           .size(percent(100))
                           .block_mouse()
                           .hold_keys()
                           .on_key_down([&](const KeyEvent& ev, Window&, App&) {
                               if (ev.keystroke.key != "escape") return false;
                               asking = false;
                               w.request_frame();
                               return true;
                           })
                           .child(div()
                                      .flex_row()
                                      .child(stop("no", no, false))
                                      .child(stop("yes", yes, true))));
        return root;
    };
    f.window.draw();
    f.window.focus(behind->focus_handle());
    f.type("ab");
    ASSERT_EQ(behind->text(), "ab");

    asking = true;
    f.window.request_frame();
    f.window.draw();
    EXPECT_TRUE(f.window.is_focused(yes));
    f.type("cd");
    f.press("down");
    f.press("secondary-s");
    EXPECT_EQ(behind->text(), "ab");
    EXPECT_EQ(bound, 0);
    const std::vector<std::pair<const char*, const FocusHandle*>> steps = {
        {"tab", &no}, {"tab", &yes}, {"shift-tab", &no}, {"shift-tab", &yes}};
    for (const auto& [key, to] : steps) {
        EXPECT_TRUE(f.press(key)) << key;
        EXPECT_TRUE(f.window.is_focused(*to)) << key;
    }
    f.window.click({700, 500});
    EXPECT_TRUE(f.window.is_focused(yes));
    f.press("enter");
    EXPECT_EQ(pressed, (std::vector<std::string>{"yes"}));

    f.press("escape");
    f.window.draw();
    EXPECT_FALSE(asking);
    EXPECT_TRUE(f.window.is_focused(behind->focus_handle()));
    f.type("e");
    EXPECT_EQ(behind->text(), "abe");
}

// Tab keeps the focus in sight: a stop far down a scrolling column and far
// right in a table that scrolls sideways inside it is brought into view on
// both axes, and one that a box without scrolling cuts off (also through a
// scrolling box with nothing to scroll), or one of no size, is passed over.
TEST(KeysAcrossTheWindow, TabBringsItsStopIntoViewOnBothAxesAndPassesOverHiddenOnes) {
    KeyFixture f;
    ScrollHandle down, across, unscrolled;
    const FocusHandle first, cut_off, empty, fits_but_cut, far, last;
    auto stop = [](const FocusHandle& h, float w) {
        return div().w(px(w)).h(px(20)).tab_stop_at(h);
    };
    f.scene->build = [&](Window&, App&) {
        return div()
            .flex_col()
            .size(percent(100))
            .child(stop(first, 60))
            // A fixed pane that holds more than it shows, without scrolling.
            .child(div()
                       .flex_col()
                       .fixed()
                       .h(px(40))
                       .overflow_hidden()
                       .child(div().fixed().h(px(60)))
                       .child(stop(cut_off, 60)))
            .child(div().child(stop(empty, 0)))
            // The same inside a scrolling box of the pane's that has nothing
            // to scroll: all it holds fits it, and the pane cuts it off.
            .child(div().flex_col().fixed().h(px(40)).overflow_hidden().child(
                div()
                    .flex_col()
                    .fixed()
                    .track_scroll(unscrolled)
                    .child(div().fixed().h(px(60)))
                    .child(stop(fits_but_cut, 60))))
            .child(
                div()
                    .with_id("form")
                    .flex_col()
                    .h(px(300))
                    .track_scroll(down)
                    .child(div().fixed().h(px(900)))
                    .child(
                        div().with_id("table").flex_col().w(px(300)).track_scroll_x(across).child(
                            div()
                                .flex_row()
                                .w(px(1200))
                                .child(div().fixed().w(px(1100)))
                                .child(stop(far, 60))))
                    .child(stop(last, 60)));
    };
    f.window.draw();
    f.window.focus(first);
    f.window.draw();
    EXPECT_TRUE(f.press("tab"));
    EXPECT_TRUE(f.window.is_focused(far));
    const Element* form = f.window.tree().find("form");
    const Element* table = f.window.tree().find("table");
    ASSERT_NE(form, nullptr);
    ASSERT_NE(table, nullptr);
    // In sight on both axes after the scrolls.
    const Rect& r = f.window.tree().find("table")->children[0].children[1].bounds;
    EXPECT_GE(r.left(), table->bounds.left());
    EXPECT_LE(r.right(), table->bounds.right());
    EXPECT_GE(r.top(), form->bounds.top());
    EXPECT_LE(r.bottom(), form->bounds.bottom());
    EXPECT_GT(across.x_offset(), 800.f);
    EXPECT_GT(down.offset(), 600.f);
    EXPECT_TRUE(f.press("tab"));
    EXPECT_TRUE(f.window.is_focused(last));
    EXPECT_TRUE(f.press("tab"));
    EXPECT_TRUE(f.window.is_focused(first));
    EXPECT_TRUE(f.press("shift-tab"));
    EXPECT_TRUE(f.window.is_focused(last));
}

// A focus handed over in code is brought into view when its view asks for
// it, as a Tab would bring it; without the ask nothing scrolls.
TEST(KeysAcrossTheWindow, AFocusHandedOverInCodeIsShownWhenAskedFor) {
    KeyFixture f;
    ScrollHandle down;
    const FocusHandle first, far;
    f.scene->build = [&](Window&, App&) {
        return div()
            .flex_col()
            .size(percent(100))
            .child(div()
                       .with_id("form")
                       .flex_col()
                       .h(px(300))
                       .track_scroll(down)
                       .child(div().w(px(60)).h(px(20)).tab_stop_at(first))
                       .child(div().fixed().h(px(900)))
                       .child(div().with_id("far").w(px(60)).h(px(20)).tab_stop_at(far)));
    };
    f.window.draw();
    f.window.focus(far);
    f.window.draw();
    EXPECT_EQ(down.offset(), 0.f);
    f.window.show_focus();
    f.window.draw();  // scrolls once laid out; the next frame shows it there
    EXPECT_GT(down.offset(), 600.f);
    f.window.draw();
    EXPECT_TRUE(f.window.is_focused(far));
    const Rect& form = f.window.tree().find("form")->bounds;
    const Rect& r = f.window.tree().find("far")->bounds;
    EXPECT_GE(r.top(), form.top());
    EXPECT_LE(r.bottom(), form.bottom());
    // Asked for once: scrolled back by hand, it stays there.
    down.set_offset(0);
    f.window.draw();
    EXPECT_EQ(down.offset(), 0.f);
}

// A control given the focus by its view where a pane cuts it off hands the
// focus to the box around it that takes the focus, as the composer's field
// under the default dock's edge does to the console.
TEST(KeysAcrossTheWindow, AControlFocusedWhereItIsNotDrawnHandsTheFocusOn) {
    KeyFixture f;
    const FocusHandle view, hidden, shown;
    f.scene->build = [&](Window&, App&) {
        return div()
            .flex_col()
            .size(percent(100))
            .track_focus(view)
            .child(div().w(px(60)).h(px(20)).tab_stop_at(shown))
            .child(div()
                       .flex_col()
                       .fixed()
                       .h(px(40))
                       .overflow_hidden()
                       .child(div().fixed().h(px(60)))
                       .child(div().w(px(60)).h(px(20)).tab_stop_at(hidden)));
    };
    f.window.draw();
    f.window.focus(shown);
    f.window.draw();
    EXPECT_TRUE(f.window.is_focused(shown));
    f.window.focus(hidden);
    f.window.draw();
    EXPECT_TRUE(f.window.is_focused(view));
}

// F6 and Shift-F6 go from pane to pane in reading order, the innermost panes
// only, each onto its first stop or, without one, onto the box that takes the
// focus; a pane with nothing to focus is passed over, and a question over the
// window keeps the keys.
TEST(KeysAcrossTheWindow, PaneKeysGoFromPaneToPane) {
    KeyFixture f;
    const FocusHandle nav, first, second, editor, yes;
    bool asking = false;
    const auto stop = [](const FocusHandle& h) { return div().w(px(60)).h(px(20)).tab_stop_at(h); };
    f.scene->build = [&](Window&, App&) {
        Element root =
            div()
                .flex_row()
                .size(percent(100))
                .child(div().flex_col().w(px(100)).as_pane().child(stop(nav)))
                .child(div()
                           .flex_col()
                           .grow(1)
                           .as_pane()
                           .child(div().flex_row().h(px(200)).child(
                               div().w(px(200)).as_pane().child(stop(first)).child(stop(second))))
                           .child(div().w(px(200)).h(px(100)).as_pane().child(
                               div().size(percent(100)).track_focus(editor)))
                           .child(div().w(px(200)).h(px(100)).as_pane().child(div().h(px(20)))));
        if (asking) root.child(div().with_id("question").absolute().hold_keys().child(stop(yes)));
        return root;
    };
    f.window.draw();
    struct Step {
        const char* keys;
        const FocusHandle* from;  // none: the focus stands nowhere
        const FocusHandle* to;
    };
    const Step steps[] = {
        {"f6", nullptr, &nav},          {"f6", &nav, &first},        {"f6", &second, &editor},
        {"f6", &editor, &nav},          {"shift-f6", &nav, &editor}, {"shift-f6", &first, &nav},
        {"shift-f6", nullptr, &editor},
    };
    for (const Step& step : steps) {
        if (step.from)
            f.window.focus(*step.from);
        else
            f.window.blur();
        f.window.draw();
        EXPECT_TRUE(f.window.move_pane(std::string_view(step.keys) == "f6")) << step.keys;
        EXPECT_TRUE(f.window.is_focused(*step.to)) << step.keys;
    }
    asking = true;
    f.window.request_frame();
    f.window.draw();
    EXPECT_TRUE(f.window.is_focused(yes));
    EXPECT_FALSE(f.window.move_pane(true));
    EXPECT_TRUE(f.window.is_focused(yes));
}

// The code editor is a stop of its scope: Tab enters it and, since it types
// no tab, leaves it again for the next stop.
TEST(KeysAcrossTheWindow, TabEntersAndLeavesTheCodeEditor) {
    KeyFixture f;
    const FocusHandle before;
    auto editor = f.app.insert(editor::CodeEditor({}, "<Invoice/>"));
    f.scene->build = [&](Window&, App& a) {
        return div()
            .flex_col()
            .size(percent(100))
            .child(div().w(px(60)).h(px(20)).tab_stop_at(before))
            .child(div().h(px(100)).child(editor::code_editor(editor, a)));
    };
    f.window.draw();
    f.window.focus(before);
    f.window.draw();
    EXPECT_TRUE(f.press("tab"));
    EXPECT_TRUE(f.window.is_focused(editor->focus_handle()));
    EXPECT_TRUE(f.press("tab"));
    EXPECT_TRUE(f.window.is_focused(before));
    EXPECT_EQ(editor->text(), "<Invoice/>");
}

// Tab into a scrolled box from outside it goes to the first of its stops in
// view (Shift-Tab to the last), not to the first in reading order far above,
// and the box stays where it was scrolled to.
TEST(KeysAcrossTheWindow, TabIntoAScrolledBoxGoesWhereTheEyeIs) {
    KeyFixture f;
    ScrollHandle list;
    const FocusHandle before, after;
    std::vector<FocusHandle> rows(30);
    f.scene->build = [&](Window&, App&) {
        auto box = div().flex_col().fixed().h(px(100)).track_scroll(list);
        for (const auto& h : rows) box.child(div().fixed().w(px(60)).h(px(20)).tab_stop_at(h));
        return div()
            .flex_col()
            .size(percent(100))
            .child(div().w(px(60)).h(px(20)).tab_stop_at(before))
            .child(std::move(box))
            .child(div().w(px(60)).h(px(20)).tab_stop_at(after));
    };
    f.window.draw();
    list.set_offset(200);
    f.window.draw();
    const struct {
        const FocusHandle* from;
        const char* keys;
        std::size_t row;
    } cases[] = {{&before, "tab", 10}, {&after, "shift-tab", 14}};
    for (const auto& c : cases) {
        f.window.focus(*c.from);
        f.window.draw();
        EXPECT_TRUE(f.press(c.keys)) << c.keys;
        EXPECT_TRUE(f.window.is_focused(rows[c.row])) << c.keys;
        EXPECT_FLOAT_EQ(list.offset(), 200.f) << c.keys;
    }
}
