#include <tovik_ui/text_edit.hpp>

#include <tovik_common/utf8.hpp>

#include <algorithm>

namespace tovik_ui {

std::size_t utf16_offset(std::string_view text, std::size_t byte) {
    std::size_t pos = 0, units = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        const char32_t c = tovik_common::utf8::next_loose(text, next);
        if (next > byte) break;
        units += c >= 0x10000 ? 2 : 1;
        pos = next;
    }
    return units;
}

std::size_t utf8_offset(std::string_view text, std::size_t utf16) {
    std::size_t pos = 0, units = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        const char32_t c = tovik_common::utf8::next_loose(text, next);
        units += c >= 0x10000 ? 2 : 1;
        if (units > utf16) break;
        pos = next;
    }
    return pos;
}

TextRange utf16_range(std::string_view text, TextRange bytes) {
    return {utf16_offset(text, bytes.start), utf16_offset(text, bytes.end)};
}

TextRange utf8_range(std::string_view text, TextRange utf16) {
    return {utf8_offset(text, utf16.start), utf8_offset(text, utf16.end)};
}

namespace {

using tovik_common::utf8::is_continuation;
using tovik_common::utf8::lead_length;

// Texts up to this size are segmented whole; in larger ones clusters and words
// are looked for in the line around an offset, at most this far either side.
constexpr std::size_t WHOLE_TEXT = 16 * 1024;
constexpr std::size_t REACH = 4096;
// How many bytes of a line are counted for a column when moving up and down.
constexpr std::size_t COLUMN_REACH = 64 * 1024;

// A piece of the text cut at character boundaries, with where it starts.
struct Piece {
    std::size_t start = 0;
    std::string text;
    std::size_t end() const { return start + text.size(); }
};

Piece piece(const EditText& t, std::size_t from, std::size_t to) {
    Piece p{from, t.slice(from, to)};
    std::size_t lead = 0;
    while (lead < p.text.size() && lead < 4 &&
           is_continuation(static_cast<unsigned char>(p.text[lead])))
        ++lead;
    if (lead > 0 && lead < 4) {
        p.text.erase(0, lead);
        p.start += lead;
    }
    // An incomplete character at the cut end is left out.
    const std::size_t n = p.text.size();
    for (std::size_t back = 1; back <= 4 && back <= n; ++back) {
        const auto b = static_cast<unsigned char>(p.text[n - back]);
        if (is_continuation(b)) continue;
        if (const std::size_t len = lead_length(b); len > back && to < t.size())
            p.text.resize(n - back);
        break;
    }
    return p;
}

// The piece of the text that holds `byte`: all of a small text, else the line
// around it with its line feed, within reach.
Piece around(const EditText& t, std::size_t byte) {
    const std::size_t size = t.size();
    if (size <= WHOLE_TEXT) return {0, t.slice(0, size)};
    byte = std::min(byte, size);
    std::size_t from = t.line_start(byte);
    const std::size_t le = t.line_end(byte);
    std::size_t to = le < size ? le + 1 : size;
    if (byte - from > REACH) from = byte - REACH;
    if (to - byte > REACH) to = byte + REACH;
    return piece(t, from, to);
}

std::vector<std::size_t> cluster_starts(TextSystem& ts, const Piece& p) {
    auto starts = ts.grapheme_starts(p.text);
    for (auto& s : starts) s += p.start;
    return starts;
}

std::vector<TextRange> words_of(TextSystem& ts, const Piece& p) {
    auto words = ts.words(p.text);
    for (auto& w : words) w = {w.start + p.start, w.end + p.start};
    return words;
}

// The cluster start at or before `byte`.
std::size_t snap(const EditText& t, TextSystem& ts, std::size_t byte) {
    byte = std::min(byte, t.size());
    const auto starts = cluster_starts(ts, around(t, byte));
    auto it = std::upper_bound(starts.begin(), starts.end(), byte);
    return it == starts.begin() ? byte : *(it - 1);
}

// The cluster start before `byte` (0 at the start).
std::size_t cluster_before(const EditText& t, TextSystem& ts, std::size_t byte) {
    if (byte == 0) return 0;
    const auto starts = cluster_starts(ts, around(t, byte - 1));
    auto it = std::lower_bound(starts.begin(), starts.end(), byte);
    return it == starts.begin() ? byte - 1 : *(it - 1);
}

// The cluster start after `byte` (the size at the end).
std::size_t cluster_after(const EditText& t, TextSystem& ts, std::size_t byte) {
    if (byte >= t.size()) return t.size();
    const auto starts = cluster_starts(ts, around(t, byte));
    auto it = std::upper_bound(starts.begin(), starts.end(), byte);
    return it == starts.end() ? t.size() : *it;
}

// Where an offset goes when [r.start, r.end) became `inserted` bytes: after
// the range it moves by the difference, inside it to the new end.
std::size_t shifted(std::size_t pos, TextRange r, std::size_t inserted) {
    if (pos >= r.end) return pos - r.end + r.start + inserted;
    if (pos > r.start) return r.start + inserted;
    return pos;
}

Selection shifted(Selection s, TextRange r, std::size_t inserted) {
    return {shifted(s.anchor, r, inserted), shifted(s.head, r, inserted)};
}

}  // namespace

void EditCore::reset(std::size_t caret) {
    ++revision_;
    selection_ = {caret, caret};
    marked_.reset();
    before_marking_.clear();
    undo_.clear();
    redo_.clear();
    group_open_ = false;
}

void EditCore::set_selection(Selection s) {
    selection_ = s;
    group_open_ = false;
}

void EditCore::select(const EditText& t, TextSystem& ts, Selection s) {
    set_selection({snap(t, ts, s.anchor), snap(t, ts, s.head)});
}

void EditCore::select_all(const EditText& t) { set_selection({0, t.size()}); }

void EditCore::select_word_at(const EditText& t, TextSystem& ts, std::size_t byte) {
    byte = std::min(byte, t.size());
    const Piece p = around(t, byte);
    const auto words = words_of(ts, p);
    // The word that holds the byte (or ends at it when the byte is past it).
    for (const auto& w : words) {
        if (byte >= w.start && (byte < w.end || (byte == w.end && byte == t.size()))) {
            set_selection({w.start, w.end});
            return;
        }
    }
    // Between words: the run of other characters there.
    std::size_t start = p.start, end = p.end();
    for (const auto& w : words) {
        if (w.end <= byte) start = w.end;
        if (w.start > byte) {
            end = w.start;
            break;
        }
    }
    set_selection({start, end});
}

void EditCore::select_line_at(const EditText& t, std::size_t byte) {
    byte = std::min(byte, t.size());
    set_selection({t.line_start(byte), t.line_end(byte)});
}

void EditCore::move(const EditText& t, TextSystem& ts, Motion m, bool extend) {
    group_open_ = false;
    std::size_t head = selection_.head;
    // Grapheme clusters from a line's start to an offset in it, and the offset
    // of a column of a line (its end when the line is shorter).
    auto column = [&](std::size_t at) {
        const std::size_t ls = t.line_start(at);
        const Piece p = piece(t, ls, std::min(at, ls + COLUMN_REACH));
        return ts.grapheme_starts(p.text).size() - 1;
    };
    auto at_column = [&](std::size_t line_start, std::size_t col) {
        const std::size_t le = t.line_end(line_start);
        const auto starts =
            cluster_starts(ts, piece(t, line_start, std::min(le, line_start + COLUMN_REACH)));
        return starts[std::min(col, starts.size() - 1)];
    };
    switch (m) {
        case Motion::Left:
            head =
                !extend && !selection_.empty() ? selection_.start() : cluster_before(t, ts, head);
            break;
        case Motion::Right:
            head = !extend && !selection_.empty() ? selection_.end() : cluster_after(t, ts, head);
            break;
        case Motion::WordLeft: {
            // The start of this or the previous word, line by line backwards.
            std::size_t to = 0, at = head;
            while (at > 0) {
                const Piece p = around(t, at - 1);
                bool found = false;
                for (const auto& w : words_of(ts, p))
                    if (w.start < head) to = w.start, found = true;
                if (found || p.start == 0) break;
                at = p.start;
            }
            head = to;
            break;
        }
        case Motion::WordRight: {
            std::size_t to = t.size(), at = head;
            while (at < t.size()) {
                const Piece p = around(t, at);
                bool found = false;
                for (const auto& w : words_of(ts, p))
                    if (w.end > head) {
                        to = w.end;
                        found = true;
                        break;
                    }
                if (found || p.end() >= t.size() || p.end() <= at) break;
                at = p.end();
            }
            head = to;
            break;
        }
        case Motion::LineStart:
            head = t.line_start(head);
            break;
        case Motion::LineEnd:
            head = t.line_end(head);
            break;
        case Motion::Up: {
            const std::size_t here = t.line_start(head);
            head = here == 0 ? 0 : at_column(t.line_start(here - 1), column(head));
            break;
        }
        case Motion::Down: {
            const std::size_t end = t.line_end(head);
            head = end == t.size() ? t.size() : at_column(end + 1, column(head));
            break;
        }
        case Motion::TextStart:
            head = 0;
            break;
        case Motion::TextEnd:
            head = t.size();
            break;
    }
    selection_ = extend ? Selection{selection_.anchor, head} : Selection{head, head};
}

bool EditCore::edit(EditText& t, TextRange r, std::string_view s, Kind kind, Instant now,
                    std::optional<Selection> after) {
    if (r.empty() && s.empty()) return false;
    if (!t.accepts(r, s)) return false;
    Step step{r.start, t.slice(r.start, r.end), std::string(s), selection_,
              after.value_or(Selection{r.start + s.size(), r.start + s.size()})};
    t.replace(r, s);
    ++revision_;
    selection_ = step.after;
    redo_.clear();
    // Join the open group when this edit continues it: typing at the end of
    // what was typed, deleting at the front (or the place) of what was deleted.
    if (kind != Kind::Other && group_open_ && group_kind_ == kind && !undo_.empty() &&
        now - group_last_ < TYPING_PAUSE) {
        Step& last = undo_.back();
        if (kind == Kind::Typing && step.start == last.start + last.inserted.size()) {
            last.removed += step.removed;
            last.inserted += step.inserted;
            last.after = step.after;
            group_last_ = now;
            return true;
        }
        if (kind == Kind::Deleting && step.inserted.empty() && last.inserted.empty()) {
            if (step.start + step.removed.size() == last.start) {
                last.removed = step.removed + last.removed;
                last.start = step.start;
                last.after = step.after;
                group_last_ = now;
                return true;
            }
            if (step.start == last.start) {
                last.removed += step.removed;
                last.after = step.after;
                group_last_ = now;
                return true;
            }
        }
    }
    undo_.push_back(std::move(step));
    group_open_ = kind != Kind::Other;
    group_kind_ = kind;
    group_last_ = now;
    return true;
}

bool EditCore::insert(EditText& t, std::string_view s, Instant now) {
    if (marked_) return commit(t, s, now);
    return edit(t, selection_.range(), s, Kind::Typing, now);
}

bool EditCore::paste(EditText& t, std::string_view s) {
    drop_marked(t);
    return edit(t, selection_.range(), s, Kind::Other, Instant{});
}

bool EditCore::replace(EditText& t, TextRange range, std::string_view s) {
    drop_marked(t);
    range.start = std::min(range.start, t.size());
    range.end = std::clamp(range.end, range.start, t.size());
    group_open_ = false;
    return edit(t, range, s, Kind::Other, Instant{}, shifted(selection_, range, s.size()));
}

bool EditCore::delete_backward(EditText& t, TextSystem& ts, Instant now) {
    drop_marked(t);
    if (!selection_.empty()) return edit(t, selection_.range(), {}, Kind::Other, now);
    const std::size_t at = selection_.head;
    if (at == 0) return false;
    return edit(t, {cluster_before(t, ts, at), at}, {}, Kind::Deleting, now);
}

bool EditCore::delete_forward(EditText& t, TextSystem& ts, Instant now) {
    drop_marked(t);
    if (!selection_.empty()) return edit(t, selection_.range(), {}, Kind::Other, now);
    const std::size_t at = selection_.head;
    if (at >= t.size()) return false;
    return edit(t, {at, cluster_after(t, ts, at)}, {}, Kind::Deleting, now);
}

bool EditCore::delete_word_backward(EditText& t, TextSystem& ts) {
    drop_marked(t);
    if (!selection_.empty()) return edit(t, selection_.range(), {}, Kind::Other, Instant{});
    const std::size_t at = selection_.head;
    move(t, ts, Motion::WordLeft, false);
    const std::size_t from = selection_.head;
    selection_ = {at, at};
    return edit(t, {from, at}, {}, Kind::Other, Instant{});
}

std::string EditCore::cut(EditText& t) {
    drop_marked(t);
    std::string s = t.slice(selection_.start(), selection_.end());
    if (!s.empty() && !edit(t, selection_.range(), {}, Kind::Other, Instant{})) return {};
    return s;
}

void EditCore::drop_marked(EditText& t) {
    if (!marked_) return;
    const TextRange m = *marked_;
    t.replace(m, before_marking_);
    selection_ = {m.start, m.start + before_marking_.size()};
    marked_.reset();
    before_marking_.clear();
}

void EditCore::set_marked(EditText& t, std::string_view preedit, std::size_t cursor) {
    group_open_ = false;
    if (!marked_) {
        if (preedit.empty()) return;
        before_marking_ = t.slice(selection_.start(), selection_.end());
        marked_ = selection_.range();
    }
    if (preedit.empty()) return drop_marked(t);
    const std::size_t at = marked_->start;
    t.replace(*marked_, preedit);
    marked_ = TextRange{at, at + preedit.size()};
    const std::size_t caret = at + std::min(cursor, preedit.size());
    selection_ = {caret, caret};
}

bool EditCore::commit(EditText& t, std::string_view s, Instant now) {
    drop_marked(t);
    return edit(t, selection_.range(), s, Kind::Typing, now);
}

bool EditCore::undo(EditText& t) {
    drop_marked(t);
    if (undo_.empty()) return false;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    t.replace({step.start, step.start + step.inserted.size()}, step.removed);
    ++revision_;
    selection_ = step.before;
    redo_.push_back(std::move(step));
    group_open_ = false;
    return true;
}

bool EditCore::redo(EditText& t) {
    drop_marked(t);
    if (redo_.empty()) return false;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    t.replace({step.start, step.start + step.removed.size()}, step.inserted);
    ++revision_;
    selection_ = step.after;
    undo_.push_back(std::move(step));
    group_open_ = false;
    return true;
}

void EditCore::adopt(TextRange replaced, std::size_t inserted) {
    group_open_ = false;
    redo_.clear();
    selection_ = shifted(selection_, replaced, inserted);
    if (marked_) {
        if (replaced.end <= marked_->start || replaced.start >= marked_->end) {
            marked_ = TextRange{shifted(marked_->start, replaced, inserted),
                                shifted(marked_->end, replaced, inserted)};
        } else {
            marked_.reset();  // the composed text was written over
            before_marking_.clear();
        }
    }
    // Walk the history from the newest step back, carrying the edit into the
    // text each step started from.
    TextRange r = replaced;
    std::size_t n = inserted;
    for (std::size_t i = undo_.size(); i-- > 0;) {
        Step& s = undo_[i];
        const std::size_t s_end = s.start + s.inserted.size();
        if (r.end <= s.start) {
            // Before the step: the step moves, the edit stays where it is.
            s.after = shifted(s.after, r, n);
            s.start = shifted(s.start, r, n);
            s.before = shifted(s.before, r, n);
        } else if (r.start >= s_end) {
            // After the step: the edit was further on before the step.
            s.after = shifted(s.after, r, n);
            const std::size_t back = s.inserted.size(), ahead = s.removed.size();
            r = {r.start - back + ahead, r.end - back + ahead};
            s.before = shifted(s.before, r, n);
        } else {
            undo_.erase(undo_.begin(), undo_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            break;
        }
    }
}

// The input's own string as an editing core's text.
struct EditBuffer::Text final : EditText {
    std::string& s;
    const Validator& validator;
    Text(std::string& s, const Validator& v) : s(s), validator(v) {}
    std::size_t size() const override { return s.size(); }
    std::string slice(std::size_t start, std::size_t end) const override {
        start = std::min(start, s.size());
        return s.substr(start, std::min(end, s.size()) - std::min(start, end));
    }
    std::size_t line_start(std::size_t byte) const override {
        byte = std::min(byte, s.size());
        const std::size_t nl = byte == 0 ? std::string::npos : s.rfind('\n', byte - 1);
        return nl == std::string::npos ? 0 : nl + 1;
    }
    std::size_t line_end(std::size_t byte) const override {
        const std::size_t nl = s.find('\n', std::min(byte, s.size()));
        return nl == std::string::npos ? s.size() : nl;
    }
    void replace(TextRange r, std::string_view text) override {
        s.replace(r.start, r.end - r.start, text);
    }
    bool accepts(TextRange r, std::string_view text) const override {
        if (!validator) return true;
        std::string next = s;
        next.replace(r.start, r.end - r.start, text);
        return validator(next);
    }
};

EditBuffer::EditBuffer(std::string text) : text_(std::move(text)) { core_.reset(text_.size()); }

std::string EditBuffer::selected_text() const {
    const Selection s = core_.selection();
    return text_.substr(s.start(), s.end() - s.start());
}

void EditBuffer::set_text(std::string text) {
    text_ = std::move(text);
    core_.reset(text_.size());
}

void EditBuffer::select(TextSystem& ts, Selection s) {
    core_.select(Text(text_, validator_), ts, s);
}
void EditBuffer::select_all() { core_.select_all(Text(text_, validator_)); }
void EditBuffer::select_word_at(TextSystem& ts, std::size_t byte) {
    core_.select_word_at(Text(text_, validator_), ts, byte);
}
void EditBuffer::select_line_at(std::size_t byte) {
    core_.select_line_at(Text(text_, validator_), byte);
}
void EditBuffer::move(TextSystem& ts, Motion m, bool extend) {
    core_.move(Text(text_, validator_), ts, m, extend);
}

bool EditBuffer::insert(std::string_view s, Instant now) {
    Text t(text_, validator_);
    return core_.insert(t, s, now);
}
bool EditBuffer::paste(std::string_view s) {
    Text t(text_, validator_);
    return core_.paste(t, s);
}
bool EditBuffer::delete_backward(TextSystem& ts, Instant now) {
    Text t(text_, validator_);
    return core_.delete_backward(t, ts, now);
}
bool EditBuffer::delete_forward(TextSystem& ts, Instant now) {
    Text t(text_, validator_);
    return core_.delete_forward(t, ts, now);
}
bool EditBuffer::delete_word_backward(TextSystem& ts) {
    Text t(text_, validator_);
    return core_.delete_word_backward(t, ts);
}
std::string EditBuffer::cut() {
    Text t(text_, validator_);
    return core_.cut(t);
}
void EditBuffer::set_marked(std::string_view preedit, std::size_t cursor) {
    Text t(text_, validator_);
    core_.set_marked(t, preedit, cursor);
}
bool EditBuffer::commit(std::string_view s, Instant now) {
    Text t(text_, validator_);
    return core_.commit(t, s, now);
}
bool EditBuffer::undo() {
    Text t(text_, validator_);
    return core_.undo(t);
}
bool EditBuffer::redo() {
    Text t(text_, validator_);
    return core_.redo(t);
}

}  // namespace tovik_ui
