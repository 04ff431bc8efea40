#pragma once

// The page tools shared by the paged previews: the find and zoom actions with
// their keys, the page frame with its find highlights, and the scroll moves
// after a zoom gesture or onto a find hit.

#include <tovik_page/search.hpp>
#include <tovik_page/strip.hpp>
#include <tovik_page/zoom.hpp>

#include <tovik_gui_next/tokens.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/image.hpp>
#include <tovik_ui/window.hpp>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tovik_page {

inline constexpr std::string_view FIND = "tovik_page::Find";
inline constexpr std::string_view ZOOM_IN = "tovik_page::ZoomIn";
inline constexpr std::string_view ZOOM_OUT = "tovik_page::ZoomOut";
inline constexpr std::string_view ZOOM_FIT = "tovik_page::ZoomFit";

// Binds "secondary-f" to Find, "secondary-+", "secondary-=" and
// "secondary-shift-=" to ZoomIn, "secondary--" to ZoomOut and "secondary-0" to
// ZoomFit, once, without key context.
void init(tovik_ui::App& app);

// Raster bound: a page image holds at most this many pixels; a larger request
// is drawn at the largest scale under it.
inline constexpr double MAX_RASTER_PIXELS = 64.0 * 1000 * 1000;
// The scale at which a page of width × height points fits the raster bound,
// at most `wanted`.
float bounded_scale(double width, double height, float wanted);

// The scroll position of a page area: the vertical one of the UI runtime's
// scroll handle and a horizontal one of its own, both as distances the content
// has moved up and left (never negative).
class PageScroll {
  public:
    const tovik_ui::ScrollHandle& handle() const { return handle_; }
    float x() const { return state_->x; }
    float y() const { return handle_.offset(); }
    // Both at once; the horizontal one is kept within the frame's overflow when
    // the area is drawn.
    void set(float x, float y);
    // The viewport's size and the page frame's bounds relative to the content's
    // origin as of the last layout.
    tovik_ui::Size viewport() const;
    std::optional<tovik_ui::Rect> frame() const;
    // The greatest offsets as of the last layout.
    float max_x() const;
    float max_y() const;

    // The page area: a column that scrolls vertically, clips horizontally and
    // moves the frame by the horizontal offset; wheel distances across move
    // the horizontal offset.
    tovik_ui::Element area(std::string id, float zoom, tovik_ui::Element frame) const;

  private:
    struct State {
        float x = 0;
        float applied_x = 0;  // the offset of the last drawn frame
    };
    tovik_ui::ScrollHandle handle_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The frame of one page image: `zoom` times its container's width, as high as
// the image's aspect ratio makes it, the image filling it. Highlights and marks
// are added as children positioned in fractions of the frame. Without an
// image the frame is empty and has the shape `aspect` (width over height)
// gives it, or a square.
tovik_ui::Element page_frame(const std::shared_ptr<const tovik_ui::RenderImage>& image, float zoom,
                             float aspect = 0);

// Gives a page image back to the windows' image stores and lets it go,
// keeping its width over height in `aspect` for the empty frame drawn in its
// place. Nothing happens without an image.
void set_image_aside(std::shared_ptr<const tovik_ui::RenderImage>& image, float& aspect,
                     tovik_ui::App& app);

// One box per hit on `page`: the current one in the accent at 0.45 with an
// accent border, the others in the cyan at 0.28.
std::vector<tovik_ui::Element> highlights(const search::Search& search, std::size_t page,
                                          const tovik_gui_next::tokens::Tokens& tokens);

// After the content was scaled by `ratio`, moves the offsets so that the
// content point under `point` (relative to the viewport's top-left corner)
// stays under it.
void zoom_at(PageScroll& scroll, tovik_ui::Point point, float ratio);
// Puts a hit of the shown page a third of the way into the viewport from the
// top and from the left, as far as the content allows.
void scroll_to(PageScroll& scroll, const search::Hit& hit);

}  // namespace tovik_page
