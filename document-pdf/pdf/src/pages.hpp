#pragma once

// The size of every page of a PDF, read from its page tree with the
// project's own PDF reader: the file's cross-reference section and the page
// tree's dictionaries, no page content.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <pdf_render_portable/render.hpp>

namespace morvelpdf_pdf::pages {

// Each page's crop box (its media box when it has none), turned by its
// rotation, as boxes and rotations are inherited down the page tree. Nothing
// when the tree cannot be followed or a page's boxes are not plain (a media
// box of four numbers, lower-left corner first, and a crop box inside it), or
// its rotation is no multiple of 90 degrees: the caller then asks a full
// reader.
std::optional<std::vector<pdf_render_portable::PageSize>> sizes(std::span<const std::uint8_t> pdf);

}  // namespace morvelpdf_pdf::pages
