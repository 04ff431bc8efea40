#include <pdf_render/render.hpp>

#include <pdf_render_osx/imp.hpp>

#include <utility>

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

}  // namespace pdf_render
