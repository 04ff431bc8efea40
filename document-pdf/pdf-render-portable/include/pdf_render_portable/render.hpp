#pragma once

// The portable page renderer: PDF pages to RGBA bitmaps through poppler.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace pdf_render_portable {

// The byte order of a pixel: RGBA, or BGRA as window images take it.
enum class Order : std::uint8_t { Rgba, Bgra };

struct RenderedPage {
    std::vector<std::uint8_t> pixels;  // RGBA (or as asked), alpha premultiplied, rows top down
    std::size_t page = 0;              // the page rendered (the request, at most the last)
    std::size_t pages = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The number of pages, or "failed to parse PDF: {}".
std::expected<std::size_t, std::string> page_count(std::span<const std::uint8_t> pdf);

// One page at `scale` pixels per point over opaque white, its pixels in
// `order`.
std::expected<RenderedPage, std::string> render_page(std::span<const std::uint8_t> pdf,
                                                     std::size_t page, float scale,
                                                     Order order = Order::Rgba);

// A page's size in points as it is shown (its crop box, turned by its rotation).
struct PageSize {
    double width = 0;
    double height = 0;
    int rotation = 0;  // 0, 90, 180 or 270
};
std::expected<std::vector<PageSize>, std::string> page_sizes(std::span<const std::uint8_t> pdf);

// The words of every page with the box of each character, in points from the
// page's top-left corner.
struct Word {
    std::u32string text;
    std::vector<double> lefts;   // per character
    std::vector<double> rights;  // per character
    double top = 0;
    double bottom = 0;
    double size = 0;  // font size
};
struct PageWords {
    PageSize size;
    std::vector<Word> words;
};
std::expected<std::vector<PageWords>, std::string> words(std::span<const std::uint8_t> pdf);

}  // namespace pdf_render_portable
