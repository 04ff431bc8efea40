#include <tovik_gui_next/glyphs.hpp>
#include <tovik_gui_next/parts/chrome.hpp>

#include <algorithm>

namespace tovik_gui_next::parts {

using namespace tovik_ui;

std::vector<Shadow> large_shadow() {
    return {{{0, 10}, 15, -3, {0, 0, 0, 0.1f}}, {{0, 4}, 6, -4, {0, 0, 0, 0.1f}}};
}

namespace text {
Element title(const Tokens& t, std::string_view s) {
    return div().text_size(15).text_colour(t.text[0]).child(s);
}
Element label(const Tokens& t, std::string_view s) {
    return div().text_size(11).text_colour(t.text[1]).child(s);
}
Element hint(const Tokens& t, std::string_view s) {
    return div().text_size(12).text_colour(t.text[2]).child(s);
}
}  // namespace text

namespace section {
Element section(const Tokens& t, std::string_view title) {
    return div()
        .fixed()
        .padding({8, 8, 4, 8})
        .text_size(10)
        .text_colour(t.text[3])
        .child(glyphs::tracked(title).into_element());
}
}  // namespace section

namespace header {
Element header(const Tokens& t) {
    return div()
        .flex_row()
        .fixed()
        .items(Align::Center)
        .gap(8)
        .h(px(26))
        .padding({0, 8, 0, 8})
        .border({0, 0, 1, 0}, t.line[0])
        .text_size(12)
        .text_colour(t.text[0]);
}
Element header_title(const Tokens& t, std::string_view s) {
    return div()
        .flex_row()
        .flexible()
        .items(Align::Baseline)
        .gap(8)
        .child(div().text_colour(t.text[1]).child(s));
}
Element header_actions() { return div().flex_row().fixed().items(Align::Center).gap(4); }
}  // namespace header

namespace title_bar {
Element title_bar(const Tokens& t) {
    return div()
        .with_id("title-bar")
        .flex_row()
        .fixed()
        .items(Align::Center)
        .gap(8)
        .h(px(32))
        .padding({0, 8, 0, std::max(8.f, WINDOW_BUTTONS_WIDTH)})
        .text_size(12)
        .text_colour(t.text[1])
        .on_mouse_down([](const MouseEvent& e, Window& w, App&) {
            if (e.button == 0) w.start_move();
        });
}
Element title_bar_actions() {
    return div().flex_row().fixed().items(Align::Center).gap(4).stop_mouse_down();
}
float traffic_light_inset(float x) { return std::max(0.f, WINDOW_BUTTONS_WIDTH - x); }
}  // namespace title_bar

namespace rule {
Element hairline(const Tokens& t) { return div().fixed().w(percent(100)).h(px(1)).bg(t.line[2]); }
}  // namespace rule

namespace surface {
Element card(const Tokens& t) {
    return div()
        .flex_col()
        .gap(8)
        .padding(Edges::all(12))
        .rounded(6)
        .bg(t.surface[3])
        .border(Edges::all(1), t.line[2]);
}
}  // namespace surface

namespace dot {
Element Dot::render(Window&, App& app) && {
    const Tokens t = Tokens::current(app);
    const float side = halo ? 16 : 8;
    Element outer = div().flex_row().fixed().centred().rounded(9999).w(px(side)).h(px(side));
    if (halo) outer.bg(colour.with_alpha(t.light ? 0.14f : 0.15f));
    return std::move(outer).child(div().w(px(8)).h(px(8)).rounded(9999).bg(colour));
}
}  // namespace dot

}  // namespace tovik_gui_next::parts
