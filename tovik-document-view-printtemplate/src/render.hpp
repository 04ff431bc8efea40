#pragma once

// Drawing pieces of the print-template view that stand on their own.

#include <tovik_document_view_printtemplate/config.hpp>

#include <tovik_gui_next/tokens.hpp>

#include <tovik_ui/element.hpp>

namespace tovik_document_view_printtemplate::render {

// The width of a template tile and the height of its thumbnail (A4's
// proportions), and the gap between tiles.
inline constexpr float TILE_WIDTH = 128;
inline constexpr float THUMB_HEIGHT = 181;
inline constexpr float TILE_GAP = 8;

// The colour square of a colour field: filled with the colour its value (or,
// without one, its default) names in hex, trimmed; unfilled for other text.
tovik_ui::Element swatch(const PrintConfig& config, const ThemeField& field,
                         const tovik_gui_next::tokens::Tokens& t);

// How many tiles fit side by side in a width; at least one.
std::size_t tiles_per_row(float width);

}  // namespace tovik_document_view_printtemplate::render
