#pragma once

// Reading and storing the appearance global.

#include <tovik_gui_next/tokens.hpp>

namespace tovik_gui_next::tokens::current {

// The stored appearance, or dark scheme 0 while none is stored.
Appearance current(tovik_ui::App& app);
std::uint8_t scheme(tovik_ui::App& app);
// Stores the scheme, keeping the stored light flag.
void set_scheme(tovik_ui::App& app, std::uint8_t scheme);
// Stores the light flag, keeping the stored scheme.
void set_mode(tovik_ui::App& app, bool light);

}  // namespace tovik_gui_next::tokens::current
