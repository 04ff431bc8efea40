#pragma once

// Shared pieces of the form's drawing, for every view that lays out business
// terms the way the form does: the header line of a group, the small headings
// between rows, the note that stands where no input can be, the rules above
// emphasised totals, the mark on the active field, the control of a field
// editor, and the lookup of a term's field inside a group instance.

#include <tovik_document_fields/fields.hpp>
#include <tovik_format_en16931/form.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/window.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tovik_document_view_form::render::chrome {

using tovik_format_en16931::form::FormField;
using tovik_format_en16931::form::FormGroup;
using tovik_gui_next::tokens::Tokens;

// The first field with the term id and the instance that holds it: the
// group's own fields first, then each subgroup, depth first.
std::optional<std::pair<const FormGroup*, const FormField*>> find_owned(const FormGroup& group,
                                                                        std::string_view term);

struct HeaderLine {
    std::string title;
    std::string_view id;  // empty for the root
    std::size_t filled = 0;
    std::size_t total = 0;
    bool large = false;
    bool present = true;
    bool required = false;
};

// Adds the header row: id, title, "Required", "not in the document", counts.
tovik_ui::Element header_line(tovik_ui::Element element, const Tokens& t, const HeaderLine& h);
// The text in tracked capitals, 10 px, muted.
tovik_ui::Element heading(const Tokens& t, std::string_view text);
// A padded row holding a hint where no input can be.
tovik_ui::Element note_row(const Tokens& t, std::string_view text);
// One line of text in the inherited size and colour at a font weight, cut
// with an ellipsis where it does not fit.
tovik_ui::Element weighted(std::string_view text, int weight);
// Adds one hairline 158 px wide, or two for emphasis 2; nothing for 0.
tovik_ui::Element rule(tovik_ui::Element element, const Tokens& t, std::uint8_t emphasis);

// Where the active field's mark was last painted, in window coordinates.
using MarkCell = std::shared_ptr<std::optional<tovik_ui::Rect>>;
// The element with the active mark behind it, 4 px beyond it on every side
// with 6 px corners; each paint writes the marked bounds into the cell.
tovik_ui::Element mark_field(tovik_ui::Element element, const Tokens& t, const MarkCell& cell);

// The toolkit's control of an editor in 13 px: a text input or text area, a
// date picker or a searchable select. A suffix (a currency) stands at the
// end of a single-line input. A text input that cannot be written is drawn
// in its own disabled state (the caller disables it); a date picker or a
// select that cannot be written is covered, faded and takes no pointer.
tovik_ui::Element control(const tovik_document_fields::Editor& editor, const Tokens& t,
                          std::optional<std::string_view> suffix, bool writable,
                          tovik_ui::Window& window, tovik_ui::App& app);

}  // namespace tovik_document_view_form::render::chrome
