#pragma once

// A view showing every part of the design system once, for the gallery
// pictures, the pixel checks and the real-window test.

#include <tovik_ui/window.hpp>

namespace tovik_gui_next::gallery {

// Known places of the gallery (logical pixels) for pixel checks.
inline constexpr tovik_ui::Size SIZE{1760, 1000};
inline constexpr tovik_ui::Point BACKGROUND{1750, 990};

tovik_ui::Element gallery(tovik_ui::Window& window, tovik_ui::App& app);

// Builds a form of `fields` labelled fields (two texts each) on the window's
// surface: the benchmark's frame.
tovik_ui::Element form(tovik_ui::App& app, int fields);

}  // namespace tovik_gui_next::gallery
