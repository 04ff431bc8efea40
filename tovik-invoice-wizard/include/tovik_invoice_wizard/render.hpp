#pragma once

// The wizard's field grid: the shown fields of a filling, one field with its
// label, control and "missing" row, and the grid of three fields to a row.

#include <tovik_invoice_wizard/draft.hpp>

#include <tovik_gui_next/tokens.hpp>

#include <tovik_ui/element.hpp>

#include <set>
#include <span>
#include <string_view>
#include <vector>

namespace tovik_invoice_wizard::render {

using tovik_gui_next::tokens::Tokens;

// The shown fields of the filling in field order; fields without an editor
// (hidden ones and values the wizard fills itself) are not drawn. A field
// whose key is among `marked` (`WizardView::marked`) reads "missing".
std::vector<tovik_ui::Element> fields(const Tokens& t, const draft::Filling& filling,
                                      const std::set<std::string>& marked, tovik_ui::Window& window,
                                      tovik_ui::App& app);

// One field: the term's name (with "*" when required), its control and a row
// reading "missing" when marked, kept when empty so marks do not move fields.
tovik_ui::Element render_field(const Tokens& t, const draft::Filling& filling,
                               const draft::Field& field, bool missing, tovik_ui::Window& window,
                               tovik_ui::App& app);

// Rows of three equal cells, the last row filled up with empty cells.
tovik_ui::Element grid(std::vector<tovik_ui::Element> elements);

}  // namespace tovik_invoice_wizard::render
