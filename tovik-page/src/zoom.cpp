#include <tovik_page/zoom.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace tovik_page::zoom {

namespace {
constexpr std::array<float, 8> LADDER = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 3.0f, 4.0f};
}

float Zoom::step(float factor, bool up) {
    if (up) {
        for (float rung : LADDER)
            if (rung > factor) return rung;
        return LADDER.back();
    }
    for (auto it = LADDER.rbegin(); it != LADDER.rend(); ++it)
        if (*it < factor) return *it;
    return LADDER.front();
}

std::string Zoom::label(float factor) {
    return fmt::format("{:.0f} %", static_cast<double>(factor) * 100.0);
}

float Zoom::swipe(float delta) {
    const float old = value;
    if (std::isnan(delta)) return 1;
    float next = old * std::exp(delta / 200.0f);
    // An event of absurd strength saturates instead of overflowing.
    if (!std::isfinite(next)) next = MAX;
    value = std::clamp(next, MIN, MAX);
    return value / old;
}

float Zoom::raster(float factor) { return std::clamp(2.0f * factor, 2.0f, 4.0f); }

bool Zoom::fitted(float factor) { return std::abs(factor - 1.0f) * 100.0f < 0.5f; }

}  // namespace tovik_page::zoom
