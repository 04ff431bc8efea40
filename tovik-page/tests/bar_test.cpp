#include "support.hpp"

#include <tovik_page/bar.hpp>
#include <tovik_page/page.hpp>
#include <tovik_ui/testing/entity_access.hpp>

#include <gtest/gtest.h>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_page;
using bar::SearchBar;
using bar::SearchEvent;

struct Bar : page_test::Fixture {
    tovik_ui::Entity<SearchBar> bar;
    std::vector<SearchEvent> events;
    tovik_ui::Subscription sub;

    Bar() {
        bar = SearchBar::make(*window, app);
        sub = app.subscribe<SearchEvent>(
            bar, std::function<void(const SearchEvent&, tovik_ui::App&)>(
                     [this](const SearchEvent& e, tovik_ui::App&) { events.push_back(e); }));
        scene->build = [this](tovik_ui::Window& w, tovik_ui::App& a) {
            return get_mut(bar).render(w, a);
        };
        frame();
        SearchBar::focus(bar, *window);
    }
    std::string counter() { return frame().find("search-counter")->all_text(); }
    std::size_t current() const { return bar->search().current; }
};

std::vector<search::Line> lines(std::initializer_list<std::pair<std::size_t, const char*>> texts) {
    std::vector<search::Line> out;
    for (auto [page, text] : texts) {
        std::vector<float> xs;
        for (std::size_t i = 0; i <= std::string_view(text).size(); ++i) xs.push_back(0.01f * i);
        out.push_back(search::Line::make(page, text, xs, 0.1f * page, 0.02f));
    }
    return out;
}

TEST_F(Bar, TypingSearchesAndReportsTheFirstHit) {
    SearchBar::set_lines(bar, lines({{0, "Total 10"}, {1, "TOTAL 20"}, {2, "total"}}), app);
    EXPECT_EQ(counter(), "");
    type("tot");
    EXPECT_EQ(counter(), "1 / 3");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(std::get<bar::event::Current>(events.back()).hit.page, 0u);
    EXPECT_EQ(bar->search().query, "tot");
    const auto before = events.size();
    type("x");  // no hit: nothing emitted
    EXPECT_EQ(counter(), "no hit");
    EXPECT_EQ(events.size(), before);
}

TEST_F(Bar, EnterAndShiftEnterStepWithWrapping) {
    SearchBar::set_lines(bar, lines({{0, "a"}, {1, "a"}, {2, "a"}}), app);
    type("a");
    key("shift-enter");
    EXPECT_EQ(current(), 2u);
    EXPECT_EQ(std::get<bar::event::Current>(events.back()).hit.page, 2u);
    key("enter");
    EXPECT_EQ(current(), 0u);
    key("ctrl-enter");  // the primary modifier steps forward too
    EXPECT_EQ(current(), 1u);
    EXPECT_EQ(counter(), "2 / 3");
    click("search-prev");
    EXPECT_EQ(current(), 0u);
    click("search-next");
    EXPECT_EQ(current(), 1u);
}

TEST_F(Bar, StepButtonsAreDisabledWithoutHits) {
    EXPECT_FALSE(clickable("search-prev"));
    EXPECT_FALSE(clickable("search-next"));
    EXPECT_TRUE(clickable("search-close"));
    SearchBar::set_lines(bar, lines({{0, "b"}}), app);
    type("b");
    EXPECT_TRUE(clickable("search-prev"));
    EXPECT_TRUE(clickable("search-next"));
}

TEST_F(Bar, NewLinesSearchAgainAndKeepTheCurrentHitInRange) {
    SearchBar::set_lines(bar, lines({{0, "a a a a a a"}}), app);
    type("a");
    for (int i = 0; i < 5; ++i) key("enter");
    EXPECT_EQ(current(), 5u);
    const auto before = events.size();
    SearchBar::set_lines(bar, lines({{0, "a a a"}}), app);
    EXPECT_EQ(current(), 2u);
    EXPECT_EQ(counter(), "3 / 3");
    SearchBar::set_lines(bar, lines({{0, "b"}}), app);
    EXPECT_EQ(current(), 0u);
    EXPECT_EQ(counter(), "no hit");
    EXPECT_EQ(events.size(), before);  // set_lines emits nothing
}

TEST_F(Bar, EscapeClosesKeepingTheInputTextAndTypingSearchesAgain) {
    SearchBar::set_lines(bar, lines({{0, "ab ab"}}), app);
    type("a");
    key("escape");
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(std::holds_alternative<bar::event::Closed>(events.back()));
    EXPECT_EQ(counter(), "");
    EXPECT_TRUE(bar->search().hits.empty());
    EXPECT_EQ(bar->input()->text(), "a");
    type("b");  // the whole text of the input is searched
    EXPECT_EQ(bar->search().query, "ab");
    EXPECT_EQ(counter(), "1 / 2");
    click("search-close");
    EXPECT_TRUE(std::holds_alternative<bar::event::Closed>(events.back()));
}

TEST_F(Bar, HighlightsMarkTheCurrentHitInTheAccent) {
    SearchBar::set_lines(bar, lines({{0, "x x"}, {1, "x"}}), app);
    type("x");
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    auto boxes = highlights(bar->search(), 0, t);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].style.background, t.accent.with_alpha(0.45f));
    EXPECT_EQ(boxes[0].style.border, tovik_ui::Edges::all(1));
    EXPECT_EQ(boxes[1].style.background, t.second_accent.with_alpha(0.28f));
    EXPECT_EQ(boxes[1].style.inset_left, tovik_ui::percent(2.0f));
    EXPECT_EQ(highlights(bar->search(), 1, t).size(), 1u);
    EXPECT_TRUE(highlights(bar->search(), 2, t).empty());
}

}  // namespace
