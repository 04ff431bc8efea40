#pragma once

// The colour record of one colour scheme in one mode, and the appearance global
// that says which one is current.

#include <tovik_ui/app.hpp>
#include <tovik_ui/color.hpp>

#include <array>
#include <cstdint>

namespace tovik_gui_next::tokens {

using tovik_ui::Hsla;

// The application-wide appearance: light flag and scheme number.
struct Appearance {
    bool light = false;
    std::uint8_t scheme = 0;
};

struct Tokens {
    std::array<Hsla, 6> surface;  // 0 deepest .. 5 highest
    std::array<Hsla, 4> text;     // primary, secondary, muted, faint
    Hsla accent;
    Hsla counterpart;
    Hsla ground;
    Hsla success;
    Hsla warning;
    Hsla danger;
    Hsla second_accent;
    std::array<Hsla, 3> line;  // border, strong, faint
    std::uint8_t scheme = 0;
    bool light = false;

    static Tokens of(std::uint8_t scheme, bool light);
    static Tokens current(tovik_ui::App& app);

    Hsla ink(float alpha) const;
    Hsla edge(float alpha) const;
    Hsla wash(float alpha) const;
    Hsla hovered(Hsla c) const;
    Hsla pressed(Hsla c) const;
    Hsla on(Hsla background) const;
    Hsla selected_fill() const;
    Hsla selected_accent() const;
};

}  // namespace tovik_gui_next::tokens
