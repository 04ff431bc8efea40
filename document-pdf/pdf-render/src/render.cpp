#include <pdf_render/render.hpp>

#include <pdf_render_osx/imp.hpp>

#include <barrier>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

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

void give_back_freed() {
#if defined(__GLIBC__)
    // A block this large ends in its heap's top when freed, and its freeing
    // makes the heap trim its top past the threshold.
    constexpr std::size_t BLOCK = std::size_t{256} << 10;
    // New threads take the heaps no live thread holds first, then the others
    // in turn: twice as many threads as heaps the program allows, all alive
    // at once, reach every heap.
    constexpr int THREADS = 32;
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(BLOCK / 2));
    {
        std::barrier all(THREADS);
        std::vector<std::jthread> threads;
        threads.reserve(THREADS);
        for (int i = 0; i < THREADS; ++i)
            threads.emplace_back([&all] {
                // Held where the compiler cannot see it unused, or it would
                // drop the pair.
                void* volatile block = std::malloc(BLOCK);
                all.arrive_and_wait();
                std::free(block);
            });
    }
    malloc_trim(0);
    keep_freed_bitmaps();
#endif
}

}  // namespace pdf_render
