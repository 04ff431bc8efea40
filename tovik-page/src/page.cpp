#include <tovik_page/page.hpp>

#include <tovik_common/fatal.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tovik_page {

void init(tovik_ui::App& app) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> KEYS = {{
        {"secondary-f", FIND},
        {"secondary-+", ZOOM_IN},
        {"secondary-=", ZOOM_IN},
        {"secondary-shift-=", ZOOM_IN},
        {"secondary--", ZOOM_OUT},
        {"secondary-0", ZOOM_FIT},
    }};
    for (const auto& [keys, action] : KEYS)
        if (!app.keymap().bind(keys, std::string(action)))
            tovik_common::fatal("tovik_page::init: a key binding does not parse");
}

float bounded_scale(double width, double height, float wanted) {
    const double area = std::abs(width * height);
    if (!(area > 0) || !std::isfinite(area)) return wanted;
    const double wanted_pixels = area * static_cast<double>(wanted) * wanted;
    if (wanted_pixels <= MAX_RASTER_PIXELS) return wanted;
    // Rounded up to whole pixels on both axes, so stay a little under.
    const double scale = std::sqrt(MAX_RASTER_PIXELS / area) * 0.999;
    return static_cast<float>(scale);
}

// --- scrolling

void PageScroll::set(float x, float y) {
    state_->x = std::max(0.0f, x);
    handle_.set_offset(std::max(0.0f, y));
}

tovik_ui::Size PageScroll::viewport() const {
    const auto b = handle_.viewport_bounds();
    return b.size;
}

std::optional<tovik_ui::Rect> PageScroll::frame() const {
    auto b = handle_.child_bounds(0);
    if (!b) return std::nullopt;
    // Undo the frame's own shift so the bounds do not move with the offset.
    b->origin.x += state_->applied_x;
    return b;
}

float PageScroll::max_x() const {
    const auto f = frame();
    if (!f) return 0;
    return std::max(0.0f, f->right() - viewport().width);
}

float PageScroll::max_y() const {
    return std::max(0.0f, handle_.content_height() - viewport().height);
}

tovik_ui::Element PageScroll::area(std::string id, float zoom, tovik_ui::Element frame) const {
    // The frame's overflow across, as of the last layout's width.
    const float width = handle_.viewport_bounds().size.width;
    const float overflow = std::max(0.0f, (zoom - 1.0f) * width);
    state_->x = std::clamp(state_->x, 0.0f, overflow);
    state_->applied_x = zoom > 1.0f ? state_->x : 0.0f;
    auto column =
        tovik_ui::div().with_id(std::move(id)).flex_col().grow(1).shrink(1).basis(tovik_ui::px(0));
    column.overflow_hidden().track_scroll(handle_).padding(tovik_ui::Edges::all(12));
    if (zoom > 1.0f)
        frame.margin(tovik_ui::Edges{0, 0, 0, -state_->applied_x});
    else
        column.items(tovik_ui::Align::Center);
    auto state = state_;
    return std::move(column)
        .on_scroll([state, width, zoom](const tovik_ui::ScrollEvent& ev, tovik_ui::Window& w,
                                        tovik_ui::App&) {
            const float dx = ev.pixels_x() != 0   ? ev.pixels_x()
                             : ev.modifiers.shift ? ev.pixels_y()
                                                  : 0.0f;
            if (dx == 0) return;
            const float overflow = std::max(0.0f, (zoom - 1.0f) * width);
            state->x = std::clamp(state->x + dx, 0.0f, overflow);
            ev.stop_propagation();
            w.request_frame();
        })
        .child(std::move(frame));
}

tovik_ui::Element page_frame(const std::shared_ptr<const tovik_ui::RenderImage>& image, float zoom,
                             float shape) {
    const float aspect = image && image->width > 0 && image->height > 0
                             ? static_cast<float>(image->width) / static_cast<float>(image->height)
                         : shape > 0 ? shape
                                     : 1.0f;
    // Sized by a measured child: a box's height cannot follow its width otherwise.
    auto spacer = tovik_ui::custom(
        [aspect](tovik_ui::Size available, const tovik_ui::LayoutCx&) {
            const float w = std::isfinite(available.width) ? available.width : 0.0f;
            return tovik_ui::Size{w, w / aspect};
        },
        [](tovik_ui::Rect, tovik_ui::PaintCx&) {});
    auto picture = tovik_ui::img(image)
                       .absolute()
                       .top(tovik_ui::px(0))
                       .left(tovik_ui::px(0))
                       .w(tovik_ui::percent(100))
                       .h(tovik_ui::percent(100));
    return tovik_ui::div()
        .relative()
        .flex_col()
        .w(tovik_ui::percent(zoom * 100))
        .fixed()
        .child(std::move(spacer))
        .child(std::move(picture));
}

void set_image_aside(std::shared_ptr<const tovik_ui::RenderImage>& image, float& aspect,
                     tovik_ui::App& app) {
    if (!image) return;
    if (image->width > 0 && image->height > 0)
        aspect = static_cast<float>(image->width) / static_cast<float>(image->height);
    app.drop_image(image->id);
    image.reset();
}

std::vector<tovik_ui::Element> highlights(const search::Search& search, std::size_t page,
                                          const tovik_gui_next::tokens::Tokens& tokens) {
    std::vector<tovik_ui::Element> out;
    for (std::size_t i = 0; i < search.hits.size(); ++i) {
        const auto& hit = search.hits[i];
        if (hit.page != page) continue;
        auto box = tovik_ui::div()
                       .absolute()
                       .left(tovik_ui::percent(hit.x * 100))
                       .top(tovik_ui::percent(hit.top * 100))
                       .w(tovik_ui::percent(hit.width * 100))
                       .h(tovik_ui::percent(hit.height * 100))
                       .rounded(2);
        if (i == search.current)
            box.bg(tokens.accent.with_alpha(0.45f)).border(tovik_ui::Edges::all(1), tokens.accent);
        else
            box.bg(tokens.second_accent.with_alpha(0.28f));
        out.push_back(std::move(box));
    }
    return out;
}

void zoom_at(PageScroll& scroll, tovik_ui::Point point, float ratio) {
    const auto frame = scroll.frame();
    if (!frame) return;
    // With o the offset and c the frame's unmoved origin, the content point under
    // the pointer is (p - c + o); scaled by the ratio it must stay at p.
    auto moved = [ratio](float p, float c, float o) { return c - p + (p - c + o) * ratio; };
    scroll.set(moved(point.x, frame->left(), scroll.x()), moved(point.y, frame->top(), scroll.y()));
}

void scroll_to(PageScroll& scroll, const search::Hit& hit) {
    const auto frame = scroll.frame();
    if (!frame) return;
    const auto view = scroll.viewport();
    const float x = hit.x * frame->size.width - view.width / 3;
    const float y = hit.top * frame->size.height - view.height / 3;
    auto within = [](float v, float most) {
        return std::clamp(v, 0.0f, std::isfinite(most) ? std::max(most, 0.0f) : 0.0f);
    };
    scroll.set(within(x, scroll.max_x()), within(y, scroll.max_y()));
}

}  // namespace tovik_page
