#pragma once

// Find in page: the searchable text lines a paged view hands over, the case
// folding, the hits of a query and the search state with its current hit.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_page::search {

// Every character replaced by the first character of its lowercase mapping:
// one character out per character in, nothing else folded.
std::string fold(std::string_view text);

// One searchable line of a page. Positions are the left edges of the
// characters as fractions of the page width (a producer may add the right
// edge of the last one); top and height are fractions of the page height.
struct Line {
    std::string text;  // folded
    std::vector<float> positions;
    std::size_t page = 0;
    float top = 0;
    float height = 0;

    static Line make(std::size_t page, std::string_view text, std::vector<float> positions,
                     float top, float height);
};

// One occurrence of the query, in fractions of the page's width and height.
struct Hit {
    std::size_t page = 0;
    float x = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    friend bool operator==(const Hit&, const Hit&) = default;
};

// The occurrences of the folded query in the lines, in line order and left to
// right within a line, never overlapping and never across lines.
std::vector<Hit> hits(std::string_view query, std::span<const Line> lines);

struct Search {
    std::string query;  // as typed
    std::vector<Hit> hits;
    std::size_t current = 0;

    void find(std::string_view text, std::span<const Line> lines);
    // Move the current hit by one with wrapping; false without hits.
    bool next();
    bool previous();
};

}  // namespace tovik_page::search
