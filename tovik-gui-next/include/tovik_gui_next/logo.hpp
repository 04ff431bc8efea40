#pragma once

// The vector logo mark: a circle and three open strokes that draw themselves
// on as `drawn` goes from 0 to 1.

#include <tovik_gui_next/parts/part.hpp>

#include <tovik_ui/paint.hpp>

namespace tovik_gui_next::logo {

struct Logo {
    tovik_ui::Hsla colour;
    float size = 48;
    float drawn = 1;
    float turn = 0;
    float weight = 1;

    Logo with_drawn(float value) const;  // clamped to 0..1
    tovik_ui::Element render(tovik_ui::Window&, tovik_ui::App&) &&;
    tovik_ui::Element into_element() && { return parts::into_element(std::move(*this)); }
};

// Stroke lengths in the unit square, in drawing order, and their sum.
inline constexpr float LENGTHS[4] = {3.05836f, 0.95739f, 1.95904f, 0.84137f};
inline constexpr float TOTAL = 6.81616f;

// How much of stroke k is drawn at a progress (0 to 1).
float stroke_progress(std::size_t k, float drawn);
void paint(tovik_ui::Rect bounds, const Logo& logo, tovik_ui::Painter& painter);

}  // namespace tovik_gui_next::logo
