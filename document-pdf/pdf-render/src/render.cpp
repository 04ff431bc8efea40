#include <pdf_render/render.hpp>

#include <pdf_render_osx/imp.hpp>

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pdf_render {

std::expected<std::size_t, std::string> page_count(std::span<const std::uint8_t> pdf) {
    return pdf_render_portable::page_count(pdf);
}

std::expected<RenderedPage, std::string> render_page(bool native, std::span<const std::uint8_t> pdf,
                                                     std::size_t page, float scale, Order order) {
    if (!native) return pdf_render_portable::render_page(pdf, page, scale, order);
    auto drawn = pdf_render_osx::imp::render_page(pdf, page, scale);
    if (drawn && order == Order::Bgra)
        for (std::size_t i = 0; i + 3 < drawn->pixels.size(); i += 4)
            std::swap(drawn->pixels[i], drawn->pixels[i + 2]);
    return drawn;
}

std::expected<std::vector<TextLine>, std::string> extract_text(std::span<const std::uint8_t> pdf) {
    return pdf_render_portable::text::extract_text(pdf);
}

void keep_freed_bitmaps() {
#if defined(__GLIBC__)
    // Set, both stay fixed: the allocator's own rule would raise them only
    // after a large block was freed, and still trim a heap's top past twice
    // the block, so each page's bitmaps came from fresh pages again.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(KEPT_BLOCK));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(KEPT_TOP));
#endif
}

}  // namespace pdf_render
