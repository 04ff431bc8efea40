#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/motion/spec.hpp>
#include <tovik_gui_next/parts/notice.hpp>
#include <tovik_gui_next/parts/split.hpp>
#include <tovik_gui_next/parts/status_bar.hpp>
#include <tovik_gui_next/parts/switch.hpp>

#include "fixture.hpp"

#include <gtest/gtest.h>

using namespace ui_test;
using namespace tovik_gui_next::parts;
using tovik_gui_next::icon::Icon;
namespace motion = tovik_gui_next::motion;
using std::chrono::milliseconds;

namespace {
float knob_left(const Element& sw) { return sw.children[0].children[0].style.inset_left.value; }
}  // namespace

TEST(Switches, KnobSlidesWithTheValue) {
    Ui ui;
    const Tokens t = ui.tokens();
    EXPECT_FLOAT_EQ(knob_left(ui.render(switch_::Switch::make("s", true))), 2);
    ui.wait(milliseconds(75));
    const float k = motion::spec::HOVER.curve.eval(0.5f);
    Element mid = ui.render(switch_::Switch::make("s", true));
    EXPECT_FLOAT_EQ(knob_left(mid), 2 + 14 * k);
    EXPECT_TRUE(near(*mid.children[0].style.background, motion::mix(t.ink(0.10f), t.accent, k)));
    ui.wait(milliseconds(75));
    Element on = ui.render(switch_::Switch::make("s", true));
    EXPECT_FLOAT_EQ(knob_left(on), 16);
    EXPECT_TRUE(near(*on.children[0].style.background, t.accent));
    EXPECT_TRUE(near(*on.children[0].children[0].style.background, t.on(t.accent)));
    ui.render(switch_::Switch::make("s", false));
    ui.wait(milliseconds(150));
    EXPECT_FLOAT_EQ(knob_left(ui.render(switch_::Switch::make("s", false))), 2);
    // A first render off slides from the right; another id is its own fade.
    EXPECT_FLOAT_EQ(knob_left(ui.render(switch_::Switch::make("other", false))), 16);
    EXPECT_FALSE(tovik_gui_next::hover::store().fades.contains("other"));
    int clicks = 0;
    Element disabled =
        ui.render(switch_::Switch::make("d", true)
                      .disabled(true)
                      .label("Show totals")
                      .on_click([&](const ClickEvent&, Window&, App&) { ++clicks; }));
    ui.wait(milliseconds(150));
    disabled = ui.render(switch_::Switch::make("d", true).disabled(true).label("Show totals"));
    EXPECT_TRUE(near(*disabled.children[0].style.background, t.ink(0.20f)));
    EXPECT_TRUE(near(*disabled.children[0].children[0].style.background, t.text[3]));
    EXPECT_TRUE(near(*disabled.children[1].style.text_colour, t.text[2]));
    EXPECT_FALSE(disabled.style.cursor);
    EXPECT_FALSE(disabled.handlers);
}

TEST(Segmented, EqualWidthsSelectionAndHandler) {
    Ui ui;
    const Tokens t = ui.tokens();
    std::vector<std::size_t> chosen;
    ui.show([&](Window&, App&) {
        return div()
            .items(Align::Start)
            .child(segmented::Segmented::make("view")
                       .option("Form")
                       .option("XML source")
                       .option("Print")
                       .selected(1)
                       .on_select([&](std::size_t i, Window&, App&) { chosen.push_back(i); })
                       .into_element());
    });
    const Element& a = ui.find("view-0");
    const Element& b = ui.find("view-1");
    const Element& c = ui.find("view-2");
    EXPECT_FLOAT_EQ(a.bounds.size.width, b.bounds.size.width);
    EXPECT_FLOAT_EQ(b.bounds.size.width, c.bounds.size.width);
    EXPECT_FLOAT_EQ(a.bounds.size.height, 26);
    EXPECT_FLOAT_EQ(ui.window.tree().children[0].bounds.size.height, 30);
    EXPECT_TRUE(near(*b.style.background, t.selected_accent()));
    EXPECT_TRUE(near(*b.style.text_colour, t.accent));
    EXPECT_TRUE(near(*a.style.text_colour, t.text[2]));
    ui.window.click(ui.centre("view-2"));
    ui.window.click(ui.centre("view-1"));  // the selected one calls too
    EXPECT_EQ(chosen, (std::vector<std::size_t>{2, 1}));
    Element beyond = ui.render(
        segmented::Segmented::make("x").option("A").option("B").selected(5).compact(true));
    for (const auto& o : beyond.children) {
        EXPECT_TRUE(near(*o.style.background, transparent()));
        EXPECT_EQ(o.style.height, px(18));
        EXPECT_EQ(o.style.cursor, Cursor::PointingHand);
        EXPECT_FALSE(o.handlers->click);
    }
}

TEST(KeyCaps, MinimumSizeAndDivider) {
    Ui ui;
    ui.show([&](Window&, App&) {
        return div()
            .items(Align::Start)
            .flex_col()
            .child(key_cap::KeyCap::make("K").into_element())
            .child(key_cap::KeyCap::make("Ctrl K").label("Palette").into_element());
    });
    const Element& one = ui.window.tree().children[0];
    EXPECT_EQ(one.bounds.size, (Size{18, 18}));
    const Element& labelled = ui.window.tree().children[1];
    ASSERT_EQ(labelled.children.size(), 2u);
    EXPECT_EQ(labelled.children[1].children[0].style.width, px(1));
    EXPECT_TRUE(near(*labelled.children[1].children[0].style.background, ui.tokens().edge(0.10f)));
}

TEST(Notices, ToneStripeAndLayout) {
    for (bool light : {false, true}) {
        Ui ui(light, {400, 300});
        const Tokens t = ui.tokens();
        Element only_title =
            ui.render(notice::Notice::make("The check failed", t.danger, Icon::TriangleAlert));
        EXPECT_TRUE(near(*only_title.style.background, t.danger.with_alpha(light ? 0.16f : 0.2f)));
        EXPECT_TRUE(near(*only_title.children[0].style.background, t.danger));
        const Element& content = only_title.children[1];
        EXPECT_TRUE(near(*content.children[0].children[0].style.text_colour, t.danger));
        ASSERT_EQ(content.children[1].children.size(), 1u);
        EXPECT_TRUE(near(*content.children[1].children[0].style.text_colour, t.danger));
    }
    Ui ui(false, {300, 400});
    const Tokens t = ui.tokens();
    ui.show([&](Window&, App&) {
        return div().flex_col().w(px(300)).child(
            notice::Notice::make("Not run", t.warning, Icon::TriangleAlert)
                .body(std::string(60, 'a') + " " + std::string(30, 'b'))
                .quote("Above is our reading. The binding wording is the rule's own:", "BR-1")
                .meta("BR-01")
                .action(button::Button::make("fix", "Fix"))
                .into_element());
    });
    const Element& n = ui.window.tree().children[0];
    const Element& column = n.children[1].children[1];
    EXPECT_EQ(column.children.size(), 4u);
    EXPECT_GT(column.children[1].children[0].lines.size(), 1u);  // the body wraps
    const Element& action_box = n.children[1].children[2];
    EXPECT_FLOAT_EQ(action_box.bounds.size.height, 28);
    EXPECT_LE(action_box.bounds.right(), 300 - 12 + 0.01f);
}

// A body of several lines is laid out line under line, each whole.
TEST(Notices, ABodyKeepsItsLineBreaks) {
    Ui ui(false, {300, 400});
    const Tokens t = ui.tokens();
    ui.show([&](Window&, App&) {
        return div().flex_col().w(px(300)).child(
            notice::Notice::make("That did not work", t.danger, Icon::TriangleAlert)
                .body("BT-31: not a VAT identifier\r\n\n  given: 123\nexpected: DE")
                .into_element());
    });
    const Element& body = ui.window.tree().children[0].children[1].children[1].children[1];
    const std::vector<std::string> lines{"BT-31: not a VAT identifier", " ", "  given: 123",
                                         "expected: DE"};
    ASSERT_EQ(body.children.size(), lines.size());
    float below = body.bounds.top();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Element& line = body.children[i];
        EXPECT_EQ(line.text, lines[i]);
        ASSERT_EQ(line.lines.size(), 1u) << i;
        EXPECT_GE(line.bounds.top(), below - 0.01f) << i;
        EXPECT_GT(line.bounds.size.height, 0) << i;
        EXPECT_LE(line.bounds.bottom(), body.bounds.bottom() + 0.01f) << i;
        below = line.bounds.bottom();
    }
}

TEST(EmptyStatesAndDialogs, LayoutAndScrim) {
    Ui ui(true, {600, 400});
    const Tokens t = ui.tokens();
    Element bare = ui.render(empty::Empty::make("Very large invoice", Icon::LayoutDashboard));
    ASSERT_EQ(bare.children.size(), 2u);
    EXPECT_EQ(bare.children[0].text, "icons/layout-dashboard.svg");
    EXPECT_EQ(bare.children[0].style.width, px(20));
    Element full =
        ui.render(empty::Empty::make("Very large invoice", Icon::LayoutDashboard)
                      .hint("It has many lines.")
                      .action(button::Button::make("form-anyway", "Build the form anyway")));
    EXPECT_EQ(full.children.size(), 4u);
    EXPECT_EQ(full.children[2].style.max_width, px(320));
    EXPECT_TRUE(near(*dialog::scrim(t).style.background, {0, 0, 0, 0.32f}));
    EXPECT_TRUE(dialog::scrim(t).blocks_mouse);
    int under = 0;
    ui.show([&](Window& w, App&) {
        return div()
            .size(percent(100))
            .flex_row()
            .child(div()
                       .with_id("under")
                       .flexible()
                       .h(percent(100))
                       .on_click([&](const ClickEvent&, Window&, App&) { ++under; }))
            .child(div().w(px(100)).h(px(100)).child(
                dialog::over_window(dialog::scrim_over(t, w).with_id("scrim").child(
                    dialog::dialog(t)
                        .with_id("dialog")
                        .child(dialog::dialog_title(t, "Delete?"))
                        .child(dialog::dialog_actions())))));
    });
    EXPECT_EQ(ui.find("scrim").bounds, (Rect{{0, 0}, {600, 400}}));
    EXPECT_FLOAT_EQ(ui.find("dialog").bounds.size.width, 420);
    EXPECT_FLOAT_EQ(ui.find("dialog").bounds.left(), 90);
    ui.window.click({20, 300});
    EXPECT_EQ(under, 0);
}

namespace {

// Drags from an element's centre to a point.
void drag_gap(Ui& ui, std::string_view gap, Point to) {
    ui.redraw();
    const Point from = ui.centre(gap);
    ui.window.mouse_down(from);
    ui.window.mouse_move({from.x + 5, from.y});
    ui.window.mouse_move(to);
    ui.window.mouse_up(to);
}

}  // namespace

TEST(Splits, GapDragsReportBoundedSizes) {
    Ui ui(false, {1000, 400});
    std::vector<std::pair<std::size_t, float>> heard;
    std::optional<float> second;
    auto build = [&](std::string id, std::optional<float> second_size) {
        return split::Split::make(id, 220, true)
            .pane(std::nullopt, div().with_id(id + "-a"))
            .pane(second_size, div().with_id(id + "-b"))
            .on_resize([&](std::size_t i, float s, Window&, App&) { heard.emplace_back(i, s); })
            .into_element();
    };
    ui.show([&](Window&, App&) { return div().size(percent(100)).child(build("cols", second)); });
    EXPECT_FLOAT_EQ(ui.find("cols-gap-0").bounds.size.width, 8);
    const Element& line = ui.find("cols-gap-0").children[0];
    EXPECT_FLOAT_EQ(line.bounds.size.width, 1);
    EXPECT_TRUE(near(*line.style.background, ui.tokens().line[1]));
    struct Case {
        float pointer_x;
        float expected;
    };
    // Two unsized panes: the gap sizes the first from its left edge (0).
    for (const auto& c : {Case{400, 400}, Case{100, 220}, Case{900, 780}}) {
        heard.clear();
        drag_gap(ui, "cols-gap-0", {c.pointer_x, 200});
        ASSERT_FALSE(heard.empty()) << c.pointer_x;
        EXPECT_EQ(heard.back().first, 0u);
        EXPECT_FLOAT_EQ(heard.back().second, c.expected) << c.pointer_x;
    }
    // An unsized pane and a sized one: the gap sizes the second from its right edge.
    second = 300;
    heard.clear();
    drag_gap(ui, "cols-gap-0", {600, 200});
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().first, 1u);
    EXPECT_FLOAT_EQ(heard.back().second, 400);
    // Another split on screen with another id does not answer this split's drag.
    heard.clear();
    ui.show([&](Window&, App&) {
        return div()
            .size(percent(100))
            .flex_col()
            .child(div().flexible().w(percent(100)).child(build("top", std::nullopt)))
            .child(div().flexible().w(percent(100)).child(build("bottom", std::nullopt)));
    });
    drag_gap(ui, "top-gap-0", {500, 100});
    for (const auto& h : heard) EXPECT_EQ(h.first, 0u);
    EXPECT_FALSE(heard.empty());
    const float top_left = ui.find("top-a").bounds.left();
    EXPECT_FLOAT_EQ(heard.back().second, 500 - (top_left - 0));
    // One pane: no gap.
    Element single = ui.render(split::Split::make("one", 100, true).pane(std::nullopt, div()));
    EXPECT_EQ(single.children.size(), 1u);
    EXPECT_EQ(single.children[0].children.size(), 1u);
}

// A gap by keys: Tab reaches it, and the arrows along the split move it by
// 16 px, sizing the pane it sizes when dragged, within the same bounds.
TEST(Splits, TheArrowsMoveAFocusedGap) {
    Ui ui(false, {1000, 400});
    std::vector<std::pair<std::size_t, float>> heard;
    std::optional<float> second;
    ui.show([&](Window&, App&) {
        return div()
            .size(percent(100))
            .child(split::Split::make("cols", 220, true)
                       .pane(std::nullopt, div())
                       .pane(second, div())
                       .on_resize(
                           [&](std::size_t i, float s, Window&, App&) { heard.emplace_back(i, s); })
                       .into_element());
    });
    const auto press = [&](const char* k) {
        return ui.window.key_down({*Keystroke::parse(k), ""});
    };
    EXPECT_TRUE(press("tab"));
    ASSERT_TRUE(ui.window.is_focused(FocusHandle::named("cols-gap-0")));
    const struct {
        std::optional<float> second;
        const char* key;
        std::size_t pane;
        float size;
    } cases[] = {
        {std::nullopt, "right", 0, 516},
        {std::nullopt, "left", 0, 484},
        {300.f, "right", 1, 284},
        {300.f, "left", 1, 316},
    };
    for (const auto& c : cases) {
        second = c.second;
        ui.redraw();
        heard.clear();
        EXPECT_TRUE(press(c.key)) << c.key;
        ASSERT_EQ(heard.size(), 1u) << c.key;
        EXPECT_EQ(heard[0].first, c.pane) << c.key;
        EXPECT_FLOAT_EQ(heard[0].second, c.size) << c.key;
    }
    heard.clear();
    EXPECT_FALSE(press("up"));
    EXPECT_TRUE(heard.empty());
}

TEST(Splits, TooSmallASplitReportsTheMinimumAndNothingBeforeItsBounds) {
    Ui ui(false, {300, 200});
    std::vector<float> heard;
    ui.show([&](Window&, App&) {
        return div()
            .size(percent(100))
            .child(split::Split::make("s", 220, true)
                       .pane(std::nullopt, div())
                       .pane(std::nullopt, div())
                       .on_resize([&](std::size_t, float s, Window&, App&) { heard.push_back(s); })
                       .into_element());
    });
    drag_gap(ui, "s-gap-0", {250, 100});
    ASSERT_FALSE(heard.empty());
    EXPECT_FLOAT_EQ(heard.back(), 220);
}

TEST(Sidebars, DragBoundsAndDoubleClick) {
    Ui ui(false, {800, 400});
    std::vector<float> heard;
    auto show = [&](float width) {
        ui.show([&, width](Window&, App&) {
            return div()
                .size(percent(100))
                .flex_row()
                .padding({0, 0, 0, 50})
                .child(sidebar::Sidebar::make(width)
                           .on_resize([&](float w, Window&, App&) { heard.push_back(w); })
                           .into_element());
        });
    };
    show(200);
    const Element& handle = ui.find("sidebar-handle");
    EXPECT_FLOAT_EQ(handle.bounds.left(), 50 + 200 - 4);
    for (const auto& [x, expected] :
         {std::pair{20.f, 0.f}, std::pair{700.f, 400.f}, std::pair{350.f, 300.f}}) {
        heard.clear();
        drag_gap(ui, "sidebar-handle", {x, 100});
        ASSERT_FALSE(heard.empty());
        EXPECT_FLOAT_EQ(heard.back(), expected) << x;
    }
    heard.clear();
    ui.wait(milliseconds(1000));
    ui.window.click(ui.centre("sidebar-handle"));
    EXPECT_TRUE(heard.empty());
    ui.window.click(ui.centre("sidebar-handle"));
    EXPECT_EQ(heard, (std::vector<float>{256}));
    EXPECT_EQ(sidebar::Sidebar::make(-20).width, 0);
    show(-20);
    EXPECT_FLOAT_EQ(ui.find("sidebar-handle").bounds.left(),
                    50 + 0);  // just outside the right edge
}

TEST(StatusBar, ActionColoursByToneActiveAndHover) {
    Ui ui;
    const Tokens t = ui.tokens();
    auto action = [&](bool active, std::optional<Hsla> tone) {
        auto a = status_bar::StatusAction::make("verdict", "Valid");
        a.active = active;
        a.tone = tone;
        a.detail = "XRechnung";
        a.icon = Icon::CircleCheck;
        return ui.render(std::move(a));
    };
    Element rest = action(false, std::nullopt);
    EXPECT_TRUE(near(*rest.style.background, t.ink(0)));
    EXPECT_TRUE(near(*rest.style.text_colour, t.text[2]));
    EXPECT_TRUE(near(*rest.children[2].style.text_colour, t.text[2].with_alpha(0.7f)));
    EXPECT_TRUE(near(*action(true, std::nullopt).style.text_colour, t.text[0]));
    ui.hover("verdict", true);
    ui.wait(milliseconds(150));
    Element hovered = action(false, std::nullopt);
    EXPECT_TRUE(near(*hovered.style.background, t.ink(0.06f)));
    EXPECT_TRUE(near(*hovered.style.text_colour, t.text[0]));
    Element toned = action(true, t.success);
    EXPECT_TRUE(near(*toned.style.text_colour, t.success));
    EXPECT_TRUE(near(*toned.children[0].style.text_colour, t.success));
    EXPECT_TRUE(near(*toned.children[2].style.text_colour, t.success.with_alpha(0.7f)));
    EXPECT_TRUE(near(*toned.style.background, t.ink(0.06f)));
    auto bare = status_bar::StatusAction::make("mcp", "MCP");
    Element no_icon = ui.render(std::move(bare));
    EXPECT_EQ(no_icon.children[0].text, "MCP");
    EXPECT_EQ(no_icon.style.cursor, Cursor::PointingHand);
    EXPECT_EQ(status_bar::status_bar(t).style.height, px(24));
}
