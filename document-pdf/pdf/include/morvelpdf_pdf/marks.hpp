#pragma once

// Clickable areas of printed business values: where a layout marked a value
// with a link to "tovik:" and its key, as fractions of the page.

#include <cstddef>
#include <string>
#include <vector>

namespace morvelpdf_pdf::marks {

struct Mark {
    std::string key;  // what followed "tovik:", a term key or a bare term id
    std::size_t page = 0;
    float x = 0;  // left edge, fraction of the page width
    float y = 0;  // upper edge, fraction of the page height, from the top
    float width = 0;
    float height = 0;
    bool operator==(const Mark&) const = default;
};

// A marked value as the layout recorded it: its page from 0 and its box in
// points from the page's top-left corner.
struct Placed {
    std::string key;
    std::size_t page = 0;
    double x = 0, y = 0, width = 0, height = 0;
};

// Appends the mark of a placed value on a page of that size: the box as
// fractions clamped to the page; nothing for an empty box.
void place(const Placed& placed, double page_width, double page_height, std::vector<Mark>& out);

}  // namespace morvelpdf_pdf::marks
