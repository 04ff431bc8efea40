#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <poppler-document.h>
#include <poppler-page.h>
#include <pdf_render_portable/render.hpp>

namespace pdf_render_portable {

// Opens the bytes in place with an empty password; they are not copied and
// must outlive the document. "failed to parse PDF: {}" otherwise.
std::expected<std::unique_ptr<poppler::document>, std::string> open(
    std::span<const std::uint8_t> pdf);
PageSize size_of(const poppler::page& page);

}  // namespace pdf_render_portable
