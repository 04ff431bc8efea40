#include "render.hpp"

#include <tovik_document_view_printtemplate/printtemplate.hpp>

#include <tovik_gui_next/hover.hpp>
#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/motion/pulse.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/chrome.hpp>
#include <tovik_gui_next/parts/notice.hpp>
#include <tovik_gui_next/parts/switch.hpp>
#include <tovik_gui_next/parts/tooltip.hpp>
#include <tovik_print_core/setup.hpp>

#include <tovik_common/text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tovik_document_view_printtemplate {

namespace {

using morvelpdf_pdf::theme::FieldKind;
using tovik_gui_next::icon::Icon;
using tovik_gui_next::tokens::Tokens;
using tovik_ui::App;
using tovik_ui::div;
using tovik_ui::Element;
using tovik_ui::percent;
using tovik_ui::px;
using tovik_ui::Window;

// The tiles' padding at the left and the right.
constexpr float TILES_PADDING = 8;
constexpr float BADGE = 18;

}  // namespace

namespace render {

Element swatch(const PrintConfig& config, const ThemeField& field, const Tokens& t) {
    std::string_view text = tovik_common::text::trim(config.value(field.key));
    if (text.empty()) text = field.default_value ? std::string_view(*field.default_value) : "";
    auto square = div()
                      .with_id("swatch-" + field.key)
                      .fixed()
                      .size(px(20))
                      .rounded(6)
                      .border(tovik_ui::Edges::all(1), t.line[0]);
    if (const auto colour = tovik_ui::Hsla::parse_hex(text)) square.bg(*colour);
    return square;
}

std::size_t tiles_per_row(float width) {
    const float fits = std::floor((width + TILE_GAP) / (TILE_WIDTH + TILE_GAP));
    return fits < 1 ? 1 : static_cast<std::size_t>(fits);
}

}  // namespace render

Element PrintTemplateView::render(Window& window, App& app) {
    const Tokens t = Tokens::current(app);
    const Theme* chosen = config_->chosen();
    if (!chosen)
        return div().flex_col().grow(1).child(
            tovik_gui_next::parts::empty::Empty::make("No templates built in", Icon::Palette)
                .into_element());
    // The previews are looked at when the view is drawn, so a tab whose
    // template view nobody opens typesets nothing for it.
    if (stale_) {
        app.spawn(tovik_ui::listener(self_, [](PrintTemplateView& v, App& app) { v.check(app); }));
    }

    // One scrolling column: the tiles take the height they need and the
    // chosen template's settings follow below them, so a short column shows
    // whole tiles and never lays the settings over them.
    auto column = div()
                      .with_id("print-template-view")
                      .flex_col()
                      .grow(1)
                      .min_h(px(0))
                      .text_colour(t.text[0])
                      .track_scroll(scroll_)
                      .child(tovik_gui_next::parts::section::section(t, "Templates"));

    // Tiles in rows as wide as the column was at the last layout, less the
    // tiles' padding (as wide as the window before the first).
    float width = scroll_.viewport_bounds().size.width;
    if (width <= 0) width = window.size().width;
    const std::size_t per_row = render::tiles_per_row(width - 2 * TILES_PADDING);
    auto tiles = div()
                     .with_id("templates")
                     .flex_col()
                     .fixed()
                     .gap(render::TILE_GAP)
                     .padding(tovik_ui::Edges{4, TILES_PADDING, 8, TILES_PADDING});
    const auto list = config_->templates();
    for (std::size_t start = 0; start < list.size(); start += per_row) {
        auto row = div().flex_row().fixed().gap(render::TILE_GAP);
        for (std::size_t i = start; i < std::min(list.size(), start + per_row); ++i)
            row.child(render_tile(list[i], window, app));
        tiles.child(std::move(row));
    }
    column.child(std::move(tiles));

    if (!chosen->fields.empty()) {
        auto fields =
            div()
                .with_id("template-fields")
                .flex_col()
                .fixed()
                .border(tovik_ui::Edges{1, 0, 0, 0}, t.line[0])
                .bg(t.surface[1])
                .padding(tovik_ui::Edges{4, 12, 12, 12})
                .gap(8)
                .child(tovik_gui_next::parts::section::section(
                    t, fmt::format("{} settings", tovik_print_core::english::name(*chosen))));
        for (const auto& field : chosen->fields) fields.child(render_field(field, window, app));
        column.child(std::move(fields));
    }
    return column;
}

Element PrintTemplateView::render_tile(const Theme& theme, Window& window, App& app) const {
    const Tokens t = Tokens::current(app);
    const std::string id = fmt::format("template-{}", theme.id);
    const Theme* chosen = config_->chosen();
    const bool selected = chosen && chosen->id == theme.id;
    const float fade = selected ? 0.0f : tovik_gui_next::hover::value(id, app);
    const auto kept = previews_.find(theme.id);
    const bool pending = shows_text() && kept == previews_.end();

    tovik_ui::Hsla background = t.ink(0.04f);
    if (pending) {
        const auto self = self_.upgrade();
        const float p = tovik_gui_next::motion::pulse::pulse(tovik_gui_next::motion::spec::LOADER,
                                                             self ? self->id() : 0, app);
        background = t.ink(0.05f + 0.02f * p);
    }
    auto thumb =
        div()
            .with_id(id + "-preview")
            .relative()
            .w(px(render::TILE_WIDTH))
            .h(px(render::THUMB_HEIGHT))
            .fixed()
            .rounded(6)
            .border(tovik_ui::Edges::all(2),
                    selected ? t.accent
                             : tovik_gui_next::motion::mix(t.edge(0.06f), t.edge(0.16f), fade))
            .bg(background)
            .overflow_hidden()
            .centred();
    if (kept != previews_.end() && kept->second.image)
        thumb.child(tovik_ui::img(kept->second.image).w(percent(100)).h(percent(100)));
    else if (kept != previews_.end() || !shows_text())
        thumb.child(tovik_gui_next::icon::at(Icon::TriangleAlert, t.text[3], 14));
    if (selected)
        thumb.child(div()
                        .with_id(id + "-check")
                        .absolute()
                        .top(px(4))
                        .right(px(4))
                        .size(px(BADGE))
                        .rounded(BADGE / 2)
                        .bg(t.accent)
                        .centred()
                        .child(tovik_gui_next::icon::at(Icon::Check, t.on(t.accent), 12)));

    auto weak_config = config_.downgrade();
    const Theme* target = &theme;
    const tovik_ui::ClickHandler choose = [weak_config, target](const tovik_ui::ClickEvent&,
                                                                Window&, App& app) {
        if (auto config = weak_config.upgrade()) PrintConfig::set_template(*config, *target, app);
    };
    auto tile = div()
                    .with_id(id)
                    .flex_col()
                    .fixed()
                    .w(px(render::TILE_WIDTH))
                    .gap(4)
                    .cursor(tovik_ui::Cursor::PointingHand)
                    .on_hover(tovik_gui_next::hover::handler(id))
                    .on_click(choose);
    // A tab stop as a button is: Enter or Space chooses the template, and the
    // focused tile wears the focus ring.
    tovik_gui_next::parts::button::take_keys(tile, id, 6, choose, t, window);
    return std::move(tile)
        .child(std::move(thumb))
        .child(div()
                   .text_size(11)
                   .truncate()
                   .text_colour(selected ? t.text[0]
                                         : tovik_gui_next::motion::mix(t.text[2], t.text[0], fade))
                   .child(tovik_print_core::english::name(theme)));
}

Element PrintTemplateView::render_field(const ThemeField& field, Window& window, App& app) const {
    const Tokens t = Tokens::current(app);
    const std::string label = tovik_print_core::english::label(*config_->chosen(), field);
    if (field.kind == FieldKind::Switch) {
        const bool on = config_->is_on(field);
        auto weak_config = config_.downgrade();
        return div()
            .with_id("row-" + field.key)
            .flex_row()
            .fixed()
            .items(tovik_ui::Align::Center)
            .gap(8)
            .child(div().flexible().text_size(12).child(label))
            .child(tovik_gui_next::parts::switch_::Switch::make("field-" + field.key, on)
                       .on_click([weak_config, key = field.key, on](const tovik_ui::ClickEvent&,
                                                                    Window&, App& app) {
                           if (auto config = weak_config.upgrade())
                               PrintConfig::set_value(*config, key, on ? "false" : "true", app);
                       })
                       .into_element());
    }
    const FieldInput* editor = input(field.key);
    auto row = div().with_id("row-" + field.key).flex_col().fixed().gap(4);
    if (!editor) return row;
    row.child(div().text_size(11).text_colour(t.text[1]).child(label));
    auto line = div().flex_row().items(tovik_ui::Align::Center).gap(4);
    if (field.kind == FieldKind::Colour) line.child(render::swatch(config_.get(), field, t));
    line.child(div().flexible().child(tovik_ui::text_input(editor->state, window, app)));
    if (field.kind == FieldKind::Image && !editor->area()) {
        auto weak = self_;
        line.child(
            tovik_gui_next::parts::button::IconButton{.id = "pick-" + field.key,
                                                      .icon = Icon::FolderOpen}
                .tooltip(tovik_gui_next::parts::tooltip::Tip::text_builder("Choose an image file"))
                .on_click(tovik_ui::listener(
                    weak, [key = field.key](PrintTemplateView& v, const tovik_ui::ClickEvent&,
                                            Window&, App& app) { v.pick(key, app); }))
                .into_element());
    }
    row.child(std::move(line));
    if (editor->refusal)
        row.child(div()
                      .with_id("refusal-" + field.key)
                      .text_size(11)
                      .text_colour(t.danger)
                      .child(*editor->refusal));
    return row;
}

}  // namespace tovik_document_view_printtemplate
