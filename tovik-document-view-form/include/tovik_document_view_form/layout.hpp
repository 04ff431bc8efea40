#pragma once

// Where each term and subgroup of a business group stands inside its card:
// rows of cells with width classes, small headings, slots for subgroup cards,
// tables with fixed columns, or the signed sum of the document totals. One
// constant table holds a shape for each of the 33 groups.

#include <tovik_format_en16931/form.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_document_view_form::layout {

enum class WidthClass : std::uint8_t { Wide = 0, Half = 1, Third = 2, Narrow = 3 };

// The flex sizes of a width class: basis, grow and largest width in px.
struct CellSize {
    float basis = 0;
    float grow = 0;
    float max_width = 0;
};
CellSize size_of(WidthClass width);

// A term, the scheme identifier shown with it (BT-29-1 beside BT-29), and a
// width class.
struct Cell {
    std::string_view term;
    std::string_view companion;  // empty: none
    WidthClass width = WidthClass::Half;
};

struct LayoutItem {
    enum class Kind : std::uint8_t { Heading, Row, Slot };
    Kind kind = Kind::Row;
    std::string_view text;        // Heading: the text; Slot: the group id
    std::span<const Cell> cells;  // Row
};

struct Column {
    std::string_view term;
    std::string_view label;
    float width = 0;
};

// One line of the totals: a term, the sign before its amount (empty, "−",
// "+" or "±") and its emphasis: 0 plain, 1 a rule above, 2 a double rule above
// and the label in weight 500.
struct SumLine {
    std::string_view term;
    std::string_view sign;
    std::uint8_t emphasis = 0;
};

struct GroupLayout {
    enum class Kind : std::uint8_t { Card, Sum, Table };
    std::string_view group;  // empty for the root
    Kind kind = Kind::Card;
    std::span<const LayoutItem> items;  // Card: the card; Table: the detail of a row
    std::span<const Column> columns;    // Table
    std::span<const SumLine> sums;      // Sum
};

// The 33 shapes: the root first, then BG-1 to BG-32.
std::span<const GroupLayout> all();
// The shape of a group id; none for an id without one.
const GroupLayout* of(std::string_view group_id);

// The group's own terms (not those of its subgroups) that the layout does not
// place, in field order.
std::vector<std::string_view> unplaced_terms(const tovik_format_en16931::form::FormGroup& group,
                                             const GroupLayout& layout);
// The ids of the group's subgroups that no slot of the layout places, each
// once, in the order of their first instance; empty for the root.
std::vector<std::string_view> unplaced_groups(const tovik_format_en16931::form::FormGroup& group,
                                              const GroupLayout& layout);
// Whether the term takes running prose (a text area): the seven prose terms,
// unless the term is a column of some table.
bool is_prose(std::string_view term_id);

}  // namespace tovik_document_view_form::layout
