#pragma once

// Text inputs: the single-line input and the multi-line text area that grows
// with its content between a least and a most number of rows. The state is an
// entity of the runtime (`TextInput`); `text_input` draws it and handles the
// mouse, the keys, the clipboard and input-method text while it has the focus.
// The state reports its changes as `InputEvent`s.
//
// Keys: arrows, Home and End move the caret (Ctrl with the arrows by words;
// Shift extends the selection); Backspace and Delete (Ctrl-Backspace a word);
// Ctrl-A selects all; Ctrl-X, Ctrl-C and Ctrl-V cut, copy and paste; Ctrl-Z
// undoes, Ctrl-Shift-Z and Ctrl-Y redo. Enter reports `InputEvent::PressEnter`
// in a single-line input; in a text area Enter breaks the line and Ctrl-Enter
// reports it. The mouse places the caret, a double click selects a word, a
// triple click the line, dragging selects.

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/text_edit.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik_ui {

struct InputEvent {
    enum class Kind : unsigned char { Change, PressEnter, Focus, Blur };
    Kind kind = Kind::Change;
    bool secondary = false;  // PressEnter: the primary modifier was held
    bool shift = false;      // PressEnter: Shift was held
    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

struct InputOptions {
    std::string placeholder;
    bool multi_line = false;
    std::size_t min_rows = 1;  // multi-line: the rows shown for short texts
    std::size_t max_rows = 1;  // multi-line: beyond these the area scrolls
    EditBuffer::Validator validator;
};

// Where the input was last painted, for placing the caret from the pointer.
struct InputLayout {
    Rect text_bounds;
    Point scroll;  // how far the text is moved left and up
    float line_height = 0;
    Font font;
    Rect caret;
    bool painted = false;
    // The lines as last shaped, kept while their text and font stay: a frame
    // without an edit shapes nothing, and an edit reshapes one piece.
    std::vector<std::optional<PiecedLine>> shaped;
};

class TextInput {
  public:
    static Entity<TextInput> make(App& app, std::string text, InputOptions options = {});

    const std::string& text() const { return buffer_.text(); }
    const EditBuffer& buffer() const { return buffer_; }
    const std::string& placeholder() const { return options_.placeholder; }
    bool multi_line() const { return options_.multi_line; }
    bool disabled() const { return disabled_; }
    const FocusHandle& focus_handle() const { return focus_; }
    // Rows shown: a multi-line input holds between min_rows and max_rows.
    std::size_t rows() const;

    // Through the runtime's update (no InputEvent is emitted for these):
    // replaces the text unless it is the same; the history starts afresh.
    static void set_text(App& app, const Entity<TextInput>& input, std::string_view text);
    static void set_disabled(App& app, const Entity<TextInput>& input, bool disabled);
    static void set_placeholder(App& app, const Entity<TextInput>& input, std::string text);

    // Runs one edit on the buffer and reports a change of the text.
    template <class F>
    static bool edit(App& app, const Entity<TextInput>& input, F&& f) {
        const std::uint64_t before = input->buffer_.revision();
        app.update(input, [&](TextInput& s, App&) { f(s.buffer_); });
        if (input->buffer_.revision() == before) return false;
        report_change(app, input);
        return true;
    }

    // Handles one key as the focused input does; false when it is not the
    // input's (Escape, Tab, other shortcuts).
    static bool key(App& app, const Entity<TextInput>& input, const KeyEvent& ev);

  private:
    static void report_change(App& app, const Entity<TextInput>& input);
    friend Element text_input(const Entity<TextInput>& input, Window& window, App& app);
    EditBuffer buffer_;
    InputOptions options_;
    bool disabled_ = false;
    FocusHandle focus_;
    std::shared_ptr<InputLayout> layout_ = std::make_shared<InputLayout>();
};

// The input's element: a framed box, its focus ring in the theme's "ring"
// colour while focused, the text (or the placeholder in "muted_foreground"),
// the selection in "selection", the composing text underlined and the caret in
// "caret". Its element id is "input-" and the entity id.
Element text_input(const Entity<TextInput>& input, Window& window, App& app);

}  // namespace tovik_ui
