#pragma once

// Start of the design system, the appearance switch, and two helpers many views
// share.

#include <tovik_gui_next/tokens.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>

#include <optional>
#include <string_view>

namespace tovik_designsystem {

// Stores dark or light scheme 0 from TOVIK_APPEARANCE, paints the widget theme
// from the tokens and refreshes the windows. Once, before the first window.
void init(tovik_ui::App& app);
// Switches the appearance at run time, keeping the scheme.
void set_mode(bool light, tovik_ui::App& app);
// Light exactly when the value is "light".
bool light_from(std::optional<std::string_view> value);

// The mark on the active field or range: counterpart at 0.38 (light) or 0.9
// (dark) over surface 2.
tovik_ui::Hsla active_mark(const tovik_gui_next::tokens::Tokens& t);
// A centred one-line message that fills the free space of its parent.
tovik_ui::Element note(std::string_view text, tovik_ui::Hsla colour);

}  // namespace tovik_designsystem
