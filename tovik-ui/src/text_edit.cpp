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

EditBuffer::EditBuffer(std::string text) : text_(std::move(text)) {
    selection_ = {text_.size(), text_.size()};
}

std::string EditBuffer::selected_text() const {
    return text_.substr(selection_.start(), selection_.end() - selection_.start());
}

void EditBuffer::set_text(std::string text) {
    text_ = std::move(text);
    ++revision_;
    selection_ = {text_.size(), text_.size()};
    marked_.reset();
    undo_.clear();
    redo_.clear();
    group_open_ = false;
}

std::size_t EditBuffer::snap(TextSystem& ts, std::size_t byte) const {
    byte = std::min(byte, text_.size());
    const auto starts = ts.grapheme_starts(text_);
    auto it = std::upper_bound(starts.begin(), starts.end(), byte);
    return it == starts.begin() ? 0 : *(it - 1);
}

void EditBuffer::select(TextSystem& ts, Selection s) {
    selection_ = {snap(ts, s.anchor), snap(ts, s.head)};
    group_open_ = false;
}

void EditBuffer::select_all() {
    selection_ = {0, text_.size()};
    group_open_ = false;
}

void EditBuffer::select_word_at(TextSystem& ts, std::size_t byte) {
    byte = std::min(byte, text_.size());
    const auto words = ts.words(text_);
    // The word that holds the byte (or ends at it when the byte is past it).
    for (const auto& w : words) {
        if (byte >= w.start && (byte < w.end || (byte == w.end && byte == text_.size()))) {
            selection_ = {w.start, w.end};
            group_open_ = false;
            return;
        }
    }
    // Between words: the run of other characters there.
    std::size_t start = 0, end = text_.size();
    for (const auto& w : words) {
        if (w.end <= byte) start = w.end;
        if (w.start > byte) {
            end = w.start;
            break;
        }
    }
    selection_ = {start, end};
    group_open_ = false;
}

void EditBuffer::select_line_at(std::size_t byte) {
    byte = std::min(byte, text_.size());
    const std::size_t nl = byte == 0 ? std::string::npos : text_.rfind('\n', byte - 1);
    const std::size_t start = nl == std::string::npos ? 0 : nl + 1;
    std::size_t end = text_.find('\n', byte);
    if (end == std::string::npos) end = text_.size();
    selection_ = {start, end};
    group_open_ = false;
}

void EditBuffer::move(TextSystem& ts, Motion m, bool extend) {
    group_open_ = false;
    const auto starts = ts.grapheme_starts(text_);
    std::size_t head = selection_.head;
    auto line_start = [&](std::size_t at) {
        const std::size_t nl = at == 0 ? std::string::npos : text_.rfind('\n', at - 1);
        return nl == std::string::npos ? std::size_t{0} : nl + 1;
    };
    auto line_end = [&](std::size_t at) {
        const std::size_t nl = text_.find('\n', at);
        return nl == std::string::npos ? text_.size() : nl;
    };
    // Grapheme clusters between two offsets of one line.
    auto column = [&](std::size_t from, std::size_t at) {
        return static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), at) -
                                        std::lower_bound(starts.begin(), starts.end(), from));
    };
    auto at_column = [&](std::size_t from, std::size_t col) {
        const std::size_t end = line_end(from);
        auto it = std::lower_bound(starts.begin(), starts.end(), from);
        for (std::size_t i = 0; i < col && it != starts.end() && *it < end; ++i) ++it;
        return it == starts.end() ? text_.size() : std::min(*it, end);
    };
    switch (m) {
        case Motion::Left:
            if (!extend && !selection_.empty()) {
                head = selection_.start();
                break;
            }
            if (auto it = std::lower_bound(starts.begin(), starts.end(), head);
                it != starts.begin())
                head = *(it - 1);
            break;
        case Motion::Right:
            if (!extend && !selection_.empty()) {
                head = selection_.end();
                break;
            }
            if (auto it = std::upper_bound(starts.begin(), starts.end(), head); it != starts.end())
                head = *it;
            break;
        case Motion::WordLeft: {
            std::size_t to = 0;
            for (const auto& w : ts.words(text_))
                if (w.start < head) to = w.start;
            head = to;
            break;
        }
        case Motion::WordRight: {
            std::size_t to = text_.size();
            for (const auto& w : ts.words(text_))
                if (w.end > head) {
                    to = w.end;
                    break;
                }
            head = to;
            break;
        }
        case Motion::LineStart:
            head = line_start(head);
            break;
        case Motion::LineEnd:
            head = line_end(head);
            break;
        case Motion::Up: {
            const std::size_t here = line_start(head);
            head = here == 0 ? 0 : at_column(line_start(here - 1), column(here, head));
            break;
        }
        case Motion::Down: {
            const std::size_t end = line_end(head);
            head = end == text_.size() ? text_.size()
                                       : at_column(end + 1, column(line_start(head), head));
            break;
        }
        case Motion::TextStart:
            head = 0;
            break;
        case Motion::TextEnd:
            head = text_.size();
            break;
    }
    selection_ = extend ? Selection{selection_.anchor, head} : Selection{head, head};
}

bool EditBuffer::replace(TextRange r, std::string_view s, Kind kind, Instant now,
                         std::optional<Selection> after) {
    if (r.empty() && s.empty()) return false;
    std::string next = text_;
    next.replace(r.start, r.end - r.start, s);
    if (validator_ && !validator_(next)) return false;
    Step step{r.start, text_.substr(r.start, r.end - r.start), std::string(s), selection_,
              after.value_or(Selection{r.start + s.size(), r.start + s.size()})};
    text_ = std::move(next);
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

bool EditBuffer::insert(std::string_view s, Instant now) {
    if (marked_) return commit(s, now);
    return replace(selection_.range(), s, Kind::Typing, now);
}

bool EditBuffer::paste(std::string_view s) {
    drop_marked();
    return replace(selection_.range(), s, Kind::Other, Instant{});
}

bool EditBuffer::delete_backward(TextSystem& ts, Instant now) {
    drop_marked();
    if (!selection_.empty()) return replace(selection_.range(), {}, Kind::Other, now);
    const std::size_t at = selection_.head;
    if (at == 0) return false;
    const auto starts = ts.grapheme_starts(text_);
    auto it = std::lower_bound(starts.begin(), starts.end(), at);
    const std::size_t from = it == starts.begin() ? 0 : *(it - 1);
    return replace({from, at}, {}, Kind::Deleting, now);
}

bool EditBuffer::delete_forward(TextSystem& ts, Instant now) {
    drop_marked();
    if (!selection_.empty()) return replace(selection_.range(), {}, Kind::Other, now);
    const std::size_t at = selection_.head;
    const auto starts = ts.grapheme_starts(text_);
    auto it = std::upper_bound(starts.begin(), starts.end(), at);
    if (it == starts.end()) return false;
    return replace({at, *it}, {}, Kind::Deleting, now);
}

bool EditBuffer::delete_word_backward(TextSystem& ts) {
    drop_marked();
    if (!selection_.empty()) return replace(selection_.range(), {}, Kind::Other, Instant{});
    const std::size_t at = selection_.head;
    move(ts, Motion::WordLeft, false);
    const std::size_t from = selection_.head;
    selection_ = {at, at};
    return replace({from, at}, {}, Kind::Other, Instant{});
}

std::string EditBuffer::cut() {
    drop_marked();
    std::string s = selected_text();
    if (!s.empty() && !replace(selection_.range(), {}, Kind::Other, Instant{})) return {};
    return s;
}

void EditBuffer::drop_marked() {
    if (!marked_) return;
    const TextRange m = *marked_;
    text_.replace(m.start, m.end - m.start, before_marking_);
    selection_ = {m.start, m.start + before_marking_.size()};
    marked_.reset();
    before_marking_.clear();
}

void EditBuffer::set_marked(std::string_view preedit, std::size_t cursor) {
    if (!marked_) {
        before_marking_ = selected_text();
        marked_ = selection_.range();
        marked_->end = marked_->start;  // the selection is taken out below
        text_.erase(selection_.start(), selection_.end() - selection_.start());
    } else {
        text_.erase(marked_->start, marked_->end - marked_->start);
    }
    if (preedit.empty()) {
        const std::size_t at = marked_->start;
        text_.insert(at, before_marking_);
        selection_ = {at, at + before_marking_.size()};
        marked_.reset();
        before_marking_.clear();
        return;
    }
    text_.insert(marked_->start, preedit);
    marked_->end = marked_->start + preedit.size();
    const std::size_t caret = marked_->start + std::min(cursor, preedit.size());
    selection_ = {caret, caret};
    group_open_ = false;
}

bool EditBuffer::commit(std::string_view s, Instant now) {
    drop_marked();
    return replace(selection_.range(), s, Kind::Typing, now);
}

bool EditBuffer::undo() {
    drop_marked();
    if (undo_.empty()) return false;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    text_.replace(step.start, step.inserted.size(), step.removed);
    ++revision_;
    selection_ = step.before;
    redo_.push_back(std::move(step));
    group_open_ = false;
    return true;
}

bool EditBuffer::redo() {
    drop_marked();
    if (redo_.empty()) return false;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    text_.replace(step.start, step.removed.size(), step.inserted);
    ++revision_;
    selection_ = step.after;
    undo_.push_back(std::move(step));
    group_open_ = false;
    return true;
}

}  // namespace tovik_ui
