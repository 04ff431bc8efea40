#pragma once

// The code editor: an entity of the runtime holding a text with its syntax
// highlighting, a cursor and selection, coloured marks, a gutter of line
// numbers or labels handed in per line, and a scroll position. Only the lines
// in view are shaped and painted; shaped lines are kept between frames. Byte
// offsets are UTF-8 inside; ranges handed in from outside are in UTF-16 code
// units, converted here.

#include <tovik_ui/color.hpp>
#include <tovik_ui/editor/buffer.hpp>
#include <tovik_ui/editor/line_labels.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/entity.hpp>
#include <tovik_ui/text_edit.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_ui {
class App;
class Platform;
}  // namespace tovik_ui

namespace tovik_ui::editor {

// A coloured byte range.
struct Mark {
    std::size_t start = 0;
    std::size_t end = 0;
    Hsla colour;
};

// A replacement of the UTF-16 range [start, end) by `text`.
struct Replacement {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string text;
};

// A line (from 0) and a column in UTF-16 code units within it.
struct Position {
    std::size_t line = 0;
    std::size_t column = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

enum class Gutter : unsigned char { LineNumbers, Labels };

// A run of text coloured by a capture of the language's highlight query.
struct Highlight {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string capture;
    friend bool operator==(const Highlight&, const Highlight&) = default;
};

// Emitted on the editor's entity when the user changed its text.
struct Changed {};

// What a key did to the editor.
enum class KeyResult : unsigned char { Ignored, Moved, Edited };

class CodeEditor {
  public:
    // An editor of the registered language of that name (plain text when none
    // is registered under it).
    explicit CodeEditor(std::string_view language = {}, std::string_view text = {});
    ~CodeEditor();
    CodeEditor(CodeEditor&&) noexcept;
    CodeEditor& operator=(CodeEditor&&) noexcept;

    const TextBuffer& buffer() const;
    std::string text() const;
    // A whole new value; the cursor keeps its byte offset where it still fits.
    // The undo history starts afresh.
    void set_text(std::string_view text);
    // The same with a text already cut into the buffer's chunks (on another
    // thread, for a long text).
    void set_buffer(TextBuffer buffer);
    // A whole new value as one step of the undo history (the part that differs
    // is replaced): undo brings the text before it back. The cursor stays on
    // its characters. False when the text is the same.
    bool replace_text(std::string_view text);
    // Replaces the UTF-16 range [start, end) (clamped to the text). Edits from
    // the program stay out of the undo history; the steps they keep clear of
    // can still be undone.
    void replace(std::size_t start, std::size_t end, std::string_view text);
    // Applies replacements from the end of the text towards its start, whatever
    // their order; false and nothing changed when two of them overlap or one
    // lies outside the text.
    bool replace_all(std::vector<Replacement> replacements);

    // The undo history of typing, deleting, pasting and `replace_text` (none of
    // it while disabled). Typing groups until a pause of `TYPING_PAUSE`.
    bool undo();
    bool redo();
    bool can_undo() const;
    bool can_redo() const;
    // Counts the changes of the text, composition aside.
    std::uint64_t revision() const;

    // Cursor and selection. The cursor is the selection's moving end.
    Position cursor() const;
    void set_cursor(Position p);
    std::size_t cursor_byte() const;
    std::size_t anchor_byte() const;
    // Selects from `anchor` to `cursor` (byte offsets, moved to character starts).
    void select(std::size_t anchor, std::size_t cursor);
    // The byte range an input method is composing, if any.
    std::optional<TextRange> marked() const;
    Position position_of(std::size_t byte) const;
    std::size_t byte_of(Position p) const;

    void set_marks(std::vector<Mark> marks);
    const std::vector<Mark>& marks() const;

    void set_disabled(bool disabled);
    bool disabled() const;

    // Brings the line of the range's start into view at the next frame, and
    // across, its start, or the cursor when the range holds it on that line.
    void scroll_to(std::size_t start_byte, std::size_t end_byte);
    // Brings the cursor's line into view at the next frame.
    void reveal_cursor();
    float scroll_offset() const;
    void set_scroll_offset(float y);

    // The gutter shows line numbers or the labels handed in per line (line
    // index from 0 to text); its context menu switches between the two.
    void set_gutter(Gutter g);
    Gutter gutter() const;
    // False when the labels equal the ones held (nothing changes).
    bool set_line_labels(LineLabels labels);
    const LineLabels& line_labels() const;
    void set_gutter_menu(std::string line_numbers, std::string labels);
    bool gutter_menu_open() const;
    // Opens the gutter's menu at a point relative to the editor (when its
    // labels were handed in), or closes it.
    void open_gutter_menu(Point at);
    void close_gutter_menu();

    const std::string& language() const;
    // Whether the syntax tree is still being made: parsing goes on in slices
    // while the editor's element is shown, and the text is painted with the
    // colours of the last complete tree meanwhile.
    bool parsing() const;
    // Parses for at most `budget_us` microseconds; true while work remains.
    bool parse_slice(std::uint64_t budget_us);
    // The highlighting of the bytes [start, end).
    std::vector<Highlight> highlights(std::size_t start, std::size_t end) const;

    // Editing as the keys do it (nothing while disabled): typing replaces the
    // selection. Arrows move by grapheme clusters (Ctrl by words), Home and End
    // to the line's ends (Ctrl the text's), Shift extends; Backspace and Delete
    // remove a cluster (Ctrl-Backspace a word); Ctrl-A, Ctrl-C, Ctrl-X, Ctrl-V;
    // Ctrl-Z undoes, Ctrl-Shift-Z and Ctrl-Y redo. The window's element passes
    // the application, whose clock groups typing; without it the base rules
    // find the clusters and all typing joins one step until the caret moves.
    KeyResult key(const KeyEvent& ev, App& app);
    KeyResult key(const KeyEvent& ev, Platform& platform);
    // Types at the cursor as a key does.
    bool insert(std::string_view text);
    // Text from an input method: the composed text is shown marked, the final
    // text typed; true when the text changed.
    bool input_method(const InputMethodEvent& ev, Instant now);

    const FocusHandle& focus_handle() const;

    struct Impl;

  private:
    friend Element code_editor(const Entity<CodeEditor>& editor, App& app);
    std::unique_ptr<Impl> impl_;
};

// The editor's element: it fills its space, takes the keys while focused, the
// mouse for the cursor and the gutter's menu, and the wheel for scrolling.
Element code_editor(const Entity<CodeEditor>& editor, App& app);

}  // namespace tovik_ui::editor
