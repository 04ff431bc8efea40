#pragma once

// The field editor: the input for one business term, shared by the form view,
// the commands view and the wizard. It chooses the control that suits a term
// and its value (text, multi-line text, number, date, a choice from the term's
// code list), shows a text in it and gives back the exact text to write.

#include <tovik_format_en16931/date.hpp>
#include <tovik_format_en16931/term_meta.hpp>

#include <tovik_ui/element.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tovik_document_fields {

using tovik_format_en16931::date::DateStyle;
using tovik_format_en16931::term_meta::TermMeta;

enum class Kind : std::uint8_t { Text, Number, Date, Code };

// The kind for a term and its current value: a value that does not fit the
// control of the term's type is offered as plain text.
Kind kind_of(const TermMeta& term, std::string_view value);

// The numeric test of number inputs: one leading "-" at most, then ASCII
// digits with at most one "." or "," among them; no digit is required.
bool looks_numeric(std::string_view text);

// One entry of a code choice: the code as written and "{code} — {name}".
struct CodeItem {
    std::string code;
    std::string title_;
    const std::string& title() const { return title_; }
    // The entries of the list bound to the term (an owned copy), built once
    // per list for the life of the process; empty for a term without a list.
    static std::vector<CodeItem> list(std::string_view term_id);
    // Whether a search query (any case) occurs in the title.
    bool answers(std::string_view query) const;
};

struct EditorOptions {
    std::string placeholder;
    bool multi_line = false;
};

// The state of each control; the views draw it with the matching element.
struct Line {
    std::string text;
    std::string placeholder;
};
struct Area {
    std::string text;
    std::string placeholder;
    // Rows shown: one per line of text, from 1 to 6.
    std::size_t rows() const;
};
struct Number {
    std::string text;
    std::string placeholder;
    // Takes the edit only when its result looks numeric.
    bool edit(std::string next);
};
struct DatePick {
    std::optional<tovik_format_en16931::date::Date> date;
    // "%d.%m.%Y", empty without a date.
    std::string shown() const;
};
struct CodeSelect {
    std::vector<CodeItem> items;
    std::optional<std::size_t> chosen;
    std::string query;
    // The entries whose title answers the query, in list order.
    std::vector<std::size_t> matches() const;
};

class Editor {
  public:
    using Control = std::variant<Line, Area, Number, DatePick, CodeSelect>;

    static Editor make(Kind kind, const TermMeta& term, std::string_view value,
                       const EditorOptions& options);

    // The value to write: trimmed text, "." for ",", the date in the style,
    // or the chosen code.
    std::string text(DateStyle style) const;
    void set_text(std::string_view text);
    const Control& control() const { return control_; }
    Control& control() { return control_; }
    const tovik_ui::FocusHandle& handle() const { return focus_; }

  private:
    Control control_;
    tovik_ui::FocusHandle focus_;
};

}  // namespace tovik_document_fields
