#pragma once

// Colours: HSLA with every component a float from 0 to 1 (the hue as a
// fraction of the full circle), and their RGB form for painting.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tovik_ui {

struct Rgba {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct Hsla {
    float h = 0;
    float s = 0;
    float l = 0;
    float a = 0;

    Hsla with_alpha(float alpha) const { return {h, s, l, alpha}; }
    Rgba to_rgba() const;
    // RGB (each 0..1) to HSL: hue from the largest channel, saturation 0 at
    // lightness exactly 0 or 1.
    static Hsla from_rgba(Rgba c);
    // A packed 0xRRGGBB value, opaque.
    static Hsla from_hex(std::uint32_t rgb);
    // Hex text: "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa" (digits in either
    // case, a short digit standing for itself twice); nothing for other text.
    static std::optional<Hsla> parse_hex(std::string_view text);
    friend bool operator==(const Hsla&, const Hsla&) = default;
};

inline constexpr Hsla transparent() { return {0, 0, 0, 0}; }
inline constexpr Hsla black() { return {0, 0, 0, 1}; }
inline constexpr Hsla white() { return {0, 0, 1, 1}; }

// 8-bit channels of a colour: each clamped to 0..1, times 255, rounded half away
// from zero.
struct Rgba8 {
    std::uint8_t r, g, b, a;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};
Rgba8 to_rgba8(Hsla c);

}  // namespace tovik_ui
