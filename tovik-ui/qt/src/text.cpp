#include "internal.hpp"

#include <tovik_common/utf8.hpp>

#include <QFontMetricsF>
#include <QRawFont>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace tovik_ui_qt {

namespace detail {

namespace {

// Families that name a fixed-pitch face of another platform, or any such face.
bool monospaced(std::string_view family) {
    for (std::string_view name : {"monospace", "Menlo", "Monaco", "SF Mono", "ui-monospace"})
        if (family == name) return true;
    return false;
}

}  // namespace

QStringList QtTextSystem::families(std::string_view family) {
    const QString asked = QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size()));
    // A family this machine lacks falls back to the face of its kind, never to
    // the emoji font: that one has digits too, drawn as small pictures.
    QStringList out{asked};
    const QString face =
        monospaced(family) ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("Inter");
    if (face != asked) out << face;
    // Colour emoji come from their own font; symbols no face of text has
    // come from the wide coverage of DejaVu Sans (which draws emoji plain).
    out << QStringLiteral("Noto Color Emoji");
    if (!out.contains(QStringLiteral("DejaVu Sans"))) out << QStringLiteral("DejaVu Sans");
    return out;
}

QFont QtTextSystem::qfont(const tovik_ui::Font& f) {
    QFont q(QString::fromStdString(f.family));
    q.setFamilies(families(f.family));
    q.setPixelSize(std::max(1, static_cast<int>(std::lround(f.size))));
    q.setWeight(static_cast<QFont::Weight>(f.weight));
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

namespace {

// What a cached line holds, roughly: its text, its glyph records and runs.
std::size_t cost_of(const QtShapedLine& line) {
    return line.text.size() + line.glyphs.size() * (sizeof(tovik_ui::Glyph) + 24) + 256;
}

}  // namespace

std::shared_ptr<const tovik_ui::ShapedLine> QtTextSystem::shape_line(std::string_view text,
                                                                     const tovik_ui::Font& font) {
    // A long line is put together from its pieces, each shaped (or found in
    // the cache) on its own: shaping and placing stay linear in the length,
    // and an edited line reshapes only the piece around the edit.
    if (text.size() > tovik_ui::PIECE_MAX) return join(tovik_ui::PiecedLine(*this, text, font));
    // The key: the size's and the weight's bytes, the family, then the text.
    std::string key;
    key.reserve(sizeof font.size + sizeof font.weight + font.family.size() + 1 + text.size());
    key.append(reinterpret_cast<const char*>(&font.size), sizeof font.size);
    key.append(reinterpret_cast<const char*>(&font.weight), sizeof font.weight);
    key.append(font.family);
    key.push_back('\x1f');
    key.append(text);
    {
        std::lock_guard lock(mutex_);
        if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    }
    auto out = std::make_shared<QtShapedLine>();
    out->text = std::string(text);
    out->font = font;
    const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QTextLayout layout(qtext, qfont(font));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setLineWidth(1e7);
    layout.endLayout();
    if (line.isValid()) {
        out->width = static_cast<float>(line.naturalTextWidth());
        out->ascent = static_cast<float>(line.ascent());
        out->descent = static_cast<float>(line.descent());
        // Start x of every character, to give each glyph the byte of its
        // character. A text here is at most a piece long: `cursorToX` walks
        // the glyphs before the position, so a whole long line would cost
        // the square of its length.
        std::vector<std::pair<float, std::size_t>> starts;
        std::size_t byte = 0;
        int utf16 = 0;
        while (byte < text.size()) {
            starts.emplace_back(static_cast<float>(line.cursorToX(utf16)), byte);
            const auto b = static_cast<unsigned char>(text[byte]);
            const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            utf16 += len == 4 ? 2 : 1;
            byte += len;
        }
        out->runs = line.glyphRuns();
        struct Item {
            float x;
            int run, index;
            quint32 glyph;
            bool emoji;
        };
        std::vector<Item> items;
        for (int r = 0; r < out->runs.size(); ++r) {
            const auto& run = out->runs[r];
            const bool emoji = run.rawFont().familyName().contains(QStringLiteral("Emoji"));
            const auto ids = run.glyphIndexes();
            const auto pos = run.positions();
            for (int i = 0; i < ids.size(); ++i)
                items.push_back({static_cast<float>(pos[i].x()), r, i, ids[i], emoji});
        }
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return a.x < b.x; });
        // Each glyph takes the last character in text order that starts at or
        // before it; left to right the starts rise with the text, and one walk
        // over both lists finds them.
        const bool rising =
            std::is_sorted(starts.begin(), starts.end(),
                           [](const auto& a, const auto& b) { return a.first < b.first; });
        std::size_t next_start = 0, at = 0;
        out->glyphs.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto& it = items[i];
            const float next = i + 1 < items.size() ? items[i + 1].x : out->width;
            if (rising) {
                while (next_start < starts.size() && starts[next_start].first <= it.x + 0.01f)
                    at = starts[next_start++].second;
            } else {
                at = 0;
                for (const auto& [x, b] : starts)
                    if (x <= it.x + 0.01f) at = b;
            }
            out->glyphs.push_back({it.glyph, it.x, next - it.x, at, it.emoji});
            out->where.emplace_back(it.run, it.index);
        }
    } else {
        const QFontMetricsF m(qfont(font));
        out->ascent = static_cast<float>(m.ascent());
        out->descent = static_cast<float>(m.descent());
    }
    std::lock_guard lock(mutex_);
    // The cache holds a bounded amount: past it, it starts afresh (the lines
    // in view are shaped again at the next frame).
    const std::size_t cost = cost_of(*out);
    if (cache_cost_ + cost > CACHE_BUDGET) {
        cache_.clear();
        cache_cost_ = 0;
    }
    if (cache_.emplace(std::move(key), out).second) cache_cost_ += cost;
    return out;
}

std::shared_ptr<const tovik_ui::ShapedLine> QtTextSystem::join(const tovik_ui::PiecedLine& line) {
    auto out = std::make_shared<QtShapedLine>();
    out->text = line.text();
    out->font = line.font();
    out->width = line.width();
    out->ascent = line.ascent();
    out->descent = line.descent();
    std::size_t glyphs = 0;
    for (const auto& piece : line.pieces()) glyphs += piece.shaped->glyphs.size();
    out->glyphs.reserve(glyphs);
    out->where.reserve(glyphs);
    for (const auto& piece : line.pieces()) {
        const auto& shaped = static_cast<const QtShapedLine&>(*piece.shaped);
        const int first_run = static_cast<int>(out->runs.size());
        for (QGlyphRun run : shaped.runs) {
            auto positions = run.positions();
            for (auto& p : positions) p.rx() += piece.x;
            run.setPositions(positions);
            out->runs.push_back(std::move(run));
        }
        for (std::size_t i = 0; i < shaped.glyphs.size(); ++i) {
            auto g = shaped.glyphs[i];
            g.x += piece.x;
            g.byte += piece.start;
            out->glyphs.push_back(g);
            out->where.emplace_back(first_run + shaped.where[i].first, shaped.where[i].second);
        }
    }
    return out;
}

std::optional<float> QtTextSystem::ascii_advance(const tovik_ui::Font& font) {
    std::string key = font.family;
    key.push_back('\x1f');
    key.append(reinterpret_cast<const char*>(&font.size), sizeof font.size);
    key.append(reinterpret_cast<const char*>(&font.weight), sizeof font.weight);
    {
        std::lock_guard lock(mutex_);
        if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    }
    // Shaped as Qt shapes it, each printable character beside every other
    // one, on both sides: one glyph per character, each at its index times
    // the first advance, or the face is not taken for monospaced (a fallback
    // face, a ligature or a kerning pair show here).
    std::optional<float> out;
    const float advance = shape_line(" ", font)->width;
    bool alike = advance > 0;
    for (char a = 0x20; alike && a <= 0x7E; ++a) {
        std::string row;
        for (char b = 0x20; b <= 0x7E; ++b) {
            row.push_back(a);
            row.push_back(b);
        }
        row.push_back(a);
        const auto shaped = shape_line(row, font);
        alike = shaped->glyphs.size() == row.size() &&
                shaped->width == static_cast<float>(row.size()) * advance;
        for (std::size_t i = 0; alike && i < shaped->glyphs.size(); ++i) {
            const auto& g = shaped->glyphs[i];
            alike = g.byte == i && !g.emoji && g.x == static_cast<float>(i) * advance;
        }
    }
    if (alike) out = advance;
    std::lock_guard lock(mutex_);
    advances_.emplace(std::move(key), out);
    return out;
}

namespace {

// The byte offset of every UTF-16 offset of the text (one more for the end).
std::vector<std::size_t> bytes_of_units(std::string_view text) {
    std::vector<std::size_t> out;
    out.reserve(text.size() + 1);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        const char32_t c = tovik_common::utf8::next_loose(text, pos);
        out.push_back(at);
        if (c >= 0x10000) out.push_back(at);
    }
    out.push_back(text.size());
    return out;
}

QString qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::vector<std::size_t> QtTextSystem::grapheme_starts(std::string_view text) {
    const auto bytes = bytes_of_units(text);
    const QString q = qstring(text);
    std::vector<std::size_t> out;
    if (static_cast<std::size_t>(q.size()) + 1 != bytes.size())
        return TextSystem::grapheme_starts(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, q);
    for (qsizetype at = 0; at >= 0 && at < q.size(); at = finder.toNextBoundary())
        out.push_back(bytes[static_cast<std::size_t>(at)]);
    out.push_back(text.size());
    return out;
}

std::vector<tovik_ui::TextRange> QtTextSystem::words(std::string_view text) {
    const auto bytes = bytes_of_units(text);
    const QString q = qstring(text);
    if (static_cast<std::size_t>(q.size()) + 1 != bytes.size()) return TextSystem::words(text);
    std::vector<tovik_ui::TextRange> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, q);
    bool open = false;
    std::size_t start = 0;
    for (qsizetype at = 0; at >= 0 && at <= q.size();) {
        const auto reasons = finder.boundaryReasons();
        const std::size_t b = bytes[static_cast<std::size_t>(at)];
        if (open && reasons.testFlag(QTextBoundaryFinder::EndOfItem)) {
            out.push_back({start, b});
            open = false;
        }
        if (reasons.testFlag(QTextBoundaryFinder::StartOfItem)) {
            start = b;
            open = true;
        }
        at = finder.toNextBoundary();
    }
    return out;
}

}  // namespace detail

std::shared_ptr<tovik_ui::TextSystem> text_system() {
    static auto ts = std::make_shared<detail::QtTextSystem>();
    return ts;
}

}  // namespace tovik_ui_qt
