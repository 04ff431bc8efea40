#include "paths.hpp"

#include <fmt/format.h>

#include <vector>

namespace schematron_engine::detail {

std::string normalize_path(std::string_view path) {
    std::vector<std::string_view> kept;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(pos, slash - pos);
        if (part == "..") {
            if (!kept.empty()) kept.pop_back();
        } else if (!part.empty() && part != ".") {
            kept.push_back(part);
        }
        pos = slash + 1;
    }
    std::string out;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += '/';
        out += kept[i];
    }
    return out;
}

std::expected<std::string, std::string> read_subordinate(std::string_view name,
                                                         const DocumentSource* source) {
    if (name.starts_with("http:") || name.starts_with("https:")) {
        return std::unexpected(fmt::format("cannot load remote subordinate document '{}'", name));
    }
    const auto refuse = [&] {
        return std::unexpected(
            fmt::format("cannot read subordinate document {}: not in file set", name));
    };
    if (!source || name.starts_with("file:") || name.starts_with('/')) return refuse();
    const std::string path =
        normalize_path(source->base_dir.empty() ? std::string(name)
                                                : fmt::format("{}/{}", source->base_dir, name));
    if (auto text = source->read(path)) return std::move(*text);
    return refuse();
}

}  // namespace schematron_engine::detail
