#pragma once

// The widget theme painted from the colour tokens.

#include <tovik_gui_next/tokens.hpp>

#include <tovik_ui/theme.hpp>

namespace tovik_designsystem::theme {

// Writes the named widget colours and the highlight theme from the record.
void paint(tovik_ui::Theme& theme, const tovik_gui_next::tokens::Tokens& t);

}  // namespace tovik_designsystem::theme
