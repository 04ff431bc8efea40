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

// The text an editing core works on: the plain string of an input, the chunked
// buffer of the code editor. The core keeps the caret, the selection, the
// composition and the history; the text keeps the bytes.
class EditText {
  public:
    virtual ~EditText() = default;
    virtual std::size_t size() const = 0;
    virtual std::string slice(std::size_t start, std::size_t end) const = 0;
    // The first byte of the line holding `byte`, and the offset of the line
    // feed that ends that line (the size on the last line). A line feed
    // belongs to the line it ends.
    virtual std::size_t line_start(std::size_t byte) const = 0;
    virtual std::size_t line_end(std::size_t byte) const = 0;
    virtual void replace(TextRange range, std::string_view text) = 0;
    // Whether an edit may happen; one refused changes nothing.
    virtual bool accepts(TextRange, std::string_view) const { return true; }
};

// Caret, selection, composition and undo history over an `EditText` handed to
// each call. Grapheme clusters and words are found in the line around the
// caret (a small text is looked at whole), so that a move costs the same in a
// text of many megabytes as in a line input.
class EditCore {
  public:
    Selection selection() const { return selection_; }
    std::optional<TextRange> marked() const { return marked_; }
    // Counts the changes of the text, composition aside.
    std::uint64_t revision() const { return revision_; }
    bool can_undo() const { return !undo_.empty(); }
    bool can_redo() const { return !redo_.empty(); }
    void break_group() { group_open_ = false; }

    // After a whole new text: the caret at `caret`, composition and history dropped.
    void reset(std::size_t caret);
    // Sets the selection as given (the caller keeps it on character starts).
    void set_selection(Selection s);
    void select(const EditText& t, TextSystem& ts, Selection s);
    void select_all(const EditText& t);
    void select_word_at(const EditText& t, TextSystem& ts, std::size_t byte);
    void select_line_at(const EditText& t, std::size_t byte);
    void move(const EditText& t, TextSystem& ts, Motion m, bool extend);

    bool insert(EditText& t, std::string_view s, Instant now);
    bool paste(EditText& t, std::string_view s);
    bool delete_backward(EditText& t, TextSystem& ts, Instant now);
    bool delete_forward(EditText& t, TextSystem& ts, Instant now);
    bool delete_word_backward(EditText& t, TextSystem& ts);
    std::string cut(EditText& t);
    // An edit from the program as a step of its own: the selection stays on
    // its characters (moved past the edit where it fell inside).
    bool replace(EditText& t, TextRange range, std::string_view s);

    void set_marked(EditText& t, std::string_view preedit, std::size_t cursor);
    bool commit(EditText& t, std::string_view s, Instant now);
    bool undo(EditText& t);
    bool redo(EditText& t);

    // Follows an edit that another writer made to the text, outside the
    // history: the selection and the composition move with it, steps of the
    // history clear of it are moved too, and the steps from the newest one it
    // touches back to the oldest are dropped (they no longer describe the text).
    // Nothing can be redone afterwards.
    void adopt(TextRange replaced, std::size_t inserted);

  private:
    enum class Kind : unsigned char { Typing, Deleting, Other };
    struct Step {
        std::size_t start;
        std::string removed;
        std::string inserted;
        Selection before;
        Selection after;
    };
    bool edit(EditText& t, TextRange r, std::string_view s, Kind kind, Instant now,
              std::optional<Selection> after = std::nullopt);
    void drop_marked(EditText& t);

    Selection selection_;
    std::optional<TextRange> marked_;
    std::string before_marking_;  // the text the composition replaced
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    std::uint64_t revision_ = 0;
    bool group_open_ = false;
    Kind group_kind_ = Kind::Other;
    Instant group_last_{};
};

class EditBuffer {
  public:
    // Answers whether a whole new text may stand; an edit it refuses changes nothing.
    using Validator = std::function<bool(std::string_view)>;

    explicit EditBuffer(std::string text = {});

    const std::string& text() const { return text_; }
    // Counts the changes of the text, composition aside.
    std::uint64_t revision() const { return core_.revision(); }
    Selection selection() const { return core_.selection(); }
    std::string selected_text() const;
    // The range that an input method is composing, if any.
    std::optional<TextRange> marked() const { return core_.marked(); }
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
    bool can_undo() const { return core_.can_undo(); }
    bool can_redo() const { return core_.can_redo(); }
    // Ends the current typing group, so that the next edit starts a step.
    void break_group() { core_.break_group(); }

  private:
    struct Text;

    std::string text_;
    Validator validator_;
    EditCore core_;
};

}  // namespace tovik_ui
