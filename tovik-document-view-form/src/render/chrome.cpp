#include <tovik_document_view_form/render/chrome.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_gui_next/glyphs.hpp>
#include <tovik_gui_next/parts/chrome.hpp>

#include <tovik_ui/date_picker.hpp>
#include <tovik_ui/input.hpp>
#include <tovik_ui/select.hpp>

#include <fmt/format.h>

namespace tovik_document_view_form::render::chrome {

using tovik_ui::div;
using tovik_ui::Edges;
using tovik_ui::Element;
using tovik_ui::percent;
using tovik_ui::px;

std::optional<std::pair<const FormGroup*, const FormField*>> find_owned(const FormGroup& group,
                                                                        std::string_view term) {
    for (const auto& f : group.fields)
        if (f.meta->id == term) return std::pair{&group, &f};
    for (const auto& g : group.groups)
        if (auto hit = find_owned(g, term)) return hit;
    return std::nullopt;
}

namespace {
Element tag(std::string_view text, tovik_ui::Hsla colour) {
    return div()
        .fixed()
        .padding(Edges::xy(6, 1))
        .rounded(4)
        .text_size(10)
        .text_colour(colour)
        .bg(colour.with_alpha(0.12f))
        .nowrap()
        .child(text);
}
}  // namespace

Element header_line(Element element, const Tokens& t, const HeaderLine& h) {
    // In a narrow card the parts move onto further lines and a long title
    // wraps, so each stays whole and none is drawn over another.
    auto row = div().flex_row().flex_wrap().items(tovik_ui::Align::Center).gap(8);
    row.child(div().fixed().text_size(11).text_colour(t.text[1]).nowrap().child(h.id));
    row.child(
        div().grow(1).shrink(1).text_size(h.large ? 13 : 12).text_colour(t.text[0]).child(h.title));
    if (h.required && !h.id.empty()) row.child(tag("Required", t.warning));
    if (!h.present) row.child(tag("not in the document", t.text[2]));
    row.child(div().fixed().child(
        tovik_gui_next::parts::text::label(t, fmt::format("{}/{}", h.filled, h.total))));
    return std::move(element).child(std::move(row));
}

Element heading(const Tokens& t, std::string_view text) {
    return div()
        .padding(Edges{8, 8, 4, 8})
        .text_size(10)
        .text_colour(t.text[2])
        .child(tovik_gui_next::glyphs::tracked(text).into_element());
}

Element note_row(const Tokens& t, std::string_view text) {
    return div().padding(Edges::xy(8, 4)).child(tovik_gui_next::parts::text::hint(t, text));
}

Element weighted(std::string_view text, int weight) {
    auto owned = std::make_shared<const std::string>(text);
    auto font = [weight](const tovik_ui::TextStyle& s) {
        return tovik_ui::Font{s.family, s.font_size, weight};
    };
    auto height = [](tovik_ui::TextSystem& ts, const tovik_ui::TextStyle& s) {
        return s.line_height ? *s.line_height : ts.line_height(s.font_size);
    };
    auto measure = [owned, font, height](tovik_ui::Size avail, const tovik_ui::LayoutCx& cx) {
        const float w = cx.text.shape_line(*owned, font(cx.style))->width;
        return tovik_ui::Size{std::min(w, avail.width), height(cx.text, cx.style)};
    };
    auto paint = [owned, font, height](tovik_ui::Rect b, tovik_ui::PaintCx& cx) {
        auto line = cx.text.shape_line(*owned, font(cx.style));
        if (line->width > b.size.width + 0.5f)
            line = cx.text.shape_line(
                tovik_ui::ellipsize(cx.text, *owned, font(cx.style), b.size.width), font(cx.style));
        const float top = b.top() + (height(cx.text, cx.style) - line->ascent - line->descent) / 2;
        cx.painter.text(*line, {b.left(), top + line->ascent}, cx.style.colour);
    };
    auto e = tovik_ui::custom(std::move(measure), std::move(paint));
    e.text = std::string(text);
    return e;
}

Element rule(Element element, const Tokens& t, std::uint8_t emphasis) {
    if (emphasis == 0) return element;
    auto column = div().flex_col().w(px(158)).gap(2);
    column.child(tovik_gui_next::parts::rule::hairline(t));
    if (emphasis == 2) column.child(tovik_gui_next::parts::rule::hairline(t));
    return std::move(element).child(std::move(column));
}

Element mark_field(Element element, const Tokens& t, const MarkCell& cell) {
    // Behind the field, so the input stays on top of it.
    auto layer = div()
                     .with_id("form-mark")
                     .absolute()
                     .top(px(-4))
                     .left(px(-4))
                     .right(px(-4))
                     .bottom(px(-4))
                     .rounded(6)
                     .bg(tovik_designsystem::active_mark(t))
                     .child(tovik_ui::canvas([cell](tovik_ui::Rect r, tovik_ui::PaintCx&) {
                                *cell = r;
                            }).size(percent(100)));
    element.relative();
    element.children.insert(element.children.begin(), std::move(layer));
    return element;
}

Element control(const tovik_document_fields::Editor& editor, const Tokens& t,
                std::optional<std::string_view> suffix, bool writable, tovik_ui::Window& window,
                tovik_ui::App& app) {
    using Editor = tovik_document_fields::Editor;
    const auto& c = editor.control();
    Element inner;
    if (const auto* l = std::get_if<Editor::Line>(&c))
        inner = tovik_ui::text_input(l->input, window, app);
    else if (const auto* a = std::get_if<Editor::Area>(&c))
        inner = tovik_ui::text_input(a->input, window, app);
    else if (const auto* n = std::get_if<Editor::Number>(&c))
        inner = tovik_ui::text_input(n->input, window, app);
    else if (const auto* d = std::get_if<Editor::Date>(&c))
        inner = tovik_ui::date_picker(d->picker, window, app).w(percent(100));
    else
        inner = tovik_ui::select(std::get<Editor::Code>(c).select, window, app).w(percent(100));
    auto box = div().relative().flex_col().grow(1).min_w(px(0)).text_size(13);
    box.child(std::move(inner));
    if (suffix && !suffix->empty())
        box.child(div()
                      .absolute()
                      .top(px(0))
                      .bottom(px(0))
                      .right(px(8))
                      .flex_row()
                      .items(tovik_ui::Align::Center)
                      .text_size(11)
                      .text_colour(t.text[2])
                      .child(*suffix));
    // A text input draws its own disabled state; the date picker and the
    // select are covered, faded and out of the pointer's reach.
    const bool covers =
        std::holds_alternative<Editor::Date>(c) || std::holds_alternative<Editor::Code>(c);
    if (!writable && covers)
        box.child(div()
                      .absolute()
                      .top(px(0))
                      .left(px(0))
                      .right(px(0))
                      .bottom(px(0))
                      .bg(t.surface[0].with_alpha(0.45f))
                      .block_mouse());
    return box;
}

}  // namespace tovik_document_view_form::render::chrome
