#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/tokens/contrast.hpp>

#include <algorithm>
#include <cmath>

namespace tovik_gui_next::tokens::contrast {

Hsla hsl(std::uint32_t rgb) { return Hsla::from_hex(rgb); }

Hsla over(Hsla base, Hsla colour) { return motion::mix(base, colour.with_alpha(1), colour.a); }

namespace {
float linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
}  // namespace

// WCAG 2.x, "relative luminance" and "contrast ratio".
float luminance(Hsla c) {
    const auto v = c.to_rgba();
    return 0.2126f * linear(v.r) + 0.7152f * linear(v.g) + 0.0722f * linear(v.b);
}

float contrast(Hsla a, Hsla b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

}  // namespace tovik_gui_next::tokens::contrast
