#pragma once

// The business terms each line of the invoice text carries, for the gutter of
// the XML view: "BT29" on the line of BT-29's value, "BT27+" on a line that
// holds BT-27 first and further terms after it.

#include <tovik_format_en16931/term_meta.hpp>
#include <tovik_ui/editor/line_labels.hpp>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_document_view_xml::mark {

// One value of one business term: where its value stands in the text.
struct TermPosition {
    std::size_t offset = 0;
    std::string_view term;  // "BT-29", "BT-29-1"; points into the compiled-in model
    friend bool operator==(const TermPosition&, const TermPosition&) = default;
};

// Collects one position per value of every term of a semantic invoice, in the
// order of the walk.
class Terms final : public tovik_format_en16931::term_meta::Visitor {
  public:
    void term(const tovik_format_en16931::term_meta::TermMeta& term,
              std::span<const tovik_format_en16931::value::Value> values) override;

    std::vector<TermPosition> positions;
};

// A label per line index (from 0); lines without a term have none.
using Labels = tovik_ui::editor::LineLabels;

// The labels of positions over `text`; a position behind the end of the text
// counts as on the last line.
Labels label_lines(std::vector<TermPosition> positions, std::string_view text);

// Reads the text as an invoice and labels its lines; a text that is not a
// readable invoice gets no labels.
Labels name_lines(std::string_view text);

}  // namespace tovik_document_view_xml::mark
