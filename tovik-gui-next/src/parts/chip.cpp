#include <tovik_gui_next/glyphs.hpp>
#include <tovik_gui_next/hover.hpp>
#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/chip.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <algorithm>

namespace tovik_gui_next::parts {

using namespace tovik_ui;
using motion::mix;
using tokens::Tokens;

namespace hover_card {

Element HoverCard::render(Window&, App& app) {
    const Tokens t = Tokens::current(app);
    Element card = div()
                       .flex_col()
                       .gap(4)
                       .w(px(320))
                       .padding(Edges::all(8))
                       .rounded(12)
                       .bg(t.surface[5])
                       .border(Edges::all(1), t.edge(0.10f))
                       .shadow(large_shadow())
                       .child(div()
                                  .padding({0, 4, 0, 4})
                                  .text_size(10)
                                  .text_colour(t.text[3])
                                  .child(glyphs::tracked(title).into_element()));
    for (const auto& e : rows_) {
        Element tag_row = div()
                              .flex_row()
                              .items(Align::Center)
                              .gap(4)
                              .child(div()
                                         .padding({0, 4, 0, 4})
                                         .rounded(3)
                                         .bg(t.ink(0.10f))
                                         .text_size(10)
                                         .text_colour(t.text[1])
                                         .child(e.label));
        Element detail =
            div().flexible().text_size(10).text_colour(t.text[3]).font("DejaVu Sans Mono");
        if (!e.detail.empty()) detail.child(e.detail);
        tag_row.child(std::move(detail));
        card.child(
            div()
                .flex_row()
                .gap(8)
                .padding(Edges::all(8))
                .rounded(6)
                .bg(t.ink(0.05f))
                .child(div().w(px(2)).fixed().rounded(9999).bg(t.accent))
                .child(div()
                           .flex_col()
                           .flexible()
                           .gap(2)
                           .child(std::move(tag_row))
                           .child(div().text_size(12).text_colour(t.text[0]).child(e.value))));
    }
    return card;
}

TooltipBuilder HoverCard::rows(std::string_view title, std::vector<Entry> entries) {
    auto shared = std::make_shared<const std::vector<Entry>>(std::move(entries));
    return [shared, t = std::string(title)](Window&, App&) -> AnyView {
        return std::make_shared<HoverCard>(*shared, t);
    };
}

}  // namespace hover_card

namespace chip {

Element Chip::render(Window& window, App& app) && {
    const Tokens t = Tokens::current(app);
    const float a = t.light ? 0.14f : 0.15f;
    const Hsla rest_fill = tint_ ? tint_->with_alpha(a) : t.ink(0.06f);
    const Hsla rest_text = tint_ ? *tint_ : t.text[0];
    const float h = id_ && on_click_ ? hover::value(*id_, app) : 0;
    const Hsla hover_fill = hover_tint_ ? hover_tint_->with_alpha(a) : t.hovered(rest_fill);
    const Hsla hover_text = hover_tint_ ? *hover_tint_ : rest_text;
    const Hsla text_colour = mix(rest_text, hover_text, h);
    Element box = div()
                      .flex_row()
                      .fixed()
                      .items(Align::Center)
                      .gap(4)
                      .h(px(24))
                      .padding({0, 8, 0, 8})
                      .rounded(8)
                      .text_size(12)
                      .bg(mix(rest_fill, hover_fill, h))
                      .text_colour(text_colour);
    if (icon_) box.child(icon::at(*icon_, text_colour.with_alpha(text_colour.a * 0.7f), 12));
    box.child(label);
    if (!id_) return box;
    box.with_id(*id_);
    if (hover_card_) box.hoverable_tooltip(std::move(hover_card_));
    if (on_click_ && keys_) button::take_keys(box, *id_, 8, on_click_, t, window);
    if (on_click_)
        box.cursor(Cursor::PointingHand)
            .pressed_bg(t.pressed(hover_fill))
            .on_hover(hover::handler(*id_))
            .on_click(std::move(on_click_));
    return box;
}

}  // namespace chip

namespace disclosure {

Disclosure Disclosure::make(std::string_view id, std::string_view label, float openness) {
    Disclosure d;
    d.id = std::string(id);
    d.label = std::string(label);
    d.openness = std::clamp(openness, 0.f, 1.f);
    return d;
}

Element Disclosure::render(Window& window, App& app) && {
    const Tokens t = Tokens::current(app);
    const float h = hover::value(id, app);
    Element box =
        div()
            .with_id(id)
            .flex_row()
            .items(Align::Center)
            .gap(8)
            .h(px(30))
            .padding({0, 8, 0, 8})
            .rounded(6)
            .bg(mix(transparent(), t.wash(0.06f), h))
            .text_size(13)
            .text_colour(t.text[0])
            .cursor(Cursor::PointingHand)
            .on_hover(hover::handler(id))
            .child(icon::turned(icon::Icon::ChevronRight, t.text[2], 12, openness * 0.25f))
            .child(div().flexible().child(label));
    if (trailing_) box.child(std::move(*trailing_));
    if (on_click_ && keys_) button::take_keys(box, id, 6, on_click_, t, window);
    if (on_click_) box.on_click(std::move(on_click_));
    return box;
}

}  // namespace disclosure

}  // namespace tovik_gui_next::parts
