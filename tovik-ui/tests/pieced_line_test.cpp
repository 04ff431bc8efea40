// Long lines shaped in pieces: where the pieces are cut, and that positions
// found through the pieces are those of the line shaped whole.

#include <tovik_ui/text.hpp>

#include <gtest/gtest.h>

#include <string>

using namespace tovik_ui;

namespace {

std::vector<std::string> piece_texts(const std::string& text) {
    const auto starts = piece_starts(text);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < starts.size(); ++i)
        out.push_back(text.substr(
            starts[i], (i + 1 < starts.size() ? starts[i + 1] : text.size()) - starts[i]));
    return out;
}

// Letters without blanks, the same from a seed on.
std::string seeded_letters(std::size_t n, std::uint32_t seed) {
    std::string out;
    for (std::uint32_t x = seed; out.size() < n;) {
        x = x * 1664525u + 1013904223u;
        out += static_cast<char>('A' + (x >> 24) % 26);
    }
    return out;
}

}  // namespace

TEST(PieceStarts, ShortTextsAreOnePieceLongOnesAreCutBetweenCharacters) {
    EXPECT_TRUE(piece_starts("").empty());
    EXPECT_EQ(piece_starts(std::string(PIECE_MAX, 'a')), std::vector<std::size_t>{0});
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"tags",
         [] {
             std::string s;
             while (s.size() < 20'000) s += "<cbc:Note>Zeile</cbc:Note>";
             return s;
         }()},
        {"base64", seeded_letters(20'000, 7)},
        {"one letter", std::string(20'000, 'x')},
        {"umlauts",
         [] {
             std::string s;
             while (s.size() < 20'000) s += "äöüß€";
             return s;
         }()},
    };
    for (const auto& c : cases) {
        const auto pieces = piece_texts(c.text);
        ASSERT_GT(pieces.size(), 1u) << c.name;
        std::string joined;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_LE(pieces[i].size(), PIECE_MAX) << c.name;
            if (i + 1 < pieces.size()) {
                EXPECT_GE(pieces[i].size(), PIECE_MIN) << c.name;
            }
            // Every piece starts a character.
            EXPECT_NE(static_cast<unsigned char>(pieces[i][0]) & 0xC0, 0x80) << c.name;
            joined += pieces[i];
        }
        EXPECT_EQ(joined, c.text) << c.name;
    }
}

// Counts what it shapes.
class PieceShapeCounter final : public TextSystem {
  public:
    std::shared_ptr<const ShapedLine> shape_line(std::string_view text, const Font& font) override {
        shaped.emplace_back(text);
        return fake.shape_line(text, font);
    }
    std::optional<float> ascii_advance(const Font& font) override {
        return monospaced ? fake.ascii_advance(font) : std::nullopt;
    }
    bool monospaced = true;
    FakeTextSystem fake;
    std::vector<std::string> shaped;
};

// An edit reshapes the pieces around it and takes over the others, whatever
// the line's length; the result is the line as if shaped afresh.
TEST(PiecedLine, AnEditReshapesThePiecesAroundIt) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t at;
    };
    std::string tags;
    while (tags.size() < 100'000) tags += "<cbc:Note>Zeile</cbc:Note>";
    const Case cases[] = {
        {"tags, middle", tags, 50'000},
        {"base64, middle", seeded_letters(100'000, 3), 50'000},
        {"base64, end", seeded_letters(100'000, 5), 100'000},
        {"base64, start", seeded_letters(100'000, 9), 0},
    };
    const Font font{"DejaVu Sans Mono", 13, 400};
    for (const auto& c : cases) {
        PieceShapeCounter ts;
        PiecedLine line(ts, c.text, font);
        std::string text = c.text;
        // Fifty keystrokes at one place.
        for (int i = 0; i < 50; ++i) {
            text.insert(c.at + static_cast<std::size_t>(i), "x");
            ts.shaped.clear();
            line = PiecedLine(ts, text, font, &line);
            std::size_t bytes = 0;
            for (const auto& s : ts.shaped) bytes += s.size();
            EXPECT_LE(bytes, 3 * PIECE_MAX) << c.name << " " << i;
        }
        // Deleting them again.
        for (int i = 49; i >= 0; --i) {
            text.erase(c.at + static_cast<std::size_t>(i), 1);
            line = PiecedLine(ts, text, font, &line);
        }
        EXPECT_EQ(line.text(), c.text) << c.name;
        std::string joined;
        for (std::size_t k = 0; k < line.pieces().size(); ++k) {
            const auto& p = line.pieces()[k];
            EXPECT_EQ(p.start, joined.size()) << c.name;
            EXPECT_LE(p.shaped->text.size(), PIECE_MAX) << c.name;
            joined += p.shaped->text;
        }
        EXPECT_EQ(joined, c.text) << c.name;
        const PiecedLine fresh(ts, c.text, font);
        EXPECT_FLOAT_EQ(line.width(), fresh.width()) << c.name;
        EXPECT_FLOAT_EQ(line.x_of(77'777), fresh.x_of(77'777)) << c.name;
    }
}

TEST(PiecedLine, PositionsAreThoseOfTheWholeLine) {
    FakeTextSystem ts;
    std::string text;
    while (text.size() < 5'000) text += "Müller & Söhne 😀 <b>";
    const Font font{"Inter", 14, 400};
    const PiecedLine pieced(ts, text, font);
    const auto whole = ts.shape_line(text, font);
    ASSERT_GT(pieced.pieces().size(), 1u);
    EXPECT_FLOAT_EQ(pieced.width(), whole->width);
    for (const Glyph& g : whole->glyphs) {
        EXPECT_FLOAT_EQ(pieced.x_of(g.byte), g.x) << g.byte;
        EXPECT_EQ(pieced.byte_at_x(g.x + 0.2f), g.byte) << g.byte;
    }
    EXPECT_FLOAT_EQ(pieced.x_of(text.size()), whole->width);
    EXPECT_EQ(pieced.byte_at_x(whole->width + 50), text.size());
    EXPECT_EQ(pieced.byte_at_x(-5), 0u);
    // The pieces that reach into a window of 300 pixels in the middle.
    const float mid = whole->width / 2;
    const auto [first, last] = pieced.pieces_between(mid, mid + 300);
    ASSERT_LT(first, last);
    const auto& ps = pieced.pieces();
    EXPECT_LE(ps[first].x, mid);
    EXPECT_GT(ps[first].x + ps[first].shaped->width, mid);
    EXPECT_LT(ps[last - 1].x, mid + 300);
    if (last < ps.size()) {
        EXPECT_GE(ps[last].x, mid + 300);
    }
}

// Shaping only what is needed, a line places its printable ASCII pieces by
// the advance and shapes the rest: every position is the one of the line
// shaped whole, and an edit still costs one piece.
TEST(PiecedLine, PiecesPlacedByTheAdvanceSitWhereShapedOnesDo) {
    struct Case {
        const char* name;
        std::string text;
        bool monospaced;
        std::size_t shaped_most;  // bytes shaped in all
    };
    std::string declarations = "<Invoice";
    for (int i = 0; declarations.size() < 60'000; ++i)
        declarations +=
            " xmlns:ns" + std::to_string(i) + "=\"urn:x:" + seeded_letters(90, i) + "\"";
    declarations += ">";
    std::string mixed;
    while (mixed.size() < 60'000)
        mixed += seeded_letters(900, static_cast<std::uint32_t>(mixed.size())) + "\tMüller 😀 ";
    const Case cases[] = {
        {"declarations", declarations, true, 2},
        {"mixed", mixed, true, 60'000 / 2},
        {"no advance", declarations, false, declarations.size()},
    };
    const Font font{"DejaVu Sans Mono", 13, 400};
    for (const auto& c : cases) {
        PieceShapeCounter ts;
        ts.monospaced = c.monospaced;
        const PiecedLine shaped(ts, c.text, font);
        ts.shaped.clear();
        const PiecedLine placed(ts, c.text, font, nullptr, PieceShaping::Needed);
        std::size_t bytes = 0;
        for (const auto& s : ts.shaped) bytes += s.size();
        EXPECT_LE(bytes, c.shaped_most) << c.name;
        EXPECT_GT(bytes, 0u) << c.name;
        ASSERT_EQ(placed.pieces().size(), shaped.pieces().size()) << c.name;
        EXPECT_EQ(placed.width(), shaped.width()) << c.name;
        EXPECT_EQ(placed.ascent(), shaped.ascent()) << c.name;
        EXPECT_EQ(placed.descent(), shaped.descent()) << c.name;
        for (std::size_t b = 0; b <= c.text.size() + 1; ++b)
            ASSERT_EQ(placed.x_of(b), shaped.x_of(b)) << c.name << " byte " << b;
        for (float x = -10; x < shaped.width() + 20; x += 1.7f)
            ASSERT_EQ(placed.byte_at_x(x), shaped.byte_at_x(x)) << c.name << " x " << x;
        for (float x = 0; x < shaped.width(); x += 997)
            EXPECT_EQ(placed.pieces_between(x, x + 600), shaped.pieces_between(x, x + 600))
                << c.name;
        // Typing in the middle shapes at most the pieces around it.
        std::string text = c.text;
        PiecedLine line(ts, text, font, nullptr, PieceShaping::Needed);
        for (int i = 0; i < 20; ++i) {
            text.insert(30'000 + static_cast<std::size_t>(i), "ä");
            ts.shaped.clear();
            line = PiecedLine(ts, text, font, &line, PieceShaping::Needed);
            bytes = 0;
            for (const auto& s : ts.shaped) bytes += s.size();
            EXPECT_LE(bytes, 3 * PIECE_MAX + 1) << c.name << " " << i;
        }
        const PiecedLine fresh(ts, text, font);
        EXPECT_EQ(line.width(), fresh.width()) << c.name;
        for (std::size_t b = 29'000; b < 32'000; ++b)
            ASSERT_EQ(line.x_of(b), fresh.x_of(b)) << c.name << " byte " << b;
    }
}
