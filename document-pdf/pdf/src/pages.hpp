#pragma once

// The size of every page of a PDF, and the values a print layout marked
// with links to "tovik:", read from its page tree with the project's own PDF
// reader: the file's cross-reference section, the page tree's dictionaries
// and the pages' link annotations, no page content.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <morvelpdf_pdf/marks.hpp>
#include <pdf_render_portable/render.hpp>

namespace morvelpdf_pdf::pages {

// Each page's crop box (its media box when it has none), turned by its
// rotation, as boxes and rotations are inherited down the page tree. Nothing
// when the tree cannot be followed or a page's boxes are not plain (a media
// box of four numbers, lower-left corner first, and a crop box inside it), or
// its rotation is no multiple of 90 degrees: the caller then asks a full
// reader.
std::optional<std::vector<pdf_render_portable::PageSize>> sizes(std::span<const std::uint8_t> pdf);

struct Pages {
    std::vector<pdf_render_portable::PageSize> sizes;
    // Each link annotation to a URL beginning with "tovik:", page by page and
    // in the order of the page's annotations: the rest of the URL as the key,
    // the rectangle in points from the top-left corner of the page as shown.
    // Links on a turned page are passed over (no print turns its pages).
    std::vector<marks::Placed> links;
};

// The sizes as above and the pages' links to "tovik:"; nothing when the
// sizes cannot be read. An annotation that cannot be read is passed over.
std::optional<Pages> read(std::span<const std::uint8_t> pdf);

}  // namespace morvelpdf_pdf::pages
