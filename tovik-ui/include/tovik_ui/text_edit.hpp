#pragma once

// The editing core that every text input stands on: a UTF-8 text with a
// selection and a marked (composing) range in byte offsets, caret movement by
// grapheme clusters and words as the text system finds them, edits checked by
// an optional validator, and undo and redo with typing grouped until a pause.
// Offsets are UTF-8 bytes everywhere inside; the UTF-16 offsets of public range
// interfaces are converted by the functions here and nowhere else.

#include <tovik_ui/clock.hpp>
#include <tovik_ui/text.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_ui {

// UTF-16 code units before `byte` (a byte inside a character counts from that
// character's start; past the end, the whole text). A byte that is not valid
// UTF-8 counts as one unit, as its replacement character does.
std::size_t utf16_offset(std::string_view text, std::size_t byte);
// The byte offset of a UTF-16 offset: one inside a surrogate pair falls back to
// the pair's start, one past the end gives text.size().
std::size_t utf8_offset(std::string_view text, std::size_t utf16);
TextRange utf16_range(std::string_view text, TextRange bytes);
TextRange utf8_range(std::string_view text, TextRange utf16);

// The selection: the anchor stays where it began, the head moves (the caret).
struct Selection {
    std::size_t anchor = 0;
    std::size_t head = 0;
    std::size_t start() const { return anchor < head ? anchor : head; }
    std::size_t end() const { return anchor < head ? head : anchor; }
    bool empty() const { return anchor == head; }
    TextRange range() const { return {start(), end()}; }
    friend bool operator==(const Selection&, const Selection&) = default;
};

enum class Motion : unsigned char {
    Left,
    Right,
    WordLeft,   // to the start of this or the previous word
    WordRight,  // to the end of this or the next word
    LineStart,
    LineEnd,
    Up,    // one line up, same grapheme column as far as the line reaches
    Down,  // one line down
    TextStart,
    TextEnd,
};

// Typed characters and deletions of one kind, each following the last, join one
// undo step until the typing pauses this long.
inline constexpr Duration TYPING_PAUSE = std::chrono::milliseconds(1000);

class EditBuffer {
  public:
    // Answers whether a whole new text may stand; an edit it refuses changes nothing.
    using Validator = std::function<bool(std::string_view)>;

    explicit EditBuffer(std::string text = {});

    const std::string& text() const { return text_; }
    // Counts the changes of the text, composition aside.
    std::uint64_t revision() const { return revision_; }
    Selection selection() const { return selection_; }
    std::string selected_text() const;
    // The range that an input method is composing, if any.
    std::optional<TextRange> marked() const { return marked_; }
    void set_validator(Validator v) { validator_ = std::move(v); }

    // Replaces the whole text from the program: the caret goes to the end, the
    // composition and the undo history are dropped. No validation.
    void set_text(std::string text);
    // Selects a range (offsets are moved back onto grapheme starts).
    void select(TextSystem& ts, Selection s);
    void select_all();
    // The word (or the run between words) around a byte offset.
    void select_word_at(TextSystem& ts, std::size_t byte);
    // The line around a byte offset, without its line break.
    void select_line_at(std::size_t byte);
    // Moves the caret; `extend` keeps the anchor. Without `extend` a selection
    // collapses to its left or right end first for Left and Right.
    void move(TextSystem& ts, Motion m, bool extend);

    // Edits; each answers whether the text changed. `now` groups typing.
    bool insert(std::string_view s, Instant now);       // typed: replaces the selection
    bool paste(std::string_view s);                     // a step of its own
    bool delete_backward(TextSystem& ts, Instant now);  // the selection, else one cluster
    bool delete_forward(TextSystem& ts, Instant now);
    bool delete_word_backward(TextSystem& ts);
    std::string cut();  // the selected text, removed; empty when nothing is selected

    // Input-method composition: the marked text replaces the current marked
    // range (or the selection) and stays marked; the caret sits at `cursor`
    // bytes into it. Committing replaces the marked range (or the selection) by
    // the final text as one typed edit; an empty preedit ends composing.
    void set_marked(std::string_view preedit, std::size_t cursor);
    bool commit(std::string_view s, Instant now);

    bool undo();
    bool redo();
    bool can_undo() const { return !undo_.empty(); }
    bool can_redo() const { return !redo_.empty(); }
    // Ends the current typing group, so that the next edit starts a step.
    void break_group() { group_open_ = false; }

  private:
    enum class Kind : unsigned char { Typing, Deleting, Other };
    struct Step {
        std::size_t start;
        std::string removed;
        std::string inserted;
        Selection before;
        Selection after;
    };
    bool replace(TextRange r, std::string_view s, Kind kind, Instant now,
                 std::optional<Selection> after = std::nullopt);
    void drop_marked();
    std::size_t snap(TextSystem& ts, std::size_t byte) const;

    std::string text_;
    Selection selection_;
    std::optional<TextRange> marked_;
    std::string before_marking_;  // the text the composition replaced
    Validator validator_;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    std::uint64_t revision_ = 0;
    bool group_open_ = false;
    Kind group_kind_ = Kind::Other;
    Instant group_last_{};
};

}  // namespace tovik_ui
