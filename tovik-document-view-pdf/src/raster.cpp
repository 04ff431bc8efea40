#include <tovik_document_view_pdf/raster.hpp>

#include <tovik_page/page.hpp>

#include <pdf_render/render.hpp>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <limits>

namespace tovik_document_view_pdf::raster {

void rgba_to_bgra(std::vector<std::uint8_t>& pixels) {
    const std::size_t whole = pixels.size() / 4 * 4;
    for (std::size_t i = 0; i < whole; i += 4) std::swap(pixels[i], pixels[i + 2]);
}

std::optional<PageSize> page_size(std::span<const std::uint8_t> pdf, std::size_t page) {
    if (pdf.empty() || pdf.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return std::nullopt;
    static const bool quiet = [] {
        poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
        return true;
    }();
    (void)quiet;
    // Read in place: the bytes outlive the document.
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(
        reinterpret_cast<const char*>(pdf.data()), static_cast<int>(pdf.size())));
    if (!doc || doc->is_locked() || doc->pages() <= 0) return std::nullopt;
    const int index =
        static_cast<int>(std::min<std::size_t>(page, static_cast<std::size_t>(doc->pages() - 1)));
    std::unique_ptr<poppler::page> p(doc->create_page(index));
    if (!p) return std::nullopt;
    const auto box = p->page_rect(poppler::crop_box);
    return PageSize{box.width(), box.height()};
}

std::expected<Raster, std::string> rasterize(std::span<const std::uint8_t> pdf, bool native,
                                             std::size_t page, float scale) {
    float drawn_at = scale;
    if (const auto size = page_size(pdf, page))
        drawn_at = tovik_page::bounded_scale(size->width, size->height, scale);
    auto rendered = pdf_render::render_page(native, pdf, page, drawn_at, pdf_render::Order::Bgra);
    if (!rendered) return std::unexpected(rendered.error());
    const std::uint64_t w = rendered->width, h = rendered->height;
    const auto need = w * 4 * h;  // cannot overflow: both are 32-bit
    if (w == 0 || h == 0 || need > rendered->pixels.size() ||
        w > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ||
        h > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return std::unexpected(std::string("invalid image data"));
    auto image =
        tovik_ui::make_image(static_cast<int>(w), static_cast<int>(h), std::move(rendered->pixels));
    if (!image) return std::unexpected(std::string("invalid image data"));
    return Raster{std::move(*image), rendered->page, rendered->pages, scale, drawn_at < scale};
}

}  // namespace tovik_document_view_pdf::raster
