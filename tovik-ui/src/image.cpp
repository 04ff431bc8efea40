#include <tovik_ui/app.hpp>
#include <tovik_ui/image.hpp>
#include <tovik_ui/window.hpp>

#include <atomic>
#include <limits>

namespace tovik_ui {

namespace {
std::atomic<ImageId> next_image_id{0};
}

std::string_view message(ImageError e) {
    switch (e) {
        case ImageError::InvalidSize:
            break;
    }
    return "invalid image data";
}

std::expected<std::shared_ptr<const RenderImage>, ImageError> make_image(
    int width, int height, std::vector<std::uint8_t> bgra) {
    if (width <= 0 || height <= 0) return std::unexpected(ImageError::InvalidSize);
    const auto w = static_cast<std::uint64_t>(width), h = static_cast<std::uint64_t>(height);
    if (w > std::numeric_limits<std::uint64_t>::max() / 4 / h)
        return std::unexpected(ImageError::InvalidSize);
    const std::uint64_t bytes = w * 4 * h;
    if (bytes > bgra.size()) return std::unexpected(ImageError::InvalidSize);
    bgra.resize(static_cast<std::size_t>(bytes));
    auto image = std::make_shared<RenderImage>();
    image->id = ++next_image_id;
    image->width = width;
    image->height = height;
    image->bgra = std::move(bgra);
    return image;
}

void App::drop_image(ImageId id) {
    for (auto& w : windows_) w->drop_image(id);
}

}  // namespace tovik_ui
