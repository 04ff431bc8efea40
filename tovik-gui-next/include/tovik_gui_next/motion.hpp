#pragma once

// Colour interpolation and the global animation speed factor.

#include <tovik_ui/app.hpp>
#include <tovik_ui/color.hpp>

#include <optional>
#include <string_view>

namespace tovik_gui_next::motion {

using tovik_ui::Hsla;

// Premultiplied-alpha blend from a (t = 0) to b (t = 1); t is clamped.
Hsla mix(Hsla a, Hsla b, float t);
// Interpolation with the hue taking the shorter way round the circle.
Hsla spin(Hsla a, Hsla b, float t);

// The speed factor, read from TOVIK_MOTION_SCALE on first use: a decimal number
// clamped to 0.05..50, 1 when unset or unreadable.
float speed_scale();
// The factor a value of the variable gives (nullopt: unset).
float speed_from(std::optional<std::string_view> value);

// Whether reduced motion is in force: looping decorations then stand still at
// their first phase and ask for no frames. Off unless set.
struct ReducedMotion {
    bool on = false;
};
bool reduced(tovik_ui::App& app);
// Whether to reduce motion from the start: TOVIK_REDUCED_MOTION when set
// ("1", "true", "yes", "on" or "0", "false", "no", "off"), else the desktop's
// setting where there is one (`gtk-enable-animations` in the GTK settings of
// the user's configuration folder), else off.
bool reduced_at_start();
// The choice from the variable's value and the text of a GTK settings file
// (nullopt: unset, none).
bool reduced_from(std::optional<std::string_view> variable,
                  std::optional<std::string_view> gtk_settings);

}  // namespace tovik_gui_next::motion
