#pragma once

// The text system: fonts, shaping one line into positioned glyphs, wrapping and
// cutting with an ellipsis. The painter's platform implements TextSystem; tests
// use FakeTextSystem, whose metrics are fixed and simple.

#include <tovik_ui/color.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovik_ui {

struct Font {
    std::string family = "Inter";
    float size = 14;
    int weight = 400;
    friend bool operator==(const Font&, const Font&) = default;
};

struct Glyph {
    std::uint32_t id = 0;  // the font's glyph id (the code point in the fake)
    float x = 0;           // pen position from the line's start
    float advance = 0;
    std::size_t byte = 0;  // byte offset of the glyph's first character
    bool emoji = false;
};

struct ShapedLine {
    virtual ~ShapedLine() = default;
    std::string text;
    Font font;
    float width = 0;
    float ascent = 0;
    float descent = 0;
    std::vector<Glyph> glyphs;
};

// A byte range of a text, start inclusive, end exclusive.
struct TextRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool empty() const { return start == end; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

class TextSystem {
  public:
    virtual ~TextSystem() = default;
    virtual std::shared_ptr<const ShapedLine> shape_line(std::string_view text,
                                                         const Font& font) = 0;
    // Default line height of a font size when the style gives none.
    virtual float line_height(float font_size) const { return font_size * 1.25f; }
    // The byte offsets where the text's grapheme clusters start, then
    // text.size(); a caret stands only on these. The base rules (used by the
    // fake) join combining marks, variation selectors, emoji modifiers, tags,
    // zero-width-joiner sequences, pairs of regional indicators and CR LF.
    virtual std::vector<std::size_t> grapheme_starts(std::string_view text);
    // The byte ranges of the text's words, in order. The base rules: a word is
    // a run of ASCII letters, digits and "_" and of characters from U+00C0
    // upwards, except blanks and punctuation blocks and emoji, with the marks
    // that join them.
    virtual std::vector<TextRange> words(std::string_view text);
    // The one advance of every printable ASCII character (U+0020 to U+007E) of
    // the font when nothing between two of them changes it, as in a
    // monospaced face without kerning: a run of such characters is then
    // exactly its length times the advance wide, unshaped. None by default.
    virtual std::optional<float> ascii_advance(const Font& font);
};

// Long lines are shaped in pieces of a few hundred bytes, so that no shaping
// walks a whole long line and positions are found by halving. A text up to
// PIECE_MAX bytes is one piece. A piece ends after a blank or a ">" once it
// has PIECE_MIN bytes, else at the last place within PIECE_MAX between two
// ASCII bytes, else at the last character start (never inside a character).
// Kerning and bidirectional ordering do not reach across a cut.
inline constexpr std::size_t PIECE_MIN = 128;
inline constexpr std::size_t PIECE_MAX = 512;
// The start of every piece of the text (0 first; none for the empty text).
std::vector<std::size_t> piece_starts(std::string_view text);

// Whether a pieced line shapes all its pieces, or leaves unshaped those whose
// width the font's ASCII advance gives (see TextSystem::ascii_advance): a view
// that paints only what is in sight, and shapes that itself, then places a line
// of megabytes without shaping it.
enum class PieceShaping : unsigned char { All, Needed };

// A line of any length shaped piece by piece, with where each piece begins.
class PiecedLine {
  public:
    struct Piece {
        std::size_t start = 0;  // byte of the line where the piece begins
        float x = 0;            // pen position of its first glyph
        float width = 0;
        // None for a piece placed by the ASCII advance (PieceShaping::Needed).
        std::shared_ptr<const ShapedLine> shaped;
    };
    PiecedLine() = default;
    // With the same line as it was `before` an edit (in the same font and
    // shaping), the pieces clear of the edit are taken over as they were, and
    // only the bytes between them are cut and shaped anew: an edit costs one
    // piece's shaping, whatever the line's length.
    PiecedLine(TextSystem& ts, std::string_view text, const Font& font,
               const PiecedLine* before = nullptr, PieceShaping shaping = PieceShaping::All);

    const std::string& text() const { return text_; }
    const Font& font() const { return font_; }
    float width() const { return width_; }
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    const std::vector<Piece>& pieces() const { return pieces_; }
    // The pen position of a byte: that of the first glyph at or after it in
    // its piece, the line's width past the end.
    float x_of(std::size_t byte) const;
    // The character boundary nearest to x (a glyph's start, or the end).
    std::size_t byte_at_x(float x) const;
    // The index range [first, last) of the pieces that reach into [x0, x1).
    std::pair<std::size_t, std::size_t> pieces_between(float x0, float x1) const;

  private:
    std::string text_;
    Font font_;
    PieceShaping shaping_ = PieceShaping::All;
    float advance_ = 0;  // of a piece left unshaped, per byte
    float width_ = 0, ascent_ = 0, descent_ = 0;
    std::vector<Piece> pieces_;
};

// Every character is half the font size wide (a full size for emoji and
// characters of U+1F000 and above); ascent 0.8 and descent 0.2 of the size.
class FakeTextSystem final : public TextSystem {
  public:
    std::shared_ptr<const ShapedLine> shape_line(std::string_view text, const Font& font) override;
    std::optional<float> ascii_advance(const Font& font) override;
};

// Greedy wrapping at spaces (a word wider than the width is cut between
// characters); every line fits `width` unless a single character does not.
std::vector<std::string> wrap_text(TextSystem& ts, std::string_view text, const Font& font,
                                   float width);
// The longest prefix that fits with "…" appended, or the text itself when it fits.
std::string ellipsize(TextSystem& ts, std::string_view text, const Font& font, float width);

}  // namespace tovik_ui
