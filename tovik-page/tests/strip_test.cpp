#include "support.hpp"

#include <tovik_page/bar.hpp>
#include <tovik_page/page.hpp>

#include <tovik_gui_next/parts/status_bar.hpp>
#include <tovik_gui_next/tokens.hpp>
#include <tovik_ui/testing/entity_access.hpp>

#include <gtest/gtest.h>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_page;
using page_test::FakePaged;
using strip::PagePosition;
using strip::ZoomChange;

struct Strips : page_test::Fixture {
    tovik_ui::Entity<FakePaged> view = app.insert(FakePaged{});
    Strips() {
        scene->build = [this](tovik_ui::Window&, tovik_ui::App& a) {
            auto row = tovik_ui::div().flex_row();
            for (auto& e : strip::zoom_strip("pdf", view, a)) row.child(std::move(e));
            for (auto& e : strip::page_strip("pdf", view, a)) row.child(std::move(e));
            return row;
        };
    }
};

TEST(StripIds, PrefixAndName) {
    EXPECT_EQ(strip::id("print", "prev-page"), "print-prev-page");
    EXPECT_EQ(strip::id("pdf", "zoom-in"), "pdf-zoom-in");
}

TEST_F(Strips, WithoutPagesOnlyTheZoomStripIsThere) {
    const auto& tree = frame();
    for (const char* id : {"pdf-zoom-out", "pdf-zoom-fit", "pdf-zoom-in"})
        EXPECT_NE(tree.find(id), nullptr) << id;
    EXPECT_EQ(tree.find("pdf-prev-page"), nullptr);
    EXPECT_EQ(tree.find("pdf-next-page"), nullptr);
}

TEST_F(Strips, PageStripShowsThePageAndFlipsWithinThePages) {
    get_mut(view).position = PagePosition{2, 3};
    get_mut(view).scale = 2;
    EXPECT_NE(frame().all_text().find("Page 3 / 3"), std::string::npos);
    // At the last page next page is enabled but does nothing.
    ASSERT_TRUE(clickable("pdf-next-page"));
    click("pdf-next-page");
    EXPECT_TRUE(view->redraws.empty());
    click("pdf-prev-page");
    EXPECT_EQ(view->redraws, std::vector<std::size_t>{1});
    EXPECT_NE(frame().all_text().find("Page 2 / 3"), std::string::npos);
    click("pdf-prev-page");
    click("pdf-prev-page");  // at the first page: nothing
    EXPECT_EQ(view->redraws, (std::vector<std::size_t>{1, 0}));
}

TEST_F(Strips, ButtonsAreDisabledWhereTheZoomCannotMove) {
    struct Case {
        float zoom;
        bool out, fit, in;
    };
    const Case cases[] = {
        {1.0f, true, false, true}, {1.004f, true, false, true}, {1.006f, true, true, true},
        {4.0f, true, true, false}, {0.5f, false, true, true},   {0.52f, true, true, true},
    };
    for (const auto& c : cases) {
        get_mut(view).factor = c.zoom;
        EXPECT_EQ(clickable("pdf-zoom-out"), c.out) << c.zoom;
        EXPECT_EQ(clickable("pdf-zoom-fit"), c.fit) << c.zoom;
        EXPECT_EQ(clickable("pdf-zoom-in"), c.in) << c.zoom;
    }
    get_mut(view).factor = 1.334f;
    EXPECT_NE(frame().all_text().find("133 %"), std::string::npos);
}

TEST_F(Strips, ClicksChangeTheZoomAndRasteriseOnlyForASharperImage) {
    get_mut(view).position = PagePosition{0, 1};
    get_mut(view).scale = 2;
    click("pdf-zoom-in");  // 1 → 1.25: raster 2.5 > 2
    EXPECT_EQ(view->factor, 1.25f);
    EXPECT_EQ(view->redraws.size(), 1u);
    click("pdf-zoom-out");  // back to 1: the sharper image is kept
    EXPECT_EQ(view->factor, 1.0f);
    EXPECT_EQ(view->redraws.size(), 1u);
    get_mut(view).factor = 3;
    click("pdf-zoom-fit");
    EXPECT_EQ(view->factor, 1.0f);
    EXPECT_EQ(view->redraws.size(), 1u);
}

TEST(ZoomChange, TableOfChangesAndRedraws) {
    struct Case {
        float zoom;
        float scale;
        bool pages;
        ZoomChange change;
        float after;
        bool redraw;
    };
    const Case cases[] = {
        {1, 2, true, ZoomChange::In, 1.25f, true},
        {1.25f, 2.5f, true, ZoomChange::Out, 1, false},
        {0.5f, 2, true, ZoomChange::Out, 0.5f, false},
        {3, 4, true, ZoomChange::Fit, 1, false},
        {4, 4, true, ZoomChange::In, 4, false},
        {1, 2, false, ZoomChange::In, 1.25f, false},  // no pages: nothing to redraw
        {1.5f, 3, true, ZoomChange::In, 2, true},
    };
    tovik_ui::App app;
    for (const auto& c : cases) {
        FakePaged v;
        v.factor = c.zoom;
        v.scale = c.scale;
        if (c.pages) v.position = PagePosition{0, 2};
        strip::change_zoom(v, c.change, app);
        EXPECT_EQ(v.factor, c.after);
        EXPECT_EQ(!v.redraws.empty(), c.redraw) << c.zoom;
    }
}

TEST(Flip, TargetsStayWithinThePages) {
    struct Case {
        PagePosition at;
        long delta;
        std::optional<std::size_t> target;
    };
    const Case cases[] = {
        {{0, 3}, -1, std::nullopt}, {{0, 3}, 1, 1}, {{2, 3}, 1, std::nullopt}, {{2, 3}, -1, 1},
        {{0, 0}, 1, std::nullopt},  {{5, 3}, 1, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(strip::flip_target(c.at, c.delta), c.target) << c.at.page << " " << c.delta;
}

TEST(Keys, InitBindsTheFindAndZoomKeysWithoutContext) {
    tovik_ui::App app;
    init(app);
    const std::pair<const char*, std::string_view> cases[] = {
        {"ctrl-f", FIND},          {"ctrl-+", ZOOM_IN},  {"ctrl-=", ZOOM_IN},
        {"ctrl-shift-=", ZOOM_IN}, {"ctrl--", ZOOM_OUT}, {"ctrl-0", ZOOM_FIT},
    };
    for (auto [keys, action] : cases) {
        const auto stroke = tovik_ui::Keystroke::parse(keys);
        ASSERT_TRUE(stroke) << keys;
        EXPECT_EQ(app.keymap().lookup(*stroke, {"Editor"}), std::string(action)) << keys;
    }
}

TEST(RasterBound, LargePagesAreDrawnUnderSixtyFourMegapixels) {
    EXPECT_EQ(bounded_scale(595, 842, 2), 2.0f);  // A4 at 2: half a megapixel
    const float s = bounded_scale(100000, 100000, 2);
    EXPECT_LT(100000.0 * s * 100000.0 * s, MAX_RASTER_PIXELS);
    EXPECT_GT(100000.0 * s * 100000.0 * s, 0.99 * MAX_RASTER_PIXELS);
    EXPECT_EQ(bounded_scale(0, 842, 2), 2.0f);
}

// A paged view's status bar controls: find, then the zoom and page strips
// between flexible gaps; the find button hands its click to the view.
TEST_F(Strips, StatusBarControlsLeadWithFindAndSpaceTheStrips) {
    bool searching = false;
    int toggles = 0;
    scene->build = [&](tovik_ui::Window&, tovik_ui::App& a) {
        auto row = tovik_ui::div().flex_row();
        for (auto& e : bar::controls(
                 "print", searching, [&](tovik_ui::Window&, tovik_ui::App&) { ++toggles; },
                 view->position, view->factor, strip::act_on(view), a))
            row.child(std::move(e));
        return row;
    };
    auto ids = [&] {
        std::vector<std::string> out;
        for (const auto& e : frame().children) out.push_back(e.id);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(ids(),
              (V{"print-find", "", "print-zoom-out", "print-zoom-fit", "print-zoom-in", "", ""}));
    get_mut(view).position = PagePosition{0, 2};
    EXPECT_EQ(ids(), (V{"print-find", "", "print-zoom-out", "print-zoom-fit", "print-zoom-in", "",
                        "print-prev-page", "", "print-next-page", ""}));
    click("print-find");
    searching = true;
    click("print-find");
    EXPECT_EQ(toggles, 2);
    click("print-zoom-in");
    EXPECT_GT(view->factor, 1.0f);
}

}  // namespace

namespace {

// The status bar of a paged view at the widths of its columns: the Typeset
// column beside a form (270 px), a third of the window (420 px) and a wide
// one. The page arrows and the whole page label stay inside the bar; the
// zoom label, the view's long note and its own label give way first.
TEST_F(Strips, TheStatusBarKeepsThePageArrowsInNarrowColumns) {
    get_mut(view).position = PagePosition{0, 248};
    struct Case {
        float width;
        const char* label;  // the page label shown
        bool zoom_label, save_label, busy_label;
    };
    const Case cases[] = {{270, "1 / 248", false, false, false},
                          {420, "Page 1 / 248", false, true, false},
                          {900, "Page 1 / 248", true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        window->resize({c.width, 200});
        scene->build = [&](tovik_ui::Window&, tovik_ui::App& a) {
            auto bar = tovik_gui_next::parts::status_bar::status_bar(
                tovik_gui_next::tokens::Tokens::current(a));
            bar.child(bar::fitting([&](bar::Room room) {
                std::vector<tovik_ui::Element> items;
                // What the print view puts around the controls.
                // The save label stays longer than the zoom label; the
                // busy note goes with the zoom label.
                const bool labelled = room == bar::Room::Full || room == bar::Room::Compact;
                items.push_back(tovik_ui::div().with_id("save").child(labelled ? "Save …" : "S"));
                for (auto& e : bar::controls(
                         "print", false, [](tovik_ui::Window&, tovik_ui::App&) {}, view->position,
                         view->factor, strip::act_on(view), a, room))
                    items.push_back(std::move(e));
                items.push_back(tovik_ui::div().with_id("busy").child(
                    room == bar::Room::Full ? "being typeset again …" : "…"));
                return items;
            }));
            return tovik_ui::div().flex_col().child(tovik_ui::div().grow(1)).child(std::move(bar));
        };
        const auto& tree = frame();
        for (const char* id : {"print-find", "print-zoom-out", "print-zoom-in", "print-prev-page",
                               "print-next-page", "save", "busy"}) {
            const auto* e = tree.find(id);
            ASSERT_NE(e, nullptr) << id;
            EXPECT_GE(e->bounds.left(), 0) << id;
            EXPECT_LE(e->bounds.right(), c.width + 0.01f) << id;
        }
        const auto* next = tree.find("print-next-page");
        const auto* prev = tree.find("print-prev-page");
        EXPECT_EQ(next->bounds.size.width, 28);
        EXPECT_EQ(prev->bounds.size.width, 28);
        const std::string text = tree.all_text();
        EXPECT_NE(text.find(c.label), std::string::npos) << text;
        EXPECT_EQ(tree.find("print-zoom-fit") != nullptr, c.zoom_label);
        EXPECT_EQ(text.find("Save …") != std::string::npos, c.save_label);
        EXPECT_EQ(text.find("being typeset again …") != std::string::npos, c.busy_label);
    }
}

}  // namespace
