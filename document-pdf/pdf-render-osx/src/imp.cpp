#include <pdf_render_osx/imp.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace pdf_render_osx::imp {

PixelSize pixel_size(double box_width, double box_height, int rotation, float scale) {
    rotation = ((rotation % 360) + 360) % 360;
    if (rotation == 90 || rotation == 270) std::swap(box_width, box_height);
    const auto side = [&](double length) -> std::uint64_t {
        const double pixels = std::ceil(length * static_cast<double>(scale));
        if (!(pixels >= 1)) return 1;
        if (pixels >= 1.8e19) return std::numeric_limits<std::uint64_t>::max();
        return static_cast<std::uint64_t>(pixels);
    };
    return {side(box_width), side(box_height)};
}

std::expected<pdf_render_portable::RenderedPage, std::string> render_page(
    std::span<const std::uint8_t> pdf, std::size_t page, float scale) {
    auto sizes = pdf_render_portable::page_sizes(pdf);
    if (!sizes) return std::unexpected(std::string("not a readable PDF"));
    if (sizes->empty()) return std::unexpected(std::string("PDF has no pages"));
    page = std::min(page, sizes->size() - 1);
    const auto& shown = (*sizes)[page];
    // page_sizes gives the turned size; turn it back to the box for the rule.
    const bool turned = shown.rotation == 90 || shown.rotation == 270;
    const auto size = pixel_size(turned ? shown.height : shown.width,
                                 turned ? shown.width : shown.height, shown.rotation, scale);
    if (size.width > std::numeric_limits<std::uint32_t>::max())
        return std::unexpected(std::string("width overflow"));
    if (size.height > std::numeric_limits<std::uint32_t>::max())
        return std::unexpected(std::string("height overflow"));

    auto drawn = pdf_render_portable::render_page(pdf, page, scale);
    if (!drawn) return std::unexpected(drawn.error());
    // Fit the drawing into the bitmap of the rule's size, over white.
    pdf_render_portable::RenderedPage out;
    out.page = drawn->page;
    out.pages = drawn->pages;
    out.width = static_cast<std::uint32_t>(size.width);
    out.height = static_cast<std::uint32_t>(size.height);
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0xff);
    const auto rows = std::min(out.height, drawn->height);
    const auto cols = std::min(out.width, drawn->width);
    for (std::uint32_t y = 0; y < rows; ++y)
        std::copy_n(drawn->pixels.data() + static_cast<std::size_t>(y) * drawn->width * 4, cols * 4,
                    out.pixels.data() + static_cast<std::size_t>(y) * out.width * 4);
    return out;
}

}  // namespace pdf_render_osx::imp
