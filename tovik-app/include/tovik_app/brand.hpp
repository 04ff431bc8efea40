#pragma once

// The product's colours: the band of colour that sweeps across the wordmark
// every 15 seconds, and the pink of the commands entry.

#include <tovik_gui_next/tokens.hpp>
#include <tovik_ui/clock.hpp>

#include <optional>

namespace tovik_app {

namespace brand {
// The colour of one point of the wordmark: the base colour, mixed towards an
// ink of the position's hue by a band whose front is at 2 × progress − 0.5;
// the base colour itself while no sweep runs.
tovik_ui::Hsla sweep_ink(const tovik_gui_next::tokens::Tokens& t, tovik_ui::Hsla base,
                         std::optional<float> progress, float position);

// The colour of one character of the start screen's SDK line at its place (0 at
// the first character, 1 at the last) and the sweep's phase (0 to 1): pink
// spots half a line apart that move towards the end by half the line per cycle,
// turning through the accent in between, a little lighter (dark appearance) or
// darker (light appearance) half-way.
tovik_ui::Hsla sdk_ink(const tovik_gui_next::tokens::Tokens& t, float place, float phase);
// The SDK line's sweep phase at an instant: the fractional part of the
// seconds since the start over the motion speed factor.
float sdk_phase_at(tovik_ui::Instant now, tovik_ui::Instant started);
}  // namespace brand

namespace commands {
// #C2005F in the light appearance, #FF4FB0 in the dark one.
tovik_ui::Hsla pink(const tovik_gui_next::tokens::Tokens& t);
}  // namespace commands

}  // namespace tovik_app
