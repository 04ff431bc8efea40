// The date picker and the searchable select, driven through a window.

#include <tovik_ui/date_picker.hpp>
#include <tovik_ui/input.hpp>
#include <tovik_ui/select.hpp>
#include <tovik_ui/window.hpp>

#include <gtest/gtest.h>

#include <thread>

using namespace tovik_ui;

namespace {

struct Scene final : View {
    std::function<Element(Window&, App&)> build;
    Element render(Window& w, App& a) override { return build(w, a); }
};

struct Fixture {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    App app{clock, std::make_shared<Platform>(), std::make_shared<FakeTextSystem>()};
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    Window& window = app.open_window({600, 500}, [this](Window&, App&) { return scene; });

    Point centre(const std::string& id) {
        const Element* e = window.tree().find(id);
        EXPECT_NE(e, nullptr) << id;
        if (!e) return {};
        return {e->bounds.left() + e->bounds.size.width / 2,
                e->bounds.top() + e->bounds.size.height / 2};
    }
    void click(const std::string& id) {
        window.click(centre(id));
        app.advance(1s);
        window.draw();
    }
    void press(std::string_view stroke, std::string text = {}) {
        window.key_down({*Keystroke::parse(stroke), std::move(text)});
        window.draw();
    }
};

}  // namespace

TEST(CalendarDate, ValidityWeekdaysAndArithmetic) {
    struct Case {
        CalendarDate d;
        bool valid;
    };
    for (const Case& c :
         {Case{{2024, 2, 29}, true}, Case{{2023, 2, 29}, false}, Case{{1900, 2, 29}, false},
          Case{{2000, 2, 29}, true}, Case{{2024, 13, 40}, false}, Case{{2024, 4, 31}, false},
          Case{{2024, 1, 0}, false}})
        EXPECT_EQ(c.d.valid(), c.valid) << c.d.shown();
    EXPECT_EQ((CalendarDate{2024, 1, 31}.shown()), "31.01.2024");
    EXPECT_EQ((CalendarDate{2024, 1, 1}.weekday()), 0u);  // a Monday
    EXPECT_EQ((CalendarDate{1970, 1, 1}.weekday()), 3u);  // a Thursday
    EXPECT_EQ((CalendarDate{2024, 2, 28}.plus_days(2)), (CalendarDate{2024, 3, 1}));
    EXPECT_EQ((CalendarDate{2024, 1, 3}.plus_days(-7)), (CalendarDate{2023, 12, 27}));
}

TEST(DatePicker, PicksByMouseAndKeysAndReportsOnlyTheUsersChoices) {
    Fixture f;
    auto picker = DatePicker::make(f.app, CalendarDate{2024, 1, 31}, "Date");
    std::vector<std::optional<CalendarDate>> reported;
    auto sub = f.app.subscribe<DatePickerEvent>(
        picker, std::function<void(const DatePickerEvent&, App&)>(
                    [&](const DatePickerEvent& e, App&) { reported.push_back(e.date); }));
    f.scene->build = [&](Window& w, App& a) {
        return div().flex_col().w(px(200)).child(date_picker(picker, w, a));
    };
    const std::string id = "date-" + std::to_string(picker.id());
    f.window.draw();
    EXPECT_EQ(f.window.tree().find(id)->all_text(), "31.01.2024");
    f.click(id);
    ASSERT_TRUE(picker->is_open());
    f.click(id + "-next");  // February 2024 has no 31st: the 29th
    EXPECT_NE(f.window.tree().all_text().find("February 2024"), std::string::npos);
    f.click(id + "-2024-02-14");
    EXPECT_FALSE(picker->is_open());
    EXPECT_EQ(picker->text(), "14.02.2024");
    // Keys: open, a week on, a day back, Enter.
    f.press("enter");
    f.press("down");
    f.press("left");
    f.press("enter");
    EXPECT_EQ(picker->text(), "20.02.2024");
    DatePicker::set_date(f.app, picker, CalendarDate{2024, 13, 40});
    EXPECT_EQ(picker->text(), "");
    DatePicker::set_date(f.app, picker, CalendarDate{2025, 3, 1});
    EXPECT_EQ(reported, (std::vector<std::optional<CalendarDate>>{CalendarDate{2024, 2, 14},
                                                                  CalendarDate{2024, 2, 20}}));
    f.window.draw();
    EXPECT_EQ(f.window.tree().find(id)->all_text(), "01.03.2025");
}

TEST(Select, FiltersByLowerCasedTitle) {
    Fixture f;
    auto select = Select::make(f.app,
                               {{"EUR", "EUR — Euro"},
                                {"CHF", "CHF — Schweizer Franken"},
                                {"DKK", "DKK — Dänische Krone"},
                                {"XEU", "XEU — EUROPÄISCHE Einheit"}},
                               {"Code", "Code or name"});
    struct Case {
        const char* query;
        std::vector<std::size_t> matches;
    };
    const Case cases[] = {
        {"", {0, 1, 2, 3}},   {"euro", {0, 3}}, {"EUR", {0, 3}},     {"dänische", {2}},
        {"europäische", {3}}, {"DÄN", {2}},     {"—", {0, 1, 2, 3}}, {"yen", {}},
    };
    for (const Case& c : cases) {
        TextInput::edit(f.app, select->search(), [&](EditBuffer& b) {
            b.select_all();
            b.paste(c.query);
            if (!*c.query) b.delete_backward(f.app.text_system(), Instant{});
        });
        EXPECT_EQ(select->matches(), c.matches) << c.query;
    }
    EXPECT_EQ(lower_case("ÄÖÜ ΣΑΣ İ"), "äöü σασ i");  // one code point for one
}

// A list shared by several selects is lower-cased once, on its first search,
// whichever thread asks first.
TEST(Select, ASharedListIsLowerCasedOnceForEveryThread) {
    const auto list = SelectItems::make({{"DKK", "DKK — Dänische Krone"}, {"EUR", "EUR — Euro"}});
    std::vector<const std::vector<std::string>*> seen(4);
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&seen, &list, i] { seen[i] = &list->lowered(); });
    }
    for (const auto* s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_EQ(*seen[0], (std::vector<std::string>{"dkk — dänische krone", "eur — euro"}));
}

// Lower-casing, ASCII beside the rest: only A to Z change among the ASCII
// characters (the neighbours of both ends stay), other letters by their
// Unicode lower case, and a broken byte becomes U+FFFD.
TEST(Select, LowerCaseTable) {
    struct Case {
        std::string_view text, lowered;
    };
    const Case cases[] = {
        {"", ""},
        {"@AZ[`az{", "@az[`az{"},
        {"EUR — Euro", "eur — euro"},
        {"380 — Commercial INVOICE (UNCL1001)", "380 — commercial invoice (uncl1001)"},
        {"DE — Deutschland ÄÖÜ", "de — deutschland äöü"},
        {"X\xffY", "x\xef\xbf\xbdy"},
        {"\t\n 0123456789~\x7f", "\t\n 0123456789~\x7f"},
    };
    for (const Case& c : cases) EXPECT_EQ(lower_case(c.text), c.lowered) << c.text;
}

TEST(Select, OpensSearchesAndConfirms) {
    Fixture f;
    std::vector<SelectItem> items;
    for (int i = 0; i < 100; ++i)
        items.push_back(
            {"C" + std::to_string(i), "C" + std::to_string(i) + " — Code " + std::to_string(i)});
    auto choice = Select::make(f.app, items, {"Code", "Code or name"});
    std::vector<std::size_t> confirmed;
    auto sub = f.app.subscribe<SelectEvent>(
        choice, std::function<void(const SelectEvent&, App&)>(
                    [&](const SelectEvent& e, App&) { confirmed.push_back(e.confirmed); }));
    f.scene->build = [&](Window& w, App& a) {
        return div().flex_col().w(px(300)).child(select(choice, w, a)).child(div().h(px(400)));
    };
    const std::string id = "select-" + std::to_string(choice.id());
    f.window.draw();
    EXPECT_EQ(f.window.tree().find(id)->all_text(), "Code");
    EXPECT_EQ(choice->focus_handle(), choice->focus_handle());
    f.click(id);
    ASSERT_TRUE(choice->is_open());
    // The search input has the focus and stands for the select.
    EXPECT_TRUE(f.window.is_focused(choice->focus_handle()));
    EXPECT_TRUE(f.window.is_focused(choice->search()->focus_handle()));
    // Only the rows in view are made.
    EXPECT_NE(f.window.tree().find(id + "-8"), nullptr);
    EXPECT_EQ(f.window.tree().find(id + "-50"), nullptr);
    for (char c : std::string("code 4")) f.press(c == ' ' ? "space" : "a", std::string(1, c));
    EXPECT_EQ(choice->matches().size(), 11u);  // 4 and 40 to 49
    f.press("down");
    f.press("down");
    f.press("enter");
    EXPECT_FALSE(choice->is_open());
    EXPECT_EQ(choice->chosen_item()->value, "C41");
    EXPECT_TRUE(f.window.is_focused(choice->focus_handle()));
    // Opening again keeps the query; a click on a row confirms it; Escape and a
    // click beside the list close without choosing.
    f.press("enter");
    f.click(id + "-45");
    EXPECT_EQ(choice->chosen_item()->value, "C45");
    f.press("enter");
    f.press("escape");
    EXPECT_FALSE(choice->is_open());
    f.press("enter");
    f.window.click({590, 490});
    f.window.draw();
    EXPECT_FALSE(choice->is_open());
    EXPECT_EQ(confirmed, (std::vector<std::size_t>{41, 45}));
    Select::choose_value(f.app, choice, "C7");
    EXPECT_EQ(choice->chosen(), 7u);
    Select::choose_value(f.app, choice, "nope");
    EXPECT_FALSE(choice->chosen());
    EXPECT_EQ(confirmed.size(), 2u);
}

// Keys come faster than frames are painted on a busy machine: each key must
// find the state the keys before it left, not the picture of the last frame.
// The first character opens the list and moves the focus into its search
// input, which no frame has shown yet; the rest of the search, Enter and the
// Tab that leaves the field follow it there.
TEST(Select, KeysTypedBeforeTheNextFrameFollowTheListTheFirstOneOpened) {
    Fixture f;
    std::vector<SelectItem> items;
    for (int i = 0; i < 100; ++i)
        items.push_back(
            {"C" + std::to_string(i), "C" + std::to_string(i) + " — Code " + std::to_string(i)});
    auto before = TextInput::make(f.app, "");
    auto choice = Select::make(f.app, items, {"Code", "Code or name"});
    auto after = TextInput::make(f.app, "");
    f.scene->build = [&](Window& w, App& a) {
        return div()
            .flex_col()
            .w(px(300))
            .child(text_input(before, w, a))
            .child(select(choice, w, a))
            .child(text_input(after, w, a));
    };
    f.window.draw();
    f.window.focus(choice->focus_handle());
    f.window.draw();
    const auto key = [&](std::string_view stroke, std::string text = {}) {
        EXPECT_TRUE(f.window.key_down({*Keystroke::parse(stroke), std::move(text)})) << stroke;
        f.app.run_until_idle();  // what the platform runs after every event; no frame
    };
    key("4", "4");
    key("2", "2");
    EXPECT_EQ(choice->query(), "42");
    key("enter");
    ASSERT_NE(choice->chosen_item(), nullptr);
    EXPECT_EQ(choice->chosen_item()->value, "C42");
    EXPECT_FALSE(choice->is_open());
    key("tab");
    key("x", "x");
    EXPECT_EQ(after->text(), "x");
    EXPECT_EQ(before->text(), "");
}

// A select at the edge of a pane that cuts it off (a composer's field under
// the dock's edge) opens its list over everything: the search input in the
// list keeps the focus through the next frame, and what is typed on lands
// there.
TEST(Select, TheListOfASelectAtAPanesEdgeKeepsTheKeys) {
    Fixture f;
    std::vector<SelectItem> items;
    for (const char* code : {"AE", "E", "S", "Z"}) items.push_back({code, code});
    auto choice = Select::make(f.app, items, {"Code", "Code or name"});
    f.scene->build = [&](Window& w, App& a) {
        return div()
            .flex_col()
            .size(percent(100))
            .child(div()
                       .flex_col()
                       .fixed()
                       .w(px(300))
                       .h(px(60))
                       .overflow_hidden()
                       .child(div().fixed().h(px(50)))
                       .child(select(choice, w, a)));
    };
    f.window.draw();
    f.window.focus(choice->focus_handle());
    f.window.draw();
    ASSERT_TRUE(f.window.is_focused(choice->focus_handle()));
    f.press("e", "e");
    ASSERT_TRUE(choice->is_open());
    f.press("x", "x");
    EXPECT_TRUE(f.window.is_focused(choice->search()->focus_handle()));
    EXPECT_EQ(choice->query(), "ex");
}
