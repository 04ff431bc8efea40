#include <pdf_render/render.hpp>

#include <pdf_render_osx/imp.hpp>

namespace pdf_render {

std::expected<std::size_t, std::string> page_count(std::span<const std::uint8_t> pdf) {
    return pdf_render_portable::page_count(pdf);
}

std::expected<RenderedPage, std::string> render_page(bool native, std::span<const std::uint8_t> pdf,
                                                     std::size_t page, float scale) {
    if (native) return pdf_render_osx::imp::render_page(pdf, page, scale);
    return pdf_render_portable::render_page(pdf, page, scale);
}

std::expected<std::vector<TextLine>, std::string> extract_text(std::span<const std::uint8_t> pdf) {
    return pdf_render_portable::text::extract_text(pdf);
}

}  // namespace pdf_render
