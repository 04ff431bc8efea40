#include <tovik_page/strip.hpp>
#include <tovik_page/zoom.hpp>

#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/status_bar.hpp>
#include <tovik_gui_next/parts/tooltip.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace tovik_page {

std::string_view renderer_name(Renderer r) { return r == Renderer::Native ? "Native" : "Portable"; }

namespace strip {

using tovik_gui_next::parts::button::Button;
using tovik_gui_next::parts::button::IconButton;
using tovik_gui_next::parts::button::Variant;
using tovik_gui_next::parts::tooltip::Tip;
using zoom::Zoom;

void change_zoom(Paged& view, ZoomChange change, tovik_ui::App& app) {
    const float factor =
        change == ZoomChange::Fit ? 1.0f : Zoom::step(view.zoom(), change == ZoomChange::In);
    view.set_zoom(factor);
    const auto position = view.page_position();
    const auto scale = view.rendered_scale();
    if (position && scale && Zoom::raster(factor) > *scale) view.redraw(position->page, app);
}

std::optional<std::size_t> flip_target(PagePosition at, long delta) {
    const long long last = at.pages == 0 ? 0 : static_cast<long long>(at.pages) - 1;
    const long long wanted = static_cast<long long>(at.page) + delta;
    const auto target = static_cast<std::size_t>(std::clamp(wanted, 0LL, std::max(last, 0LL)));
    if (target == at.page) return std::nullopt;
    return target;
}

void flip(Paged& view, long delta, tovik_ui::App& app) {
    const auto position = view.page_position();
    if (!position) return;
    if (auto target = flip_target(*position, delta)) view.redraw(*target, app);
}

std::string id(std::string_view prefix, std::string_view name) {
    return fmt::format("{}-{}", prefix, name);
}

tovik_ui::Element flip_button(std::string_view prefix, std::string_view name,
                              tovik_gui_next::icon::Icon icon, std::string_view tooltip, long delta,
                              Act act) {
    IconButton b{.id = id(prefix, name), .icon = icon, .variant = Variant::Quiet};
    return std::move(b)
        .tooltip(Tip::text_builder(tooltip))
        .on_click([act = std::move(act), delta](const tovik_ui::ClickEvent&, tovik_ui::Window&,
                                                tovik_ui::App& app) {
            act([delta](Paged& v, tovik_ui::App& a) { flip(v, delta, a); }, app);
        })
        .into_element();
}

tovik_ui::Element step_button(std::string_view prefix, std::string_view name,
                              tovik_gui_next::icon::Icon icon, float zoom, std::string_view tooltip,
                              bool up, Act act, bool small) {
    IconButton b{.id = id(prefix, name), .icon = icon, .variant = Variant::Quiet};
    b.small = small;
    b.disabled = up ? !(zoom < Zoom::MAX) : !(zoom > Zoom::MIN);
    return std::move(b)
        .tooltip(Tip::text_builder(tooltip))
        .on_click([act = std::move(act), up](const tovik_ui::ClickEvent&, tovik_ui::Window&,
                                             tovik_ui::App& app) {
            act(
                [up](Paged& v, tovik_ui::App& a) {
                    change_zoom(v, up ? ZoomChange::In : ZoomChange::Out, a);
                },
                app);
        })
        .into_element();
}

std::vector<tovik_ui::Element> page_strip(std::string_view prefix,
                                          std::optional<PagePosition> position, Act act,
                                          tovik_ui::App& app) {
    std::vector<tovik_ui::Element> out;
    if (!position) return out;
    using tovik_gui_next::icon::Icon;
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    out.push_back(flip_button(prefix, "prev-page", Icon::ChevronLeft, "Page back", -1, act));
    out.push_back(tovik_gui_next::parts::status_bar::status_item(
        t, fmt::format("Page {} / {}", position->page + 1, position->pages)));
    out.push_back(flip_button(prefix, "next-page", Icon::ChevronRight, "Next page", 1, act));
    return out;
}

std::vector<tovik_ui::Element> zoom_strip(std::string_view prefix, float zoom, Act act,
                                          tovik_ui::App&) {
    using tovik_gui_next::icon::Icon;
    std::vector<tovik_ui::Element> out;
    out.push_back(step_button(prefix, "zoom-out", Icon::Minus, zoom, "Smaller (⌘−)", false, act));
    out.push_back(
        Button::make(id(prefix, "zoom-fit"), Zoom::label(zoom))
            .variant(Variant::Quiet)
            .small(true)
            .disabled(Zoom::fitted(zoom))
            .tooltip(Tip::text_builder("Fit the width (⌘0)"))
            .on_click([act](const tovik_ui::ClickEvent&, tovik_ui::Window&, tovik_ui::App& app) {
                act([](Paged& v, tovik_ui::App& a) { change_zoom(v, ZoomChange::Fit, a); }, app);
            })
            .into_element());
    out.push_back(step_button(prefix, "zoom-in", Icon::Plus, zoom, "Bigger (⌘+)", true, act));
    return out;
}

}  // namespace strip
}  // namespace tovik_page
