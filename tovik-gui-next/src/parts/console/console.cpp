#include <tovik_gui_next/glyphs.hpp>
#include <tovik_gui_next/hover.hpp>
#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/parts/console.hpp>
#include <tovik_gui_next/scroll.hpp>

#include <tovik_common/utf8.hpp>

namespace tovik_gui_next::parts::console {

using namespace tovik_ui;
using motion::mix;
using tokens::Tokens;
using Icon = icon::Icon;

namespace chrome {

Element heading(const Tokens& t, std::string_view text, std::optional<Hsla> colour) {
    return div()
        .fixed()
        .padding({8, 8, 4, 8})
        .text_size(10)
        .text_colour(colour ? *colour : t.text[3])
        .child(glyphs::tracked(text).into_element());
}

Element search(const Tokens& t, std::string_view query, std::string_view placeholder,
               const action::Action* picked, bool focused, Hsla ring, std::size_t matches,
               std::size_t total) {
    Element line =
        div().flex_row().fixed().items(Align::Center).gap(8).h(px(44)).padding({0, 12, 0, 12});
    Element ring_box = div().flex_row().fixed().centred().w(px(18)).h(px(18)).rounded(9999);
    if (focused) ring_box.bg(ring.with_alpha(0.2f));
    line.child(std::move(ring_box).child(div().w(px(8)).h(px(8)).rounded(9999).bg(ring)));
    if (picked) {
        Element chip = div()
                           .flex_row()
                           .fixed()
                           .items(Align::Center)
                           .gap(4)
                           .h(px(24))
                           .padding({0, 8, 0, 8})
                           .rounded(8)
                           .bg(t.accent.with_alpha(0.16f))
                           .border(Edges::all(1), t.accent.with_alpha(0.45f))
                           .text_size(13)
                           .text_colour(t.text[0]);
        if (picked->icon) chip.child(icon::at(*picked->icon, t.accent, 12));
        chip.child(picked->label).child(icon::at(Icon::Close, t.text[2], 12));
        line.child(std::move(chip));
    }
    Element caret = div().with_id("console-caret").fixed().w(px(2)).h(px(19)).bg(t.accent);
    Element field =
        div().flex_row().flexible().min_w(px(0)).items(Align::Center).gap(1).text_size(15);
    if (query.empty()) {
        if (focused) field.child(std::move(caret));
        // The placeholder does not grow, but it shrinks, so that the ellipsis
        // can cut it when a picked entry leaves little room.
        field.child(div()
                        .fixed()
                        .shrink(1)
                        .min_w(px(0))
                        .truncate()
                        .overflow_hidden()
                        .text_colour(t.text[3])
                        .child(placeholder));
    } else {
        field.child(div().fixed().text_colour(t.text[0]).child(query));
        if (focused) field.child(std::move(caret));
    }
    line.child(std::move(field));
    line.child(div().fixed().text_size(11).text_colour(t.text[3]).child(
        query.empty() ? std::to_string(total) + " commands"
                      : std::to_string(matches) + " of " + std::to_string(total)));
    return line;
}

Element row(const Tokens& t, std::string_view console_id, std::size_t position, std::size_t index,
            const action::Action& a, const filter::Hit& hit, bool selected, const Hands& hands,
            App& app) {
    const std::string row_id = std::string(console_id) + "-row-" + std::to_string(position);
    const float h = hover::value(row_id, app);
    const Hsla bg = selected ? t.selected_fill() : mix({0, 0, 0, 0}, t.wash(0.06f), h);
    const Hsla fg = selected ? t.text[0] : mix(t.text[1], t.text[0], h);
    Element r = div()
                    .with_id(row_id)
                    .flex_row()
                    .fixed()
                    .items(Align::Center)
                    .gap(8)
                    .h(px(30))
                    .padding({0, 8, 0, 8})
                    .rounded(8)
                    .bg(bg)
                    .text_colour(fg)
                    .cursor(Cursor::PointingHand)
                    .pressed_bg(t.wash(0.10f))
                    .on_hover([row_id, aim = hands.aim, position](bool hovered, Window& w, App& a) {
                        hover::report(row_id, hovered, w, a);
                        if (hovered && aim) (*aim)(position, w, a);
                    });
    Element slot = div().fixed().w(px(14));
    if (a.icon) slot.child(icon::at(*a.icon, a.reason_ ? t.accent : fg, 12));
    r.child(std::move(slot));
    Element label = div().flexible().min_w(px(0)).overflow_hidden();
    if (!hit.positions.empty()) {
        Element spans = div().flex_row().overflow_hidden();
        std::size_t from = 0;
        for (std::size_t p : hit.positions) {
            if (p > from)
                spans.child(div().fixed().text_colour(fg).child(
                    std::string_view(a.label).substr(from, p - from)));
            std::size_t len = 1;
            while (p + len < a.label.size() && tovik_common::utf8::is_continuation(
                                                   static_cast<unsigned char>(a.label[p + len])))
                ++len;
            spans.child(div().fixed().text_colour(t.accent).child(
                std::string_view(a.label).substr(p, len)));
            from = p + len;
        }
        if (from < a.label.size())
            spans.child(
                div().fixed().text_colour(fg).child(std::string_view(a.label).substr(from)));
        label.child(std::move(spans));
    } else {
        label.truncate().text_colour(fg).child(a.label);
    }
    r.child(std::move(label));
    std::optional<std::pair<std::string, Hsla>> detail;
    if (hit.source == filter::Hit::Source::Keyword)
        detail = std::pair{hit.text, t.text[2]};
    else if (hit.source == filter::Hit::Source::Term)
        detail = std::pair{hit.text, t.accent};
    else if (a.reason_)
        detail = std::pair{*a.reason_, t.text[2]};
    if (detail)
        r.child(div()
                    .fixed()
                    .max_w(px(190))
                    .truncate()
                    .overflow_hidden()
                    .text_size(11)
                    .text_colour(detail->second)
                    .child(detail->first));
    for (const auto& k : a.keys)
        r.child(div()
                    .fixed()
                    .padding({0, 5, 0, 5})
                    .rounded(6)
                    .bg(t.ink(0.06f))
                    .text_size(11)
                    .text_colour(t.text[2])
                    .child(k));
    if (hands.pick)
        r.on_click([pick = hands.pick, index](const ClickEvent&, Window& w, App& app) {
            (*pick)(index, w, app);
        });
    return r;
}

}  // namespace chrome

std::optional<Element> count(std::size_t n, std::string_view word, Hsla colour, Icon icon) {
    if (n == 0) return std::nullopt;
    return div()
        .flex_row()
        .fixed()
        .items(Align::Center)
        .gap(4)
        .h(px(24))
        .padding({0, 8, 0, 8})
        .rounded(8)
        .bg(colour.with_alpha(0.14f))
        .text_size(12)
        .text_colour(colour)
        .child(icon::at(icon, colour, 12))
        .child(std::to_string(n) + " " + std::string(word));
}

namespace {

Element line_frame(const Tokens& t) {
    return div()
        .flex_row()
        .fixed()
        .items(Align::Center)
        .gap(8)
        .h(px(40))
        .padding({0, 12, 0, 12})
        .border({1, 0, 0, 0}, t.line[2]);
}

Hsla ring_colour(const Tokens& t, bool open, const std::optional<Preflight>& p) {
    if (open || !p) return t.text[3];
    return std::visit(
        [&](const auto& s) -> Hsla {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, Preflight::Checking>)
                return t.second_accent;
            else if constexpr (std::is_same_v<S, Preflight::Warning>)
                return t.warning;
            else if constexpr (std::is_same_v<S, Preflight::Counts>)
                return s.broken == 0 ? t.success : t.danger;
            else
                return t.text[3];
        },
        p->state);
}

Element check_line(const Tokens& t, const Preflight& p) {
    return std::visit(
        [&](const auto& s) -> Element {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, Preflight::Note>) {
                return line_frame(t).child(div()
                                               .flexible()
                                               .min_w(px(0))
                                               .truncate()
                                               .overflow_hidden()
                                               .text_size(12)
                                               .text_colour(t.text[2])
                                               .child(s.text));
            } else if constexpr (std::is_same_v<S, Preflight::Checking>) {
                return line_frame(t)
                    .child(icon::at(Icon::Loader, t.text[3], 12))
                    .child(div().flexible().text_size(12).text_colour(t.text[2]).child(
                        "Checking what this would leave…"));
            } else if constexpr (std::is_same_v<S, Preflight::Warning>) {
                return div()
                    .flex_row()
                    .fixed()
                    .items(Align::Start)
                    .gap(8)
                    .min_h(px(40))
                    .padding({8, 12, 8, 12})
                    .border({1, 0, 0, 0}, t.line[2])
                    .child(div()
                               .fixed()
                               .padding({2, 0, 0, 0})
                               .child(icon::at(Icon::TriangleAlert, t.warning, 12)))
                    .child(div().flexible().min_w(px(0)).text_size(12).text_colour(t.warning).child(
                        s.text));
            } else {
                Element f = line_frame(t);
                f.child(count(s.fixed, "fixed", t.success, Icon::CircleCheck));
                f.child(count(s.broken, "broken", t.danger, Icon::CircleX));
                Element rest = div().flexible().text_size(12);
                if (s.still_open == 0)
                    rest.text_colour(t.success).child("nothing left to answer");
                else if (s.still_open == 1)
                    rest.text_colour(t.text[2]).child("1 finding still open");
                else
                    rest.text_colour(t.text[2]).child(std::to_string(s.still_open) +
                                                      " findings still open");
                return std::move(f).child(std::move(rest));
            }
        },
        p.state);
}

bool blank(std::string_view q) {
    return q.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos;
}

}  // namespace

Element Console::render(Window&, App& app) && {
    const Tokens t = Tokens::current(app);
    const auto hits = filter::found(query_, actions);
    const std::size_t sel = hits.empty() ? 0 : selected % hits.size();
    const Hsla ring = ring_colour(t, open, preflight_);
    Element search_line = chrome::search(t, query_, placeholder, picked_ ? &*picked_ : nullptr,
                                         focused, ring, hits.size(), actions.size());
    if (on_open_)
        search_line.with_id(id + "-line")
            .cursor(Cursor::PointingHand)
            .on_click(std::move(on_open_));

    Element panel = div()
                        .flex_col()
                        .rounded(floating ? 12 : 10)
                        .bg(t.surface[5])
                        .border(Edges::all(1), focused ? t.accent.with_alpha(0.55f) : t.edge(0.12f))
                        .shadow(large_shadow())
                        .text_size(13)
                        .text_colour(t.text[0])
                        .overflow_hidden()
                        // In a low place the search and run lines stay whole
                        // and the arguments keep their first row while the
                        // rest of them scrolls; the check line folds last.
                        .shrink_to_content();
    if (floating)
        panel.w(px(560));
    else
        panel.w(percent(100));
    panel.child(std::move(search_line));
    const bool check = !open && preflight_.has_value();
    if (open || check || arguments_ || run_) panel.child(div().fixed().h(px(1)).bg(t.line[2]));
    if (open) {
        const Hands hands{on_pick_, on_aim_};
        Element list = div().with_id(id + "-list").flex_col().padding(Edges::all(4)).max_h(px(300));
        std::optional<std::string> last_heading;
        std::size_t selected_element = 0;
        const bool is_blank = blank(query_);
        for (std::size_t i = 0; i < hits.size(); ++i) {
            const auto& [index, hit] = hits[i];
            const action::Action& a = actions[index];
            std::optional<std::string> heading;
            if (a.reason_)
                heading = "Next";
            else if (is_blank && a.group)
                heading = *a.group;
            if (heading && heading != last_heading) {
                list.child(chrome::heading(
                    t, *heading, a.reason_ ? std::optional<Hsla>(t.accent) : std::nullopt));
                last_heading = heading;
            }
            if (i == sel) selected_element = list.children.size();
            list.child(chrome::row(t, id, i, index, a, hit, i == sel, hands, app));
        }
        if (hits.empty())
            list.child(div().flex_row().centred().h(px(100)).text_colour(t.text[2]).child(empty));
        auto& entry = scroll::touched(scroll::lists(), id + "-list");
        scroll::reveal(entry, selected_element, list.children.size());
        list.track_scroll(entry.handle);
        panel.child(std::move(list));
    }
    if (!open && arguments_) {
        const ScrollHandle scrolled =
            arguments_scroll_ ? *arguments_scroll_
                              : scroll::touched(scroll::lists(), id + "-arguments").handle;
        panel.child(div()
                        .with_id(id + "-arguments")
                        .flex_col()
                        .gap(8)
                        .padding(Edges::all(12))
                        // However low the place, the first row of the
                        // arguments stays in sight.
                        .keeps_first()
                        .track_scroll(scrolled)
                        .child(std::move(*arguments_)));
    }
    if (open) {
        Element aim =
            div().flexible().min_w(px(0)).truncate().overflow_hidden().text_size(12).text_colour(
                t.text[2]);
        Element line = line_frame(t);
        if (!hits.empty()) {
            const action::Action& a = actions[hits[sel].first];
            if (a.hint_) aim.child(*a.hint_);
            line.child(std::move(aim));
            for (std::size_t k = 0; k < a.terms_.size() && k < 4; ++k)
                line.child(div()
                               .fixed()
                               .padding({0, 4, 0, 4})
                               .rounded(6)
                               .bg(t.ink(0.06f))
                               .text_size(11)
                               .text_colour(t.text[1])
                               .child(a.terms_[k].id));
        } else {
            line.child(std::move(aim));
        }
        panel.child(std::move(line));
    } else if (preflight_) {
        // The check line folds only when even the first row of the arguments
        // and the run line would not fit with it.
        panel.child(check_line(t, *preflight_).with_id(id + "-check").folds().overflow_hidden());
    }
    if (run_) {
        Element words =
            div().flexible().min_w(px(0)).truncate().overflow_hidden().text_size(12).text_colour(
                t.text[2]);
        if (sentence_) words.child(*sentence_);
        panel.child(div()
                        .flex_row()
                        .fixed()
                        .items(Align::Center)
                        .gap(8)
                        .padding({8, 12, 8, 12})
                        .border({1, 0, 0, 0}, t.line[2])
                        .child(std::move(words))
                        .child(std::move(*run_)));
    }
    return panel;
}

}  // namespace tovik_gui_next::parts::console
