#pragma once

// Packed RGB to HSLA, compositing, and WCAG 2 relative luminance and contrast.

#include <tovik_ui/color.hpp>

#include <cstdint>

namespace tovik_gui_next::tokens::contrast {

using tovik_ui::Hsla;

Hsla hsl(std::uint32_t rgb);
// The colour made opaque and laid over the base by its own alpha.
Hsla over(Hsla base, Hsla colour);
// WCAG 2 relative luminance (alpha ignored).
float luminance(Hsla c);
// WCAG 2 contrast ratio, 1 to 21.
float contrast(Hsla a, Hsla b);

}  // namespace tovik_gui_next::tokens::contrast
