#pragma once

// The field editor: the input for one business term, shared by the form view,
// the commands view and the wizard. It chooses the control that suits a term
// and its value (text, multi-line text, number, date, a choice from the term's
// code list), shows a text in it and gives back the exact text to write.

#include <tovik_format_en16931/date.hpp>
#include <tovik_format_en16931/term_meta.hpp>

#include <tovik_ui/date_picker.hpp>
#include <tovik_ui/input.hpp>
#include <tovik_ui/select.hpp>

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
    // Whether a search query occurs in the title, both lower-cased.
    bool answers(std::string_view query) const;
};

// Makes the select entries of every code list, so that the code inputs of a
// form opened later find them made. For a thread of its own at start; editors
// may be made on other threads meanwhile.
void prepare_code_lists();

struct EditorOptions {
    std::string placeholder;  // of an empty text input
    bool multi_line = false;
    // The date picker and the code select keep their own texts: shown while
    // nothing is picked or chosen, and in the select's empty search field.
    std::string date_placeholder = {};
    std::string code_placeholder = {};
    std::string search_placeholder = {};
};

// The control of one term: each variant holds the toolkit state it is drawn
// from (dropping the editor drops the control). Views draw the state with the
// toolkit's element for it and subscribe to its events themselves.
class Editor {
  public:
    struct Line {
        tovik_ui::Entity<tovik_ui::TextInput> input;
    };
    // Grows from 1 to 6 rows.
    struct Area {
        tovik_ui::Entity<tovik_ui::TextInput> input;
    };
    // Refuses every edit whose result fails `looks_numeric`.
    struct Number {
        tovik_ui::Entity<tovik_ui::TextInput> input;
    };
    // Shows its date as "%d.%m.%Y".
    struct Date {
        tovik_ui::Entity<tovik_ui::DatePicker> picker;
    };
    // Searchable over the term's `CodeItem`s (value: the code).
    struct Code {
        tovik_ui::Entity<tovik_ui::Select> select;
    };
    using Control = std::variant<Line, Area, Number, Date, Code>;

    // The control for a term; callers pass the kind `kind_of` chose for the
    // same term and value. Nothing is reported for the value set here.
    static Editor make(Kind kind, const TermMeta& term, std::string_view value,
                       const EditorOptions& options, tovik_ui::Window& window, tovik_ui::App& app);

    // The value to write: trimmed text, "." for ",", the date in the style,
    // or the chosen code.
    std::string text(DateStyle style, tovik_ui::App& app) const;
    // Shows a text in the control (nothing when an input already holds it).
    void set_text(std::string_view text, tovik_ui::Window& window, tovik_ui::App& app);
    void focus(tovik_ui::Window& window, tovik_ui::App& app) const;
    // The focus handle that stands for the control now (an open select's
    // search field while its list is open).
    const tovik_ui::FocusHandle& handle(tovik_ui::App& app) const;
    bool is_focused(tovik_ui::Window& window, tovik_ui::App& app) const;
    // Keys typed into a date picker or a select's search and not taken yet
    // (the control tells of them with a `tovik_ui::TypingEvent`), and a
    // typed date that was refused and stays in its picker. A text input's
    // text is its value and holds nothing of the kind.
    bool holds_typed() const;
    bool holds_refused() const;
    // Takes them as Enter does; the control reports what it took.
    void take_typed(tovik_ui::Window& window, tovik_ui::App& app) const;

    const Control& control() const { return control_; }

  private:
    explicit Editor(Control c) : control_(std::move(c)) {}
    Control control_;
};

}  // namespace tovik_document_fields
