#pragma once

// The page tools shared by the paged previews: the find and zoom actions with
// their keys, the zoom ladder, the page renderers and the paged-view interface.

#include <tovik_ui/app.hpp>
#include <tovik_ui/window.hpp>

#include <optional>
#include <string_view>

namespace tovik_page {

inline constexpr std::string_view FIND = "tovik_page::Find";
inline constexpr std::string_view ZOOM_IN = "tovik_page::ZoomIn";
inline constexpr std::string_view ZOOM_OUT = "tovik_page::ZoomOut";
inline constexpr std::string_view ZOOM_FIT = "tovik_page::ZoomFit";

// Binds "secondary-f" to Find, "secondary-+", "secondary-=" and
// "secondary-shift-=" to ZoomIn, "secondary--" to ZoomOut and "secondary-0" to
// ZoomFit, once, without key context.
void init(tovik_ui::App& app);

// The page renderers: the portable one first, the platform's own second.
enum class Renderer : unsigned char { Portable, Native };
std::string_view renderer_name(Renderer r);

namespace zoom {
struct Zoom {
    // The next rung of 0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4 above (up) or below the factor.
    static float step(float factor, bool up);
    // Twice the factor, at least 2 and at most 4.
    static float raster(float factor);
};
}  // namespace zoom

namespace strip {
// A paged preview with the shared zoom and find-in-page bar.
class Paged {
  public:
    virtual ~Paged() = default;
    virtual float zoom() const = 0;
    virtual void set_zoom(float factor) = 0;
    // The raster scale the shown pages were drawn at; none without pages.
    virtual std::optional<float> rendered_scale() const = 0;
    // Renders the pages again at the raster scale of the current zoom.
    virtual void redraw(tovik_ui::App& app) = 0;
    virtual void find(tovik_ui::Window& window, tovik_ui::App& app) = 0;
    virtual void set_renderer(Renderer renderer, tovik_ui::App& app) = 0;
    // Drops the rendered page images.
    virtual void release(tovik_ui::App& app) = 0;
};
}  // namespace strip

}  // namespace tovik_page
