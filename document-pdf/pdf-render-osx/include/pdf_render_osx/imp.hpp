#pragma once

// The native page renderer. Its sizes and messages follow the platform
// renderer's rule: the crop box times the scale, each side rounded up and at
// least one pixel, width and height swapped for pages turned by 90 or 270
// degrees. Where that platform is absent, poppler draws the page.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include <pdf_render_portable/render.hpp>

namespace pdf_render_osx::imp {

std::expected<pdf_render_portable::RenderedPage, std::string> render_page(
    std::span<const std::uint8_t> pdf, std::size_t page, float scale);

// The bitmap size of a page of that size at that scale.
struct PixelSize {
    std::uint64_t width = 0, height = 0;
};
PixelSize pixel_size(double box_width, double box_height, int rotation, float scale);

}  // namespace pdf_render_osx::imp
