#pragma once

// One page of a PDF as a window image: rendered by the chosen page renderer,
// turned from RGBA into the windows' BGRA, and kept under the raster bound.

#include <tovik_ui/image.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tovik_document_view_pdf::raster {

struct Raster {
    std::shared_ptr<const tovik_ui::RenderImage> image;
    std::size_t page = 0;  // as the renderer reported it (a page past the last is the last)
    std::size_t pages = 0;
    float scale = 0;       // the scale asked for
    bool bounded = false;  // drawn at a smaller scale to stay under the raster bound
};

// Renders page `page` at `scale` pixels per point with the native (true) or
// the portable renderer; a page whose raster would exceed the bound is drawn at
// the largest scale under it. An error is the renderer's text, or "invalid
// image data" for pixels that do not fill width × 4 × height bytes.
std::expected<Raster, std::string> rasterize(std::span<const std::uint8_t> pdf, bool native,
                                             std::size_t page, float scale);

// Swaps the first and third byte of every complete 4-byte pixel in place.
void rgba_to_bgra(std::vector<std::uint8_t>& pixels);

// The size of page `page` (the last for one past it) in points as shown, or
// nothing for a PDF that cannot be read or has no pages.
struct PageSize {
    double width = 0;
    double height = 0;
};
std::optional<PageSize> page_size(std::span<const std::uint8_t> pdf, std::size_t page);

}  // namespace tovik_document_view_pdf::raster
