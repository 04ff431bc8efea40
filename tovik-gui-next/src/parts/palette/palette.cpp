#include <tovik_gui_next/glyphs.hpp>
#include <tovik_gui_next/hover.hpp>
#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/parts/chrome.hpp>
#include <tovik_gui_next/parts/palette.hpp>
#include <tovik_gui_next/scroll.hpp>

#include <tovik_common/text.hpp>

#include <algorithm>

namespace tovik_gui_next::parts::palette {

using namespace tovik_ui;
using motion::mix;
using tokens::Tokens;

namespace filter {

namespace {
using tovik_common::text::trim_ascii;
}  // namespace

std::optional<int> rank(std::string_view query, std::string_view text) {
    const std::string q = glyphs::lower(trim_ascii(query));
    if (q.empty()) return 1;
    const std::string t = glyphs::lower(text);
    if (t.starts_with(q)) return 0;
    if (t.find(q) != std::string::npos) return 1;
    return std::nullopt;
}

std::vector<std::size_t> matches(std::string_view query,
                                 const std::vector<command::Command>& commands) {
    std::vector<std::pair<int, std::size_t>> ranked;
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (auto r = rank(query, commands[i].label)) ranked.emplace_back(*r, i);
    std::sort(ranked.begin(), ranked.end());
    std::vector<std::size_t> out;
    for (const auto& [_, i] : ranked) out.push_back(i);
    return out;
}

std::size_t step(std::size_t current, std::size_t count, long delta) {
    if (count == 0) return 0;
    const long n = static_cast<long>(count);
    const long v = (static_cast<long>(current % count) + delta % n + n) % n;
    return static_cast<std::size_t>(v);
}

}  // namespace filter

namespace chrome {

Element cap(const Tokens& t, std::string_view text) {
    return div()
        .flex_row()
        .fixed()
        .centred()
        .h(px(18))
        .min_w(px(18))
        .padding({0, 4, 0, 4})
        .rounded(6)
        .bg(t.ink(0.05f))
        .border(Edges::all(1), t.edge(0.08f))
        .text_size(11)
        .text_colour(t.text[2])
        .child(text);
}

Element footer(const Tokens& t) {
    auto hint = [&](Element c, std::string_view label) {
        return div()
            .flex_row()
            .items(Align::Center)
            .gap(4)
            .child(std::move(c))
            .child(div().text_size(11).text_colour(t.text[2]).child(label));
    };
    Element arrows = div()
                         .flex_row()
                         .fixed()
                         .centred()
                         .gap(4)
                         .h(px(18))
                         .padding({0, 4, 0, 4})
                         .rounded(6)
                         .bg(t.ink(0.05f))
                         .border(Edges::all(1), t.edge(0.08f))
                         .text_size(11)
                         .text_colour(t.text[2])
                         .child("↑")
                         .child(div().w(px(1)).h(px(11)).bg(t.edge(0.10f)))
                         .child("↓");
    return div()
        .flex_row()
        .fixed()
        .items(Align::Center)
        .gap(12)
        .padding({8, 12, 8, 12})
        .border({1, 0, 0, 0}, t.edge(0.08f))
        .child(hint(std::move(arrows), "Move"))
        .child(hint(cap(t, "↵"), "Run"))
        .child(hint(cap(t, "esc"), "Close"));
}

}  // namespace chrome

Element Palette::render(Window&, App& app) && {
    const Tokens t = Tokens::current(app);
    const auto m = filter::matches(query_, commands);
    const bool blank = query_.find_first_not_of(" \t\n\r\f\v") == std::string::npos;
    Element list = div().with_id(id + "-list").flex_col().padding(Edges::all(4)).max_h(px(264));
    std::optional<std::string> last_group;
    std::size_t selected_element = 0;
    for (std::size_t i = 0; i < m.size(); ++i) {
        const command::Command& c = commands[m[i]];
        if (blank && c.group && c.group != last_group) {
            list.child(div()
                           .fixed()
                           .padding({8, 8, 4, 8})
                           .text_size(10)
                           .text_colour(t.text[3])
                           .child(glyphs::tracked(*c.group).into_element()));
            last_group = c.group;
        }
        if (i == selected) selected_element = list.children.size();
        const std::string row_id = id + "-row-" + std::to_string(i);
        const float h = hover::value(row_id, app);
        const bool sel = i == selected;
        const Hsla bg = sel ? t.selected_fill() : mix({0, 0, 0, 0}, t.wash(0.06f), h);
        const Hsla fg = sel ? t.text[0] : mix(t.text[1], t.text[0], h);
        Element slot = div().fixed().w(px(14));
        if (c.icon) slot.child(icon::at(*c.icon, fg, 12));
        Element row =
            div()
                .with_id(row_id)
                .flex_row()
                .fixed()
                .items(Align::Center)
                .gap(8)
                .h(px(33))
                .padding({0, 8, 0, 8})
                .rounded(8)
                .bg(bg)
                .text_colour(fg)
                .cursor(Cursor::PointingHand)
                .pressed_bg(t.wash(0.10f))
                .on_hover(hover::handler(row_id))
                .child(std::move(slot))
                .child(div().shrink(1).min_w(px(0)).truncate().overflow_hidden().child(c.label));
        if (c.hint)
            row.child(div()
                          .flexible()
                          .min_w(px(0))
                          .truncate()
                          .overflow_hidden()
                          .text_size(11)
                          .text_colour(t.text[2])
                          .child(*c.hint));
        else
            row.child(div().flexible());
        Element caps = div().flex_row().fixed().items(Align::Center).gap(4);
        for (const auto& k : c.keys_) caps.child(chrome::cap(t, k));
        row.child(std::move(caps));
        if (on_pick_)
            row.on_click([pick = on_pick_, index = m[i]](const ClickEvent&, Window& w, App& a) {
                (*pick)(index, w, a);
            });
        list.child(std::move(row));
    }
    if (m.empty())
        list.child(div().flex_row().centred().h(px(88)).text_colour(t.text[2]).child(empty));
    auto& entry = scroll::touched(scroll::lists(), id + "-list");
    scroll::reveal(entry, selected_element, list.children.size());
    list.track_scroll(entry.handle);

    Element query_line = div()
                             .flex_row()
                             .fixed()
                             .items(Align::Center)
                             .gap(8)
                             .h(px(32))
                             .padding({0, 12, 0, 12})
                             .border({0, 0, 1, 0}, t.edge(0.08f))
                             .child(icon::at(icon::Icon::Search, t.text[2], 14));
    if (blank)
        query_line.child(div().flexible().text_colour(t.text[3]).child(placeholder));
    else
        query_line.child(div().flexible().child(query_));
    query_line.child(div().fixed().text_size(11).text_colour(t.text[2]).child(
        blank ? std::to_string(commands.size())
              : std::to_string(m.size()) + " of " + std::to_string(commands.size())));

    return div()
        .flex_col()
        .w(px(480))
        .rounded(12)
        .bg(t.surface[5])
        .border(Edges::all(1), t.edge(0.10f))
        .shadow(large_shadow())
        .text_size(13)
        .text_colour(t.text[0])
        .overflow_hidden()
        .block_mouse()
        .child(std::move(query_line))
        .child(std::move(list))
        .child(chrome::footer(t));
}

}  // namespace tovik_gui_next::parts::palette
