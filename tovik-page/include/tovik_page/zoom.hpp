#pragma once

// The zoom of a paged preview: the page's width as a multiple of the width
// available to it, moved along a ladder of fixed steps or freely by a gesture,
// and the raster scale a page image needs for it.

#include <string>

namespace tovik_page::zoom {

struct Zoom {
    static constexpr float MIN = 0.5f;
    static constexpr float MAX = 4.0f;

    float value = 1;

    // The next rung of 0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4 strictly above (up) or
    // below the factor; 4 (up) or 0.5 (down) when there is none.
    static float step(float factor, bool up);
    void step(bool up) { value = step(value, up); }

    // "{} %" with the factor times 100 without decimals.
    static std::string label(float factor);

    // Applies a gesture of strength `delta` (the factor grows by e^(delta/200),
    // kept within 0.5 and 4) and gives the new factor over the old one.
    float swipe(float delta);

    // The raster scale in pixels per point: twice the factor, at least 2 and
    // at most 4.
    static float raster(float factor);

    // Whether the factor is within half a percent of the fitted width.
    static bool fitted(float factor);
};

}  // namespace tovik_page::zoom
