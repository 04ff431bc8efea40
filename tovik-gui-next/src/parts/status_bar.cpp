#include <tovik_gui_next/hover.hpp>
#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/parts/status_bar.hpp>

namespace tovik_gui_next::parts::status_bar {

using namespace tovik_ui;
using motion::mix;
using tokens::Tokens;

Element status_bar(const Tokens& t) {
    return div()
        .flex_row()
        .fixed()
        .items(Align::Center)
        .gap(8)
        .h(px(24))
        .padding({0, 12, 0, 12})
        .border({1, 0, 0, 0}, t.line[0])
        .text_size(12)
        .text_colour(t.text[2]);
}

Element status_slot() { return div().flex_row().fixed().centred().h(px(14)).min_w(px(14)); }

Element status_item(const Tokens& t, std::string_view text) {
    return div().fixed().text_colour(t.text[2]).child(text);
}

Element StatusAction::render(Window&, App& app) && {
    const Tokens t = Tokens::current(app);
    const float h = hover::value(id, app);
    const Hsla rest = active ? t.ink(0.06f) : t.ink(0);
    const Hsla text_colour = tone ? *tone : active ? t.text[0] : mix(t.text[2], t.text[0], h);
    Element box = div()
                      .with_id(id)
                      .flex_row()
                      .fixed()
                      .items(Align::Center)
                      .gap(4)
                      .h(px(18))
                      .padding({0, 4, 0, 4})
                      .rounded(6)
                      .bg(mix(rest, t.ink(0.06f), h))
                      .text_size(12)
                      .text_colour(text_colour)
                      .cursor(Cursor::PointingHand);
    if (icon) box.child(icon::at(*icon, text_colour, 12));
    box.child(label);
    if (detail) box.child(div().text_colour(text_colour.with_alpha(0.7f)).child(*detail));
    box.on_hover(hover::handler(id));
    if (on_click_) box.on_click(std::move(on_click_));
    return box;
}

}  // namespace tovik_gui_next::parts::status_bar
