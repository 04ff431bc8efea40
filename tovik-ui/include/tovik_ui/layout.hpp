#pragma once

// The flex layout of our own. Boxes lay their children out along a row or a
// column: a child starts from its basis (or its size, or its content) and the
// free space is shared by the grow factors, or taken back by the shrink factors
// weighted by the basis, within each child's minimum and maximum; gaps, padding
// and borders are kept; the cross axis stretches or aligns. An automatic minimum
// is 0. Absolute children are placed by their insets in the parent's padding
// box; anchored elements at their parent's origin, kept inside the window.

#include <tovik_ui/element.hpp>

namespace tovik_ui {

// Replaces every component element by what it renders.
void expand_components(Element& root, Window& window, App& app);

// Lays the tree out in a viewport of the given size; the root fills it.
void layout_tree(Element& root, Size viewport, TextSystem& text, const TextStyle& root_style);

// The text style of a child of a box with this style.
TextStyle inherit(const TextStyle& parent, const Style& style);

}  // namespace tovik_ui
