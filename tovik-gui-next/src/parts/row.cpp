#include <tovik_gui_next/glyphs.hpp>
#include <tovik_gui_next/hover.hpp>
#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/parts/row.hpp>
#include <tovik_gui_next/tokens/contrast.hpp>

namespace tovik_gui_next::parts {

using namespace tovik_ui;
using motion::mix;
using tokens::Tokens;

namespace row {

Element Row::render(Window&, App& app) && {
    const Tokens t = Tokens::current(app);
    std::optional<Hsla> tint_fill;
    if (tint_ && !quiet_) tint_fill = tint_->with_alpha(t.light ? 0.14f : 0.15f);
    Hsla fill = tint_fill ? *tint_fill : transparent();
    if (selected_)
        fill =
            tint_fill ? tokens::contrast::over(*tint_fill, t.selected_fill()) : t.selected_accent();
    const float h = disabled_ ? 0 : hover::value(id, app);
    const bool accent_case = selected_ && !tint_fill;
    const Hsla rest_text = disabled_     ? t.text[3]
                           : accent_case ? t.accent
                           : !selected_  ? t.text[1]
                                         : t.text[0];
    const Hsla hover_text = accent_case ? t.accent : t.text[0];
    const Hsla text_colour = mix(rest_text, hover_text, h);
    const Hsla bar = tint_ ? *tint_ : selected_ ? t.accent : transparent();
    const Hsla icon_colour = tint_ && !disabled_ ? *tint_ : text_colour;

    Element content = div()
                          .flex_row()
                          .flexible()
                          .min_w(px(0))
                          .items(Align::Center)
                          .gap(8)
                          .h(percent(100))
                          .padding({0, 8, 0, 8});
    if (icon_) content.child(icon::at(*icon_, icon_colour, 12));
    content.child(div().flexible().min_w(px(0)).truncate().overflow_hidden().child(title));
    if (meta_) content.child(div().fixed().text_colour(t.text[2]).child(*meta_));
    if (trailing_) content.child(std::move(*trailing_));

    Element box = div()
                      .with_id(id)
                      .flex_row()
                      .fixed()
                      .h(px(30))
                      .rounded(6)
                      .overflow_hidden()
                      .bg(mix(fill, t.hovered(fill), h))
                      .text_size(13)
                      .text_colour(text_colour)
                      .child(div().w(px(2)).h(percent(100)).fixed().bg(bar))
                      .child(std::move(content));
    if (tooltip_) box.tooltip(std::move(tooltip_));
    if (disabled_) return std::move(box).cursor(Cursor::Arrow);
    box.cursor(Cursor::PointingHand).pressed_bg(t.pressed(fill)).on_hover(hover::handler(id));
    if (on_click_) box.on_click(std::move(on_click_));
    return box;
}

}  // namespace row

namespace menu_row {

Element MenuRow::render(Window&, App& app) && {
    const Tokens t = Tokens::current(app);
    const float h = disabled_ ? 0 : hover::value(id, app);
    const Hsla text_colour = disabled_ ? t.text[3]
                             : danger_ ? t.danger
                                       : mix(t.text[1], t.text[0], h);
    Element box = div()
                      .with_id(id)
                      .flex_row()
                      .items(Align::Center)
                      .gap(8)
                      .h(px(26))
                      .padding({0, 8, 0, 8})
                      .rounded(8)
                      .bg(mix(transparent(), t.wash(0.06f), h))
                      .text_size(13)
                      .text_colour(text_colour);
    if (!disabled_)
        box.cursor(Cursor::PointingHand).pressed_bg(t.wash(0.10f)).on_hover(hover::handler(id));
    Element check = div().w(px(12)).fixed();
    if (checked_) check.child(icon::at(icon::Icon::Check, t.accent, 12));
    box.child(std::move(check));
    if (icon_) box.child(icon::at(*icon_, text_colour, 12));
    box.child(div().flexible().child(label));
    if (trailing_) box.child(std::move(*trailing_));
    if (!disabled_ && on_click_) box.on_click(std::move(on_click_));
    return box;
}

}  // namespace menu_row

namespace menu {

Element menu(const Tokens& t) {
    return div()
        .flex_col()
        .min_w(px(200))
        .padding(Edges::all(4))
        .rounded(12)
        .bg(t.surface[5])
        .border(Edges::all(1), t.edge(0.10f))
        .shadow(large_shadow())
        .text_size(13)
        .text_colour(t.text[0])
        .block_mouse();
}

Element menu_flush(const Tokens& t) { return menu(t).padding({}).overflow_hidden(); }

Element menu_separator(const Tokens& t) {
    return div().fixed().w(percent(100)).h(px(1)).margin({4, 0, 4, 0}).bg(t.edge(0.08f));
}

Element menu_heading(const Tokens& t, std::string_view text) {
    return div()
        .fixed()
        .padding({4, 8, 4, 8})
        .text_size(10)
        .text_colour(t.text[3])
        .child(glyphs::tracked(text).into_element());
}

Element menu_from(Corner corner, Element trigger, std::optional<Element> menu) {
    Element holder = div().relative().fixed().child(std::move(trigger));
    if (!menu) return holder;
    const bool top = corner == Corner::TopLeft || corner == Corner::TopRight;
    const bool left = corner == Corner::TopLeft || corner == Corner::BottomLeft;
    Element point = div().absolute().w(px(0)).h(px(0)).top(top ? percent(100) : px(0));
    if (left)
        point.left(px(0));
    else
        point.right(px(0));
    point.child(anchored(corner, {0, top ? 4.f : -4.f}, 8, deferred(1, std::move(*menu))));
    return std::move(holder).child(std::move(point));
}

}  // namespace menu

}  // namespace tovik_gui_next::parts
