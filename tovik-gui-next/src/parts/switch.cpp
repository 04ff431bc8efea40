#include <tovik_gui_next/hover.hpp>
#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/parts/switch.hpp>
#include <tovik_gui_next/tokens.hpp>

namespace tovik_gui_next::parts {

using namespace tovik_ui;
using motion::mix;
using tokens::Tokens;

namespace switch_ {

Element Switch::render(Window&, App& app) && {
    const Tokens t = Tokens::current(app);
    const float k = hover::toward(id + ":on", on, app);
    const float h = hover::value(id, app);
    const Hsla off_colour = t.ink(0.10f);
    const Hsla on_colour = disabled_ ? t.ink(0.20f) : t.accent;
    const Hsla track = mix(off_colour, on_colour, k);
    const Hsla knob = disabled_ ? t.text[3] : t.on(t.accent);
    Element box = div()
                      .with_id(id)
                      .flex_row()
                      .fixed()
                      .items(Align::Center)
                      .gap(8)
                      .child(div()
                                 .relative()
                                 .w(px(34))
                                 .h(px(20))
                                 .rounded(9999)
                                 .bg(mix(track, t.hovered(track), h))
                                 .child(div()
                                            .absolute()
                                            .top(px(2))
                                            .left(px(2 + 14 * k))
                                            .w(px(16))
                                            .h(px(16))
                                            .rounded(9999)
                                            .bg(knob)));
    if (!disabled_) box.cursor(Cursor::PointingHand).on_hover(hover::handler(id));
    if (label_) box.child(div().text_colour(disabled_ ? t.text[2] : t.text[0]).child(*label_));
    if (!disabled_ && on_click_) box.on_click(std::move(on_click_));
    return box;
}

}  // namespace switch_

namespace segmented {

Element Segmented::render(Window&, App& app) && {
    const Tokens t = Tokens::current(app);
    const float height = compact_ ? 18 : 26;
    std::shared_ptr<SelectHandler> handler;
    if (on_select_) handler = std::make_shared<SelectHandler>(std::move(on_select_));
    Element tray = div()
                       .flex_row()
                       .fixed()
                       .items(Align::Center)
                       .gap(2)
                       .padding(Edges::all(2))
                       .rounded(8)
                       .bg(t.ink(0.05f))
                       .text_size(compact_ ? 12 : 13);
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string option_id = id + "-" + std::to_string(i);
        const bool sel = i == selected_;
        const Hsla fill = sel ? t.selected_accent() : transparent();
        const Hsla rest = sel ? t.accent : t.text[2];
        const Hsla hover_text = sel ? t.accent : t.text[0];
        const float h = hover::value(option_id, app);
        Element option = div()
                             .with_id(option_id)
                             .flex_row()
                             .flexible()
                             .centred()
                             .h(px(height))
                             .padding({0, 8, 0, 8})
                             .rounded(6)
                             .bg(mix(fill, t.hovered(fill), h))
                             .text_colour(mix(rest, hover_text, h))
                             .cursor(Cursor::PointingHand)
                             .on_hover(hover::handler(option_id))
                             .child(options[i]);
        if (handler)
            option.on_click(
                [handler, i](const ClickEvent&, Window& w, App& a) { (*handler)(i, w, a); });
        tray.child(std::move(option));
    }
    return tray;
}

}  // namespace segmented

namespace key_cap {

Element KeyCap::render(Window&, App& app) && {
    const Tokens t = Tokens::current(app);
    Element cap = div()
                      .flex_row()
                      .fixed()
                      .centred()
                      .gap(4)
                      .h(px(18))
                      .min_w(px(18))
                      .padding({0, 4, 0, 4})
                      .rounded(6)
                      .bg(t.ink(0.05f))
                      .border(Edges::all(1), t.edge(0.08f))
                      .text_size(11)
                      .text_colour(t.text[2])
                      .child(key);
    if (label_)
        cap.child(div()
                      .flex_row()
                      .items(Align::Center)
                      .gap(4)
                      .child(div().w(px(1)).h(px(11)).bg(t.edge(0.10f)))
                      .child(*label_));
    return cap;
}

}  // namespace key_cap

}  // namespace tovik_gui_next::parts
