#pragma once

// The text of a PDF line by line, with the place of every character, for
// find-in-page.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace pdf_render_portable::text {

struct TextLine {
    std::string text;
    std::vector<float> xs;  // fractions of the page width, one more than characters
    std::size_t page = 0;
    float top = 0;     // fraction of the page height
    float height = 0;  // fraction of the page height
    bool operator==(const TextLine&) const = default;
};

// One glyph as drawn: its text, its box in points from the page's top-left
// corner and its font size.
struct Written {
    std::u32string text;
    double x = 0;
    double y = 0;  // lower edge of the glyph's box
    double top = 0;
    double size = 0;
    double width = 0;  // the box's width
};

// Joins the glyphs of one page into lines in reading order.
std::vector<TextLine> join(std::vector<Written> glyphs, std::size_t page, double page_width,
                           double page_height);

// All lines of all pages in page order, or "failed to parse PDF: {}".
std::expected<std::vector<TextLine>, std::string> extract_text(std::span<const std::uint8_t> pdf);

}  // namespace pdf_render_portable::text
