#include <tovik_gui_next/parts/notice.hpp>

namespace tovik_gui_next::parts {

using namespace tovik_ui;

namespace notice {

Element Notice::render(Window&, App& app) && {
    const auto t = tokens::Tokens::current(app);
    Element column =
        div().flex_col().flexible().min_w(px(0)).gap(2).child(div().text_colour(tone).child(title));
    if (body_) {
        // Text runs do not break at line ends: each line of the body gets its
        // own, so a message laid out over several lines keeps them.
        Element body = div().flex_col().text_size(12).text_colour(t.text[0]);
        std::string_view rest = *body_;
        while (true) {
            const std::size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            if (line.ends_with('\r')) line.remove_suffix(1);
            body.child(line.empty() ? std::string_view(" ") : line);
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
        column.child(std::move(body));
    }
    if (quote_)
        column.child(div()
                         .flex_col()
                         .gap(1)
                         .margin({4, 0, 0, 0})
                         .padding({0, 0, 0, 8})
                         .border({0, 0, 0, 1}, t.line[0])
                         .child(div().text_size(11).text_colour(t.text[2]).child(quote_->first))
                         .child(div().text_size(12).text_colour(t.text[1]).child(quote_->second)));
    if (meta_) column.child(div().text_size(11).text_colour(t.text[1]).child(*meta_));
    Element content = div()
                          .flex_row()
                          .flexible()
                          .min_w(px(0))
                          .items(Align::Start)
                          .gap(8)
                          .padding(Edges::all(12))
                          .text_size(13)
                          .child(div().padding({1, 0, 0, 0}).child(icon::svg(icon, tone)))
                          .child(std::move(column));
    if (action_) content.child(div().fixed().h(px(28)).child(std::move(*action_)));
    return div()
        .flex_row()
        .rounded(6)
        .bg(tone.with_alpha(t.light ? 0.16f : 0.2f))
        .overflow_hidden()
        .child(div().w(px(2)).fixed().h(percent(100)).bg(tone))
        .child(std::move(content));
}

}  // namespace notice

namespace empty {

Element Empty::render(Window&, App& app) && {
    const auto t = tokens::Tokens::current(app);
    Element box = div()
                      .flex_col()
                      .flexible()
                      .centred()
                      .gap(8)
                      .padding(Edges::all(24))
                      .child(icon::at(icon, t.text[3], 20))
                      .child(div().text_size(24).text_colour(t.text[0]).child(message));
    if (hint_) box.child(div().max_w(px(320)).text_size(12).text_colour(t.text[2]).child(*hint_));
    if (action_) box.child(div().padding({8, 0, 0, 0}).child(std::move(*action_)));
    return box;
}

}  // namespace empty

namespace dialog {

Hsla scrim_colour(const Tokens& t) { return {0, 0, 0, t.light ? 0.32f : 0.6f}; }

bool is_escape(const tovik_ui::KeyEvent& ev) {
    const auto& k = ev.keystroke;
    return k.key == "escape" && !k.control && !k.alt && !k.meta && !k.shift;
}

Element scrim(const Tokens& t) {
    return div()
        .absolute()
        .top(px(0))
        .right(px(0))
        .bottom(px(0))
        .left(px(0))
        .flex_row()
        .centred()
        .bg(scrim_colour(t))
        .block_mouse();
}

Element scrim_over(const Tokens& t, const Window& window) {
    return div()
        .w(px(window.size().width))
        .h(px(window.size().height))
        .flex_col()
        .items(Align::Center)
        .bg(scrim_colour(t))
        .block_mouse();
}

Element over_window(Element e) { return anchored_to_window(deferred(1, std::move(e))); }

Element dialog(const Tokens& t) {
    return div()
        .flex_col()
        .gap(12)
        .w(px(420))
        .padding(Edges::all(16))
        .rounded(12)
        .bg(t.surface[4])
        .border(Edges::all(1), t.light ? Hsla{0, 0, 0, 0.135f} : Hsla{0, 0, 1, 0.1f})
        .shadow(large_shadow())
        .text_size(13)
        .text_colour(t.text[0]);
}

Element dialog_title(const Tokens& t, std::string_view s) {
    return div().text_size(15).text_colour(t.text[0]).child(s);
}
Element dialog_body(const Tokens& t, std::string_view s) {
    return div().text_size(12).text_colour(t.text[1]).child(s);
}
Element dialog_actions() {
    return div().flex_row().items(Align::Center).justify(Justify::End).gap(8).padding({4, 0, 0, 0});
}

}  // namespace dialog

}  // namespace tovik_gui_next::parts
