#pragma once

#include <tovik_gui_next/motion/curve.hpp>

#include <tovik_ui/clock.hpp>
#include <tovik_ui/element.hpp>

#include <cstdint>
#include <functional>

namespace tovik_gui_next::motion::spec {

using curve::CubicBezier;

struct MotionSpec {
    CubicBezier curve;
    std::uint64_t duration = 0;  // ms
    std::uint64_t delay = 0;     // ms

    // (duration + delay) scaled by the speed factor.
    tovik_ui::Duration period() const;
    // Eased progress at linear progress u over the period; the delay is its
    // leading part, during which the value stays at the curve's start.
    float eased(float u) const;
    // A one-shot animation of the runtime lasting the period, eased as above.
    tovik_ui::Animation animation() const;
};

// The specs in use.
inline constexpr MotionSpec POPUP_ENTER{{0.25f, 0.1f, 0.25f, 1.0f}, 140, 0};
inline constexpr MotionSpec POPUP_EXIT{{0.25f, 0.1f, 0.25f, 1.0f}, 100, 0};
inline constexpr MotionSpec SIDEBAR{{0.0f, 0.0f, 0.58f, 1.0f}, 180, 0};
inline constexpr MotionSpec CARD_ENTER{{0.16f, 1.0f, 0.3f, 1.0f}, 220, 0};
inline constexpr MotionSpec START_MARK{{0.42f, 0.0f, 0.58f, 1.0f}, 1800, 0};
inline constexpr MotionSpec LOADER{{0.42f, 0.0f, 0.58f, 1.0f}, 1600, 0};
inline constexpr MotionSpec HOVER{{0.4f, 0.0f, 0.2f, 1.0f}, 150, 0};

}  // namespace tovik_gui_next::motion::spec
