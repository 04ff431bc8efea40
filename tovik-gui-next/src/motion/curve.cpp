#include <tovik_gui_next/motion/curve.hpp>

#include <algorithm>
#include <cmath>

namespace tovik_gui_next::motion::curve {

float CubicBezier::eval(float x) const {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    const float cx = 3 * x1, bx = 3 * (x2 - x1) - cx, ax = 1 - cx - bx;
    const float cy = 3 * y1, by = 3 * (y2 - y1) - cy, ay = 1 - cy - by;
    auto X = [&](float t) { return ((ax * t + bx) * t + cx) * t; };
    auto dX = [&](float t) { return 3 * ax * t * t + 2 * bx * t + cx; };
    auto Y = [&](float t) { return ((ay * t + by) * t + cy) * t; };
    float t = x;
    bool found = false;
    for (int i = 0; i < 8; ++i) {
        const float err = X(t) - x;
        if (std::abs(err) < 1e-6f) {
            found = true;
            break;
        }
        const float slope = dX(t);
        if (std::abs(slope) < 1e-6f) break;
        t -= err / slope;
    }
    if (!found) {
        float lo = 0, hi = 1;
        t = x;
        for (int i = 0; i < 32; ++i) {
            const float err = X(t) - x;
            if (std::abs(err) < 1e-6f) break;
            if (err > 0)
                hi = t;
            else
                lo = t;
            t = (lo + hi) / 2;
        }
    }
    return std::clamp(Y(t), 0.f, 1.f);
}

}  // namespace tovik_gui_next::motion::curve
