#include <tovik_common/embed.hpp>

namespace tovik_common {

std::optional<std::string_view> find_embedded(std::span<const EmbeddedFile> files,
                                              std::string_view path) {
    for (const auto& file : files)
        if (file.path == path) return file.bytes;
    return std::nullopt;
}

}  // namespace tovik_common
