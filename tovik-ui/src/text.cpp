#include <tovik_ui/text.hpp>

#include <tovik_common/utf8.hpp>

#include <algorithm>
#include <cmath>

namespace tovik_ui {

std::shared_ptr<const ShapedLine> FakeTextSystem::shape_line(std::string_view text,
                                                             const Font& font) {
    auto line = std::make_shared<ShapedLine>();
    line->text = std::string(text);
    line->font = font;
    line->ascent = font.size * 0.8f;
    line->descent = font.size * 0.2f;
    float x = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        const char32_t cp = tovik_common::utf8::next_loose(text, pos);
        const bool emoji = cp >= 0x1F000;
        const float adv = emoji ? font.size : font.size * 0.5f;
        line->glyphs.push_back({static_cast<std::uint32_t>(cp), x, adv, at, emoji});
        x += adv;
    }
    line->width = x;
    return line;
}

std::optional<float> FakeTextSystem::ascii_advance(const Font& font) { return font.size * 0.5f; }

std::vector<std::size_t> piece_starts(std::string_view text) {
    std::vector<std::size_t> out;
    if (text.empty()) return out;
    out.push_back(0);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t start = 0;
    while (text.size() - start > PIECE_MAX) {
        // Cut before byte i.
        std::size_t ascii_pair = 0, boundary = 0, cut = 0;
        for (std::size_t i = start + 1; i <= start + PIECE_MAX; ++i) {
            if (!tovik_common::utf8::is_continuation(byte(i))) boundary = i;
            if (byte(i - 1) >= 0x80 || byte(i) >= 0x80) continue;
            ascii_pair = i;
            if (i >= start + PIECE_MIN && (text[i - 1] == ' ' || text[i - 1] == '>')) {
                cut = i;
                break;
            }
        }
        if (cut == 0) cut = ascii_pair ? ascii_pair : boundary;
        if (cut <= start) cut = start + PIECE_MAX;  // no character starts there at all
        out.push_back(cut);
        start = cut;
    }
    return out;
}

PiecedLine::PiecedLine(TextSystem& ts, std::string_view text, const Font& font,
                       const PiecedLine* before, PieceShaping shaping)
    : text_(text), font_(font), shaping_(shaping) {
    if (shaping == PieceShaping::Needed)
        if (const auto advance = ts.ascii_advance(font); advance && *advance > 0)
            advance_ = *advance;
    // The old pieces kept at the front [0, keep_front) and at the back
    // [keep_back, n): those wholly within the bytes that the edit left alike
    // and not touching it, so that the pieces on either side of an edit are
    // cut again with it and typing at the end grows the last piece.
    std::size_t keep_front = 0, keep_back = 0, n = 0;
    std::ptrdiff_t shift = 0;
    if (before && before->font_ == font && before->shaping_ == shaping_ &&
        before->advance_ == advance_ && !before->pieces_.empty()) {
        const std::string_view old = before->text_;
        const std::size_t shorter = std::min(old.size(), text.size());
        std::size_t front = 0;
        while (front < shorter && old[front] == text[front]) ++front;
        std::size_t back = 0;
        while (back < shorter - front && old[old.size() - 1 - back] == text[text.size() - 1 - back])
            ++back;
        const auto& ps = before->pieces_;
        n = ps.size();
        const auto end_of = [&](std::size_t k) { return k + 1 < n ? ps[k + 1].start : old.size(); };
        while (keep_front < n && end_of(keep_front) < front) ++keep_front;
        keep_back = n;
        while (keep_back > keep_front && ps[keep_back - 1].start > old.size() - back) --keep_back;
        shift = static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(old.size());
    }
    const std::size_t middle_start =
        keep_front > 0 ? (keep_front < n ? before->pieces_[keep_front].start : before->text_.size())
                       : 0;
    const std::size_t middle_end =
        keep_back < n ? static_cast<std::size_t>(
                            static_cast<std::ptrdiff_t>(before->pieces_[keep_back].start) + shift)
                      : text.size();
    for (std::size_t k = 0; k < keep_front; ++k) pieces_.push_back(before->pieces_[k]);
    const std::string_view middle = text.substr(middle_start, middle_end - middle_start);
    const auto starts = piece_starts(middle);
    // Printable ASCII alone (no tab, no control character) is as wide as the
    // advance says.
    const auto placeable = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
    };
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t a = starts[i];
        const std::size_t b = i + 1 < starts.size() ? starts[i + 1] : middle.size();
        const std::string_view part = middle.substr(a, b - a);
        if (advance_ > 0 && placeable(part)) {
            pieces_.push_back(
                {middle_start + a, 0, static_cast<float>(part.size()) * advance_, nullptr});
        } else {
            auto shaped = ts.shape_line(part, font);
            const float w = shaped->width;
            pieces_.push_back({middle_start + a, 0, w, std::move(shaped)});
        }
    }
    for (std::size_t k = keep_back; k < n; ++k) {
        Piece p = before->pieces_[k];
        p.start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(p.start) + shift);
        pieces_.push_back(std::move(p));
    }
    float x = 0;
    const Piece* unshaped = nullptr;
    for (Piece& p : pieces_) {
        p.x = x;
        x += p.width;
        if (!p.shaped) {
            if (!unshaped) unshaped = &p;
            continue;
        }
        ascent_ = std::max(ascent_, p.shaped->ascent);
        descent_ = std::max(descent_, p.shaped->descent);
    }
    // The pieces left unshaped stand as high as any one of their characters.
    if (unshaped) {
        const auto one = ts.shape_line(text_.substr(unshaped->start, 1), font);
        ascent_ = std::max(ascent_, one->ascent);
        descent_ = std::max(descent_, one->descent);
    }
    if (pieces_.empty()) {
        const auto empty = ts.shape_line({}, font);
        ascent_ = empty->ascent;
        descent_ = empty->descent;
    }
    width_ = x;
}

float PiecedLine::x_of(std::size_t byte) const {
    if (pieces_.empty()) return 0;
    auto it = std::upper_bound(pieces_.begin(), pieces_.end(), byte,
                               [](std::size_t b, const Piece& p) { return b < p.start; });
    if (it != pieces_.begin()) --it;
    const Piece& p = *it;
    const std::size_t local = byte - std::min(byte, p.start);
    if (!p.shaped) {
        const std::size_t end = it + 1 != pieces_.end() ? (it + 1)->start : text_.size();
        if (local >= end - p.start) return p.x + p.width;
        return p.x + static_cast<float>(local) * advance_;
    }
    for (const Glyph& g : p.shaped->glyphs)
        if (g.byte >= local) return p.x + g.x;
    return p.x + p.shaped->width;
}

std::size_t PiecedLine::byte_at_x(float x) const {
    if (pieces_.empty()) return 0;
    auto it = std::upper_bound(pieces_.begin(), pieces_.end(), x,
                               [](float v, const Piece& p) { return v < p.x; });
    if (it != pieces_.begin()) --it;
    for (; it != pieces_.end(); ++it) {
        if (!it->shaped) {
            // The first character whose middle lies past x, as with glyphs.
            const float d = x - it->x;
            const std::size_t len =
                (it + 1 != pieces_.end() ? (it + 1)->start : text_.size()) - it->start;
            std::size_t i = 0;
            if (d >= advance_ / 2) {
                const float past = std::floor((d - advance_ / 2) / advance_);
                i = past >= static_cast<float>(len) ? len : static_cast<std::size_t>(past) + 1;
            }
            if (i < len) return it->start + i;
        } else {
            for (const Glyph& g : it->shaped->glyphs)
                if (x - it->x < g.x + g.advance / 2) return it->start + g.byte;
        }
        // Past the middle of the piece's last glyph: the next piece's start.
        if (it + 1 == pieces_.end() || x < (it + 1)->x) break;
    }
    return it + 1 < pieces_.end() ? (it + 1)->start : text_.size();
}

std::pair<std::size_t, std::size_t> PiecedLine::pieces_between(float x0, float x1) const {
    const auto by_x = [](const Piece& p, float v) { return p.x < v; };
    auto first = std::upper_bound(pieces_.begin(), pieces_.end(), x0,
                                  [](float v, const Piece& p) { return v < p.x; });
    if (first != pieces_.begin()) --first;
    auto last = std::lower_bound(first, pieces_.end(), x1, by_x);
    return {static_cast<std::size_t>(first - pieces_.begin()),
            static_cast<std::size_t>(last - pieces_.begin())};
}

namespace {

float width_of(TextSystem& ts, std::string_view s, const Font& f) {
    return s.empty() ? 0 : ts.shape_line(s, f)->width;
}

}  // namespace

// Greedy wrapping as if each word were tried in turn: a line takes words while
// the line with the next word still fits. The line so far is always one piece
// of the text, so the lines with one, two, four, ... more words are measured and
// the last that fits is found between the last two by halving: a line of m
// words costs some log m measurements instead of m, and a long paragraph in a
// wide box is no longer measured over and over from its start.
std::vector<std::string> wrap_text(TextSystem& ts, std::string_view text, const Font& font,
                                   float width) {
    struct Word {
        std::size_t start, end;
    };
    std::vector<Word> words;
    for (std::size_t pos = 0;;) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        words.push_back({pos, end});
        if (end >= text.size()) break;
        pos = end + 1;
    }
    const auto fits = [&](std::size_t start, std::size_t end) {
        return width_of(ts, text.substr(start, end - start), font) <= width + 0.01f;
    };
    std::vector<std::string> lines;
    // The line so far: text[line_start, line_end), or nothing.
    std::size_t line_start = 0, line_end = 0;
    const auto line_empty = [&] { return line_end == line_start; };
    for (std::size_t i = 0; i < words.size();) {
        const Word word = words[i];
        if (!line_empty() && fits(line_start, word.end)) {
            // The line grows by word i and perhaps by more: find the last word
            // j with the line up to it still fitting.
            std::size_t good = i, step = 1, bad = words.size();
            while (good + step < words.size()) {
                if (!fits(line_start, words[good + step].end)) {
                    bad = good + step;
                    break;
                }
                good += step;
                step *= 2;
            }
            while (bad - good > 1) {
                const std::size_t mid = good + (bad - good) / 2;
                (fits(line_start, words[mid].end) ? good : bad) = mid;
            }
            line_end = words[good].end;
            i = good + 1;
            continue;
        }
        // Word i starts a line; a word that did not fit behind others is cut
        // as needed without being measured alone first.
        const bool cut = !line_empty() || !fits(word.start, word.end);
        if (!line_empty()) lines.emplace_back(text.substr(line_start, line_end - line_start));
        const std::string_view w = text.substr(word.start, word.end - word.start);
        std::size_t start_byte = 0;
        if (cut) {
            // The word alone: cut it between characters while it does not fit.
            const auto shaped = ts.shape_line(w, font);
            float start_x = 0;
            for (const auto& g : shaped->glyphs) {
                if (g.x + g.advance - start_x > width + 0.01f && g.byte > start_byte) {
                    lines.emplace_back(w.substr(start_byte, g.byte - start_byte));
                    start_byte = g.byte;
                    start_x = g.x;
                }
            }
        }
        line_start = word.start + start_byte;
        line_end = word.end;
        ++i;
    }
    lines.emplace_back(text.substr(line_start, line_end - line_start));
    return lines;
}

std::string ellipsize(TextSystem& ts, std::string_view text, const Font& font, float width) {
    const auto shaped = ts.shape_line(text, font);
    if (shaped->width <= width + 0.01f) return std::string(text);
    const float dots = width_of(ts, "…", font);
    std::size_t cut = 0;
    for (const auto& g : shaped->glyphs) {
        if (g.x + g.advance + dots > width + 0.01f) break;
        const auto next = static_cast<std::size_t>(&g - shaped->glyphs.data()) + 1;
        cut = next < shaped->glyphs.size() ? shaped->glyphs[next].byte : text.size();
    }
    return std::string(text.substr(0, cut)) + "…";
}

}  // namespace tovik_ui

namespace tovik_ui {

namespace {

bool extends_cluster(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F) || c == 0x200D;
}

bool regional_indicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

bool word_character(char32_t c) {
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '_';
    if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
    if ((c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) ||
        (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF0F) || c >= 0x1F000)
        return false;
    return true;
}

}  // namespace

std::vector<std::size_t> TextSystem::grapheme_starts(std::string_view text) {
    std::vector<std::size_t> out;
    std::size_t pos = 0;
    char32_t previous = 0;
    int regional_run = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        const char32_t c = tovik_common::utf8::next_loose(text, pos);
        bool joins = false;
        if (at > 0) {
            if (previous == '\r' && c == '\n')
                joins = true;
            else if (extends_cluster(c) || previous == 0x200D)
                joins = true;
            else if (regional_indicator(c) && regional_indicator(previous) && regional_run % 2 == 1)
                joins = true;
        }
        regional_run = regional_indicator(c) ? regional_run + 1 : 0;
        if (!joins) out.push_back(at);
        previous = c;
    }
    out.push_back(text.size());
    return out;
}

std::optional<float> TextSystem::ascii_advance(const Font&) { return std::nullopt; }

std::vector<TextRange> TextSystem::words(std::string_view text) {
    std::vector<TextRange> out;
    std::size_t pos = 0;
    bool in_word = false;
    while (pos < text.size()) {
        const std::size_t at = pos;
        const char32_t c = tovik_common::utf8::next_loose(text, pos);
        const bool w = word_character(c) || (in_word && extends_cluster(c) && c != 0x200D);
        if (w && !in_word) out.push_back({at, at});
        if (w) out.back().end = pos;
        in_word = w;
    }
    return out;
}

}  // namespace tovik_ui
