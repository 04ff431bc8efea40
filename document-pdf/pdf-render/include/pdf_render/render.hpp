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

// Largest block the allocator takes from its heaps rather than from fresh
// pages of the kernel, and how much free memory a heap keeps at its top.
inline constexpr std::size_t KEPT_BLOCK = std::size_t{32} << 20;
inline constexpr std::size_t KEPT_TOP = std::size_t{64} << 20;

// Lets the process keep the memory of freed page bitmaps for the next page
// instead of giving it back to the kernel: a page at screen scale needs tens
// of megabytes of bitmaps, and faulting in fresh pages for them costs several
// times the drawing. Blocks up to KEPT_BLOCK come from the allocator's heaps,
// and each heap keeps up to KEPT_TOP free at its top. Process-wide; a program
// that rasters pages calls it once at start, before its threads. Without the
// GNU allocator it does nothing.
void keep_freed_bitmaps();

// Gives back to the kernel what the heaps keep free, for a process at rest
// after `keep_freed_bitmaps`: the main heap's free pages and each thread
// heap's free top. The allocator trims a thread heap's top only when a large
// block is freed in it, so for a moment the kept top is lowered and a thread
// on each heap frees one there; then the kept sizes are set again. Call it
// only while no page is being rastered. Without the GNU allocator it does
// nothing.
void give_back_freed();

}  // namespace pdf_render
