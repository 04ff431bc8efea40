#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/parts/chip.hpp>
#include <tovik_gui_next/parts/row.hpp>
#include <tovik_gui_next/parts/tooltip.hpp>
#include <tovik_gui_next/tokens/contrast.hpp>

#include "fixture.hpp"

#include <gtest/gtest.h>

using namespace ui_test;
using namespace tovik_gui_next::parts;
using tovik_gui_next::icon::Icon;
namespace motion = tovik_gui_next::motion;

TEST(Rows, FillTextBarAndIconByState) {
    for (bool light : {false, true}) {
        Ui ui(light);
        const Tokens t = ui.tokens();
        const Hsla tint = t.danger;
        const Hsla tint_fill = tint.with_alpha(light ? 0.14f : 0.15f);
        struct Case {
            const char* name;
            bool tinted, quiet, selected, disabled;
            Hsla fill, text, bar, icon;
        };
        const Case cases[] = {
            {"plain", false, false, false, false, transparent(), t.text[1], transparent(),
             t.text[1]},
            {"selected", false, false, true, false, t.selected_accent(), t.accent, t.accent,
             t.accent},
            {"tinted", true, false, false, false, tint_fill, t.text[1], tint, tint},
            {"quiet tint", true, true, false, false, transparent(), t.text[1], tint, tint},
            {"quiet tint selected", true, true, true, false, t.selected_accent(), t.accent, tint,
             tint},
            {"selected over tint", true, false, true, false,
             tovik_gui_next::tokens::contrast::over(tint_fill, t.selected_fill()), t.text[0], tint,
             tint},
            {"disabled tinted", true, false, false, true, tint_fill, t.text[3], tint, t.text[3]},
        };
        for (const auto& c : cases) {
            auto r = row::Row::make("r", "Invoice.xml")
                         .icon(Icon::File)
                         .selected(c.selected)
                         .disabled(c.disabled)
                         .quiet(c.quiet);
            if (c.tinted) r.tint_ = tint;
            Element e = ui.render(std::move(r));
            EXPECT_TRUE(near(*e.style.background, c.fill)) << c.name << " light " << light;
            EXPECT_TRUE(near(*e.style.text_colour, c.text)) << c.name;
            EXPECT_TRUE(near(*e.children[0].style.background, c.bar)) << c.name;
            EXPECT_TRUE(near(*e.children[1].children[0].style.text_colour, c.icon)) << c.name;
            EXPECT_EQ(e.style.cursor, c.disabled ? Cursor::Arrow : Cursor::PointingHand) << c.name;
        }
    }
}

TEST(Rows, HoverBlendsTextButADisabledRowStaysAtRest) {
    Ui ui;
    const Tokens t = ui.tokens();
    ui.hover("r", true);
    ui.wait(std::chrono::milliseconds(150));
    Element hovered = ui.render(row::Row::make("r", "Views").tint(t.warning));
    EXPECT_TRUE(near(*hovered.style.text_colour, t.text[0]));
    EXPECT_TRUE(near(*hovered.style.background, t.hovered(t.warning.with_alpha(0.15f))));
    Element quiet = ui.render(row::Row::make("r", "Views").tint(t.warning).quiet(true));
    EXPECT_TRUE(near(*quiet.style.background, t.wash(0.06f)));
    Element disabled = ui.render(
        row::Row::make("r", "Views").disabled(true).tooltip(tooltip::Tip::text_builder("x")));
    EXPECT_TRUE(near(*disabled.style.background, transparent()));
    EXPECT_TRUE(near(*disabled.style.text_colour, t.text[3]));
    EXPECT_FALSE(disabled.pressed_background);
    EXPECT_TRUE(disabled.handlers->tooltip);
    EXPECT_FALSE(disabled.handlers->hover);
}

TEST(Rows, LongTitleIsCutAndNeverPushesOutMetaOrTrailing) {
    Ui ui;
    ui.show([&](Window&, App&) {
        return div()
            .items(Align::Start)
            .child(div().flex_col().w(px(200)).child(
                row::Row::make("long", std::string(80, 'w'))
                    .meta("Ctrl+O")
                    .trailing(div().with_id("close").w(px(14)).h(px(14)))
                    .into_element()));
    });
    const Element& r = ui.find("long");
    const Element& close = ui.find("close");
    EXPECT_FLOAT_EQ(r.bounds.size.width, 200);
    EXPECT_LE(close.bounds.right(), r.bounds.right() - 8 + 0.01f);
    const Element& title_box = r.children[1].children[0];
    EXPECT_EQ(title_box.text_style.overflow, TextOverflow::Ellipsis);
    EXPECT_LT(title_box.bounds.size.width, 200 - 2 - 16 - 3 * 7 - 14);
    const Element& meta = r.children[1].children[1];
    EXPECT_FLOAT_EQ(meta.bounds.size.width, 6 * 6.5f);  // not shrunk: 6 characters at 13 px
}

TEST(MenuRows, DangerCheckedAndDisabled) {
    Ui ui;
    const Tokens t = ui.tokens();
    ui.hover("del", true);
    ui.wait(std::chrono::milliseconds(150));
    Element danger = ui.render(menu_row::MenuRow::make("del", "Delete anyway").danger(true));
    EXPECT_TRUE(near(*danger.style.text_colour, t.danger));
    EXPECT_TRUE(near(*danger.style.background, t.wash(0.06f)));
    Element checked = ui.render(menu_row::MenuRow::make("a", "Dark").checked(true));
    Element unchecked = ui.render(menu_row::MenuRow::make("b", "Light"));
    ASSERT_EQ(checked.children[0].children.size(), 1u);
    EXPECT_EQ(checked.children[0].children[0].text, "icons/check.svg");
    EXPECT_TRUE(near(*checked.children[0].children[0].style.text_colour, t.accent));
    EXPECT_TRUE(unchecked.children[0].children.empty());
    EXPECT_EQ(unchecked.children[0].style.width, px(12));
    int clicks = 0;
    Element disabled =
        ui.render(menu_row::MenuRow::make("c", "Print")
                      .disabled(true)
                      .on_click([&](const ClickEvent&, Window&, App&) { ++clicks; }));
    EXPECT_TRUE(near(*disabled.style.background, transparent()));
    EXPECT_FALSE(disabled.pressed_background);
    EXPECT_TRUE(!disabled.handlers || !disabled.handlers->click);
}

TEST(Menus, PanelsAndPlacementInsideTheWindow) {
    Ui ui(false, {400, 300});
    const Tokens t = ui.tokens();
    Element flush = menu::menu_flush(t);
    EXPECT_EQ(flush.style.padding, Edges{});
    EXPECT_EQ(flush.style.overflow_x, Overflow::Hidden);
    EXPECT_TRUE(menu::menu(t).blocks_mouse);
    Element bare = menu::menu_from(Corner::TopLeft, div().with_id("trigger"), std::nullopt);
    EXPECT_EQ(bare.children.size(), 1u);
    ui.show([&](Window&, App&) {
        Element panel = menu::menu(t)
                            .with_id("menu")
                            .child(menu::menu_heading(t, "Layout"))
                            .child(menu_row::MenuRow::make("m1", "Columns").into_element())
                            .child(menu::menu_separator(t));
        return div()
            .size(percent(100))
            .child(div().absolute().left(px(350)).top(px(40)).child(menu::menu_from(
                Corner::TopLeft, div().with_id("trigger").w(px(40)).h(px(20)), std::move(panel))));
    });
    const Element& m = ui.find("menu");
    EXPECT_FLOAT_EQ(m.bounds.right(), 400 - 8);  // shifted left to stay 8 inside
    EXPECT_FLOAT_EQ(m.bounds.top(), 40 + 20 + 4);
    EXPECT_GE(m.bounds.size.width, 200);
    // Painted last: the menu is hit above what it covers.
    ui.window.mouse_move(ui.centre("m1"));
    EXPECT_TRUE(ui.window.is_hovered("m1"));
}

TEST(Chips, StaticInteractiveTintedAndHoverTinted) {
    Ui ui;
    const Tokens t = ui.tokens();
    Element plain = ui.render(chip::Chip::make("BT-1")
                                  .on_click([](const ClickEvent&, Window&, App&) {})
                                  .hover_card(hover_card::HoverCard::rows("x", {})));
    EXPECT_TRUE(plain.id.empty());
    EXPECT_FALSE(plain.handlers);
    Element card_only = ui.render(
        chip::Chip::make("BT-1").id("c1").hover_card(hover_card::HoverCard::rows("Field", {})));
    EXPECT_TRUE(card_only.handlers->hoverable_tooltip);
    EXPECT_FALSE(card_only.style.cursor);
    EXPECT_FALSE(card_only.handlers->hover);
    ui.hover("c2", true);
    ui.hover("c3", true);
    ui.wait(std::chrono::milliseconds(150));
    Element tinted = ui.render(chip::Chip::make("Next")
                                   .id("c2")
                                   .tint(t.accent)
                                   .icon(Icon::Star)
                                   .on_click([](const ClickEvent&, Window&, App&) {}));
    EXPECT_TRUE(near(*tinted.style.background, t.hovered(t.accent.with_alpha(0.15f))));
    EXPECT_TRUE(near(*tinted.style.text_colour, t.accent));
    EXPECT_TRUE(near(*tinted.children[0].style.text_colour, t.accent.with_alpha(0.7f)));
    Element hover_tinted = ui.render(chip::Chip::make("Go").id("c3").hover_tint(t.success).on_click(
        [](const ClickEvent&, Window&, App&) {}));
    EXPECT_TRUE(near(*hover_tinted.style.background, t.success.with_alpha(0.15f)));
    EXPECT_TRUE(near(*hover_tinted.style.text_colour, t.success));
    Element resting = ui.render(chip::Chip::make("Go").hover_tint(t.success));
    EXPECT_TRUE(near(*resting.style.background, t.ink(0.06f)));
    EXPECT_TRUE(near(*resting.style.text_colour, t.text[0]));
}

TEST(HoverCards, TitleInCapitalsAndEntries) {
    Ui ui;
    auto builder = hover_card::HoverCard::rows("A click opens the field in the form", {});
    auto view = builder(ui.window, ui.app);
    ui.show([&](Window& w, App& a) { return div().items(Align::Start).child(view->render(w, a)); });
    const Element& card = ui.window.tree().children[0];
    ASSERT_EQ(card.children.size(), 1u);
    EXPECT_FLOAT_EQ(card.bounds.size.width, 320);
    auto with_rows = hover_card::HoverCard::rows(
        "Field", {hover_card::Entry::make("Field", "Invoice number", ""),
                  hover_card::Entry::make("Purpose", "Identifies", "BT-1")});
    Element two = with_rows(ui.window, ui.app)->render(ui.window, ui.app);
    ASSERT_EQ(two.children.size(), 3u);
    const Element& first_tags = two.children[1].children[1].children[0];
    EXPECT_TRUE(first_tags.children[1].children.empty());  // an empty detail takes no space
    EXPECT_EQ(two.children[2].children[1].children[0].children[1].style.font_family,
              "DejaVu Sans Mono");
}

TEST(Disclosures, OpennessTurnsTheChevron) {
    Ui ui;
    EXPECT_EQ(disclosure::Disclosure::make("d", "Stages", -0.5f).openness, 0);
    EXPECT_EQ(disclosure::Disclosure::make("d", "Stages", 1.7f).openness, 1);
    Element half = ui.render(disclosure::Disclosure::make("d", "Stages", 0.5f));
    EXPECT_FLOAT_EQ(half.children[0].turns, 0.125f);
    EXPECT_EQ(half.children[0].text, "icons/chevron-right.svg");
    EXPECT_EQ(half.style.cursor, Cursor::PointingHand);
    EXPECT_TRUE(half.handlers->hover);
    EXPECT_FALSE(half.handlers->click);
}
