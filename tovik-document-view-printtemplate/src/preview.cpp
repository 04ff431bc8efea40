#include <tovik_document_view_printtemplate/image.hpp>
#include <tovik_document_view_printtemplate/preview.hpp>

#include <pdf_render/render.hpp>

#include <utility>

namespace tovik_document_view_printtemplate::preview {

void to_bgra(std::vector<std::uint8_t>& pixels) {
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
}

std::shared_ptr<const tovik_ui::RenderImage> typeset(
    const std::string& text, const tovik_print_core::setup::PrintSetup& setup, bool native) {
    if (!setup.template_) return nullptr;
    // Only the picture of the first page is wanted: a long invoice is not
    // typeset whole, and the text lines are not read.
    auto marked = setup.render_first_page(text, image::read);
    if (!marked) return nullptr;
    // The portable renderer draws the copy without the colour profiles that
    // change nothing on screen: their transforms cost more than a small page.
    auto page =
        native ? pdf_render::render_page(true, marked->pdf, 0, SCALE)
               : pdf_render::render_page(false, morvelpdf_pdf::for_screen(marked->pdf), 0, SCALE);
    if (!page) return nullptr;
    // Fewer pixels than width × height × 4 bytes (asked without overflow).
    if (page->width == 0 || page->height == 0 ||
        page->pixels.size() / 4 / page->width < page->height)
        return nullptr;
    to_bgra(page->pixels);
    auto image = tovik_ui::make_image(static_cast<int>(page->width), static_cast<int>(page->height),
                                      std::move(page->pixels));
    return image ? *image : nullptr;
}

}  // namespace tovik_document_view_printtemplate::preview
