#pragma once

// The base colours of the four schemes in dark and light mode.

#include <array>
#include <cstdint>

namespace tovik_gui_next::tokens::scheme {

// Packed 0xRRGGBB values in this order: text 0..3, surface 0..5, accent,
// counterpart, success, warning, danger, second accent, line 0..2.
struct Set {
    std::array<std::uint32_t, 19> colours;
};

inline constexpr std::uint8_t SCHEMES = 4;

// The set of a scheme (0 to 3; others fall back to 0) and mode.
const Set& set(std::uint8_t scheme, bool light);

}  // namespace tovik_gui_next::tokens::scheme
