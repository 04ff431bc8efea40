#pragma once

// The paged-view interface the page tools reach a preview through, and the two
// strips of controls a paged view puts into its status bar: the page strip
// (page back, "Page {} / {}", next page) and the zoom strip (smaller, the fit
// button with the zoom label, bigger).

#include <tovik_gui_next/icon.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/window.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_page {

// The page renderers: the portable one first, the platform's own second.
enum class Renderer : unsigned char { Portable, Native };
std::string_view renderer_name(Renderer r);

namespace strip {

// The shown page (from 0) and the number of pages.
struct PagePosition {
    std::size_t page = 0;
    std::size_t pages = 0;
    friend bool operator==(const PagePosition&, const PagePosition&) = default;
};

// A view that shows one page of a paged document at a time.
class Paged {
  public:
    virtual ~Paged() = default;
    // None while the view shows no pages.
    virtual std::optional<PagePosition> page_position() const = 0;
    virtual float zoom() const = 0;
    virtual void set_zoom(float factor) = 0;
    // The raster scale of the shown page image; none without one.
    virtual std::optional<float> rendered_scale() const = 0;
    // Rasterises the page anew at the raster scale of the current zoom and
    // makes it the shown one.
    virtual void redraw(std::size_t page, tovik_ui::App& app) = 0;
    // Opens the find bar and focuses its query.
    virtual void find(tovik_ui::Window& window, tovik_ui::App& app) = 0;
    virtual void set_renderer(Renderer renderer, tovik_ui::App& app) = 0;
    // Drops the page image.
    virtual void release(tovik_ui::App& app) = 0;
};

enum class ZoomChange : unsigned char { In, Out, Fit };

// Sets the zoom (a step up or down, or exactly 1) and redraws the shown page
// when the new zoom needs a sharper raster than the one shown. It runs inside
// the view's update (see act_on).
void change_zoom(Paged& view, ZoomChange change, tovik_ui::App& app);

// The page a flip by `delta` leads to, kept within the pages; none when it is
// the shown page.
std::optional<std::size_t> flip_target(PagePosition at, long delta);
// Redraws the flip target, if any.
void flip(Paged& view, long delta, tovik_ui::App& app);

// "{prefix}-{name}".
std::string id(std::string_view prefix, std::string_view name);

// Runs an operation on the view if it is still there and notifies it.
using Act = std::function<void(const std::function<void(Paged&, tovik_ui::App&)>&, tovik_ui::App&)>;

template <class V>
Act act_on(const tovik_ui::Entity<V>& view) {
    return [weak = view.downgrade()](const std::function<void(Paged&, tovik_ui::App&)>& f,
                                     tovik_ui::App& app) {
        if (auto strong = weak.upgrade())
            app.update(*strong, [&](V& v, tovik_ui::App& a) { f(v, a); });
    };
}

// An icon button that moves the page by `delta`; never disabled.
tovik_ui::Element flip_button(std::string_view prefix, std::string_view name,
                              tovik_gui_next::icon::Icon icon, std::string_view tooltip, long delta,
                              Act act);
// An icon button that steps the zoom; disabled where the zoom cannot move on.
// A small one for a tight status bar.
tovik_ui::Element step_button(std::string_view prefix, std::string_view name,
                              tovik_gui_next::icon::Icon icon, float zoom, std::string_view tooltip,
                              bool up, Act act, bool small = false);

std::vector<tovik_ui::Element> page_strip(std::string_view prefix,
                                          std::optional<PagePosition> position, Act act,
                                          tovik_ui::App& app);
std::vector<tovik_ui::Element> zoom_strip(std::string_view prefix, float zoom, Act act,
                                          tovik_ui::App& app);

// Nothing while the view has no page position; else page back, the label and
// next page.
template <class V>
std::vector<tovik_ui::Element> page_strip(std::string_view prefix, const tovik_ui::Entity<V>& view,
                                          tovik_ui::App& app) {
    const Paged& paged = view.get();
    return page_strip(prefix, paged.page_position(), act_on(view), app);
}
// Smaller, the fit button and bigger, whether or not pages are shown.
template <class V>
std::vector<tovik_ui::Element> zoom_strip(std::string_view prefix, const tovik_ui::Entity<V>& view,
                                          tovik_ui::App& app) {
    const Paged& paged = view.get();
    return zoom_strip(prefix, paged.zoom(), act_on(view), app);
}

}  // namespace strip
}  // namespace tovik_page
