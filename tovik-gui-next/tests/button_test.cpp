#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/motion/spec.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/rail.hpp>
#include <tovik_gui_next/parts/tooltip.hpp>

#include "fixture.hpp"

#include <gtest/gtest.h>

using namespace ui_test;
using namespace tovik_gui_next::parts::button;
using tovik_gui_next::icon::Icon;
using tovik_gui_next::parts::rail::RailButton;
using tovik_gui_next::parts::tooltip::Tip;
namespace motion = tovik_gui_next::motion;

TEST(Buttons, RestingColoursOfEachVariant) {
    for (bool light : {false, true}) {
        Ui ui(light);
        const Tokens t = ui.tokens();
        const Hsla v = magic_violet(t);
        struct Case {
            Variant variant;
            bool selected;
            Hsla fill, text, border;
        };
        const Case cases[] = {
            {Variant::Primary, false, t.accent, t.on(t.accent), transparent()},
            {Variant::Secondary, false, t.ink(0.06f), t.text[0], transparent()},
            {Variant::Quiet, false, transparent(), t.text[1], transparent()},
            {Variant::Danger, false, t.danger, t.on(t.danger), transparent()},
            {Variant::Magic, false, v.with_alpha(light ? 0.14f : 0.15f), v, v.with_alpha(0.7f)},
            {Variant::Quiet, true, t.selected_accent(), t.accent, transparent()},
            {Variant::Magic, true, t.selected_accent(), t.accent, v.with_alpha(0.7f)},
        };
        for (const auto& c : cases) {
            Element e =
                ui.render(Button::make("b", "Label").variant(c.variant).selected(c.selected));
            EXPECT_TRUE(near(*e.style.background, c.fill))
                << static_cast<int>(c.variant) << " light " << light;
            EXPECT_TRUE(near(*e.style.text_colour, c.text)) << static_cast<int>(c.variant);
            EXPECT_TRUE(near(e.style.border_colour, c.border)) << static_cast<int>(c.variant);
            EXPECT_TRUE(near(*e.pressed_background, t.pressed(c.fill)));
            EXPECT_EQ(e.style.cursor, Cursor::PointingHand);
        }
    }
}

TEST(Buttons, HoverBlendsOverThe150msFade) {
    Ui ui;
    const Tokens t = ui.tokens();
    ui.hover("quiet", true);
    Element half = [&] {
        ui.wait(std::chrono::milliseconds(75));
        return ui.render(Button::make("quiet", "Cancel").variant(Variant::Quiet));
    }();
    const float f = tovik_gui_next::motion::spec::HOVER.curve.eval(0.5f);
    EXPECT_TRUE(near(*half.style.text_colour, motion::mix(t.text[1], t.text[0], f)));
    ui.wait(std::chrono::milliseconds(75));
    Element full = ui.render(Button::make("quiet", "Cancel").variant(Variant::Quiet));
    EXPECT_TRUE(near(*full.style.background, t.wash(0.06f)));  // hovered(transparent)
    EXPECT_TRUE(near(*full.style.text_colour, t.text[0]));
    ui.hover("magic", true);
    ui.wait(std::chrono::milliseconds(150));
    Element magic =
        ui.render(Button::make("magic", "Auto Fix").variant(Variant::Magic).selected(true));
    EXPECT_TRUE(near(magic.style.border_colour, magic_violet(t)));
}

TEST(Buttons, DisabledShowsTheTooltipAndIgnoresThePointer) {
    Ui ui;
    const Tokens t = ui.tokens();
    ui.hover("save", true);
    ui.wait(std::chrono::milliseconds(150));  // a fade left over from before
    int clicks = 0;
    ui.show([&](Window&, App&) {
        return div().child(Button::make("save", "Save")
                               .disabled(true)
                               .tooltip(Tip::text_builder("Save the file (Ctrl+S)"))
                               .on_click([&](const ClickEvent&, Window&, App&) { ++clicks; })
                               .into_element());
    });
    const Element& b = ui.find("save");
    EXPECT_TRUE(near(*b.style.background, t.wash(0.04f)));
    EXPECT_TRUE(near(*b.style.text_colour, t.text[3]));
    EXPECT_TRUE(near(b.style.border_colour, transparent()));
    EXPECT_EQ(b.style.cursor, Cursor::Arrow);
    EXPECT_FALSE(b.pressed_background);
    ASSERT_TRUE(b.handlers);
    EXPECT_FALSE(b.handlers->hover);
    EXPECT_FALSE(b.handlers->click);
    ui.window.click(ui.centre("save"));
    EXPECT_EQ(clicks, 0);
    ui.wait(std::chrono::milliseconds(600));
    EXPECT_TRUE(ui.window.has_tooltip());
    ui.redraw();
    EXPECT_NE(ui.window.tree().all_text().find("Save the file (Ctrl+S)"), std::string::npos);
}

TEST(Buttons, TheLastClickHandlerSetIsTheOneThatRuns) {
    Ui ui;
    std::vector<int> ran;
    ui.show([&](Window&, App&) {
        return div().child(
            Button::make("go", "Go")
                .on_click([&](const ClickEvent&, Window&, App&) { ran.push_back(1); })
                .on_click([&](const ClickEvent&, Window&, App&) { ran.push_back(2); })
                .into_element());
    });
    ui.window.click(ui.centre("go"));
    EXPECT_EQ(ran, (std::vector<int>{2}));
}

TEST(Buttons, SizesAndChildren) {
    Ui ui;
    Element plain = ui.render(Button::make("a", "Open"));
    EXPECT_EQ(plain.style.height, px(28));
    EXPECT_EQ(plain.style.padding.left, 12);
    ASSERT_EQ(plain.children.size(), 1u);
    EXPECT_EQ(plain.children[0].text, "Open");
    Element with_icon =
        ui.render(Button::make("b", "Create invoice").icon(Icon::Plus).variant(Variant::Primary));
    ASSERT_EQ(with_icon.children.size(), 2u);
    EXPECT_EQ(with_icon.children[0].text, "icons/plus.svg");
    EXPECT_EQ(with_icon.children[0].style.width, px(12));
    Element small_wide = ui.render(Button::make("c", "Go").small(true).full_width(true));
    EXPECT_EQ(small_wide.style.height, px(22));
    EXPECT_EQ(small_wide.style.padding.left, 8);
    EXPECT_EQ(small_wide.style.padding.right, 8);
    EXPECT_EQ(small_wide.style.width, percent(100));
    Element icon_small = ui.render(IconButton{.id = "x", .icon = Icon::Close, .small = true});
    EXPECT_EQ(icon_small.style.width, px(22));
    EXPECT_EQ(icon_small.style.height, px(22));
    EXPECT_EQ(icon_small.children[0].style.width, px(12));
    Element icon_big = ui.render(IconButton{.id = "y", .icon = Icon::Close});
    EXPECT_EQ(icon_big.style.width, px(28));
    EXPECT_EQ(icon_big.children[0].style.width, px(14));
    EXPECT_EQ(icon_big.style.padding.left, 0);
}

TEST(RailButtons, SelectedDisabledAndTinted) {
    Ui ui;
    const Tokens t = ui.tokens();
    int clicks = 0;
    ui.show([&](Window&, App&) {
        return div()
            .padding(Edges::all(20))
            .child(RailButton{
                .id = "rail-files", .icon = Icon::Folder, .selected = true, .disabled = true}
                       .tooltip(Tip::text_builder("Files"))
                       .on_click([&](const ClickEvent&, Window&, App&) { ++clicks; })
                       .into_element());
    });
    const Element& r = ui.find("rail-files");
    EXPECT_TRUE(near(*r.style.background, t.selected_fill()));
    EXPECT_TRUE(near(*r.children[0].style.text_colour, t.text[3]));
    ASSERT_EQ(r.children.size(), 2u);
    const Element& bar = r.children[1];
    EXPECT_TRUE(near(*bar.style.background, t.accent));
    EXPECT_FLOAT_EQ(bar.bounds.left(), r.bounds.left() - 6);
    EXPECT_FLOAT_EQ(bar.bounds.top() + 9, r.bounds.top() + 20);  // centred on the box's height
    EXPECT_FALSE(r.pressed_background);
    EXPECT_FALSE(r.handlers->hover);
    ui.window.click(ui.centre("rail-files"));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(r.handlers->tooltip);

    const Hsla tint = t.warning;
    for (int ms : {0, 75, 150}) {
        if (ms == 0)
            ui.hover("rail-t", true);
        else
            ui.wait(std::chrono::milliseconds(75));
        Element e = ui.render(
            RailButton{.id = "rail-t", .icon = Icon::Bell, .tint = tint, .dot = t.danger});
        EXPECT_TRUE(near(*e.children[0].style.text_colour, tint)) << ms;
        EXPECT_TRUE(near(*e.children[1].style.background, t.danger));
    }
}

TEST(Tooltips, CardWrapsLongTextAndFollowsTheMode) {
    for (bool light : {false, true}) {
        Ui ui(light);
        const std::string text(120, 'x');
        Tip tip(text);
        ui.show(
            [&](Window& w, App& a) { return div().items(Align::Start).child(tip.render(w, a)); });
        const Element& card = ui.window.tree().children[0];
        EXPECT_LE(card.bounds.size.width, 280);  // the border is inside the 280
        EXPECT_GT(card.bounds.size.width, 270);
        EXPECT_GT(card.children[0].lines.size(), 1u);
        EXPECT_LE(card.children[0].bounds.size.width, 264);
        EXPECT_TRUE(
            near(card.style.border_colour, light ? Hsla{0, 0, 0, 0.135f} : Hsla{0, 0, 1, 0.1f}));
        EXPECT_TRUE(near(*card.style.background, ui.tokens().surface[5]));
    }
}
