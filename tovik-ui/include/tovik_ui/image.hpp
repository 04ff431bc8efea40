#pragma once

// Pictures made from pixel buffers: one frame of BGRA pixels (8 bits each, in
// that byte order, rows top to bottom without padding) under a fresh image id.
// A window keeps every image it painted in its image store until the image is
// dropped from all windows (`App::drop_image`).

#include <cstdint>
#include <expected>
#include <memory>
#include <string_view>
#include <vector>

namespace tovik_ui {

using ImageId = std::uint64_t;

struct RenderImage {
    ImageId id = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
};

enum class ImageError : unsigned char { InvalidSize };
std::string_view message(ImageError e);

// An image of width × height pixels from a buffer of at least width × 4 ×
// height bytes (the rest is dropped); fails for a size that is not positive,
// overflows, or exceeds the buffer.
std::expected<std::shared_ptr<const RenderImage>, ImageError> make_image(
    int width, int height, std::vector<std::uint8_t> bgra);

}  // namespace tovik_ui
