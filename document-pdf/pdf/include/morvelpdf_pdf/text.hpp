#pragma once

// The printed text line by line, with the horizontal place of every character
// and the vertical extent of every line, as fractions of the page, for
// finding words in the previews.

#include <cstddef>
#include <string>
#include <vector>

namespace morvelpdf_pdf::text {

// A piece of text as laid out, or a line being built; points from the page's
// top-left corner.
struct Run {
    std::string text;
    std::vector<double> xs;  // left edge of the first character, then each right edge
    double y = 0;            // baseline
    double top = 0;
    double bottom = 0;
    double size = 0;
};

struct TextLine {
    std::string text;
    std::vector<float> xs;  // fractions of the page width, one more than characters
    std::size_t page = 0;
    float top = 0;     // fraction of the page height
    float height = 0;  // fraction of the page height
    bool operator==(const TextLine&) const = default;
};

// Joins the runs of one page into lines in reading order: sorted by baseline,
// then by their first x, a run joining the line before it when it sits on
// that line's baseline and starts close to where the line ends.
std::vector<TextLine> join(std::vector<Run> runs, std::size_t page, double page_width,
                           double page_height);

// A finished line as fractions of its page.
TextLine fractions(const Run& line, std::size_t page, double page_width, double page_height);

}  // namespace morvelpdf_pdf::text
