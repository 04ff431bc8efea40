#include <tovik_page/page.hpp>

#include <algorithm>
#include <array>

namespace tovik_page {

void init(tovik_ui::App& app) {
    auto& keys = app.keymap();
    keys.bind("secondary-f", std::string(FIND));
    keys.bind("secondary-+", std::string(ZOOM_IN));
    keys.bind("secondary-=", std::string(ZOOM_IN));
    keys.bind("secondary-shift-=", std::string(ZOOM_IN));
    keys.bind("secondary--", std::string(ZOOM_OUT));
    keys.bind("secondary-0", std::string(ZOOM_FIT));
}

std::string_view renderer_name(Renderer r) { return r == Renderer::Native ? "Native" : "Portable"; }

namespace zoom {

namespace {
constexpr std::array<float, 8> LADDER = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 3.0f, 4.0f};
}

float Zoom::step(float factor, bool up) {
    if (up) {
        for (float rung : LADDER)
            if (rung > factor + 1e-4f) return rung;
        return LADDER.back();
    }
    for (auto it = LADDER.rbegin(); it != LADDER.rend(); ++it)
        if (*it < factor - 1e-4f) return *it;
    return LADDER.front();
}

float Zoom::raster(float factor) { return std::clamp(2.0f * factor, 2.0f, 4.0f); }

}  // namespace zoom
}  // namespace tovik_page
