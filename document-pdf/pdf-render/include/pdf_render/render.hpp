#pragma once

// The one entry for PDF previews: page counts, page bitmaps with the native
// or the portable renderer, and the text lines of all pages.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include <pdf_render_portable/render.hpp>
#include <pdf_render_portable/text.hpp>

namespace pdf_render {

using RenderedPage = pdf_render_portable::RenderedPage;
using TextLine = pdf_render_portable::text::TextLine;

using Order = pdf_render_portable::Order;

std::expected<std::size_t, std::string> page_count(std::span<const std::uint8_t> pdf);
// The pixels in RGBA unless another order is asked for.
std::expected<RenderedPage, std::string> render_page(bool native, std::span<const std::uint8_t> pdf,
                                                     std::size_t page, float scale,
                                                     Order order = Order::Rgba);
std::expected<std::vector<TextLine>, std::string> extract_text(std::span<const std::uint8_t> pdf);

}  // namespace pdf_render
