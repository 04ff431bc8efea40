#pragma once

namespace tovik_gui_next::motion::curve {

// A cubic Bézier easing curve from (0, 0) to (1, 1) with inner control points
// (x1, y1) and (x2, y2), as CSS timing functions.
struct CubicBezier {
    float x1, y1, x2, y2;
    // y at x: Newton's method on the curve's x from t = x, then bisection.
    float eval(float x) const;
};

}  // namespace tovik_gui_next::motion::curve
