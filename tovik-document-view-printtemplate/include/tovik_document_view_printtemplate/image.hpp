#pragma once

// The image files that print templates take (a logo): what the views accept
// before typesetting reads them. A file larger than the limit is refused
// before it is read, and one whose first bytes are no image the engine draws
// is refused with the kinds it would take.

#include <morvelpdf_pdf/render.hpp>

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tovik_document_view_printtemplate::image {

// The most bytes an image file of a print template may have.
inline constexpr std::size_t LIMIT = std::size_t{8} << 20;

enum class Format : unsigned char { Png, Jpeg, Gif, WebP, Svg };

// The kind of image the bytes start with; none for anything else.
std::optional<Format> sniff(std::string_view head);

// The whole file when it is an image of at most LIMIT bytes; otherwise
// "{path}: {reason}": the system's error text, "larger than 8 MB, too large
// for a print image" or "not an image file (PNG, JPEG, GIF, WebP or SVG)".
// It is the image reader the views typeset with.
std::expected<morvelpdf_pdf::Bytes, std::string> read(std::string_view path);

}  // namespace tovik_document_view_printtemplate::image
