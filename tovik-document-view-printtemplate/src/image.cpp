#include <tovik_document_view_printtemplate/image.hpp>

#include <tovik_document/file.hpp>

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

namespace tovik_document_view_printtemplate::image {

namespace {

// How far into a text an SVG's root element may start (after an XML
// declaration, comments or a document type declaration).
constexpr std::size_t SVG_HEAD = 4096;

bool starts(std::string_view bytes, std::string_view prefix) { return bytes.starts_with(prefix); }

bool svg(std::string_view head) {
    if (starts(head, "\xEF\xBB\xBF")) head.remove_prefix(3);
    const auto first = head.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || head[first] != '<') return false;
    return head.substr(0, SVG_HEAD).find("<svg") != std::string_view::npos;
}

}  // namespace

std::optional<Format> sniff(std::string_view head) {
    if (starts(head, "\x89PNG\r\n\x1A\n")) return Format::Png;
    if (starts(head, "\xFF\xD8\xFF")) return Format::Jpeg;
    if (starts(head, "GIF87a") || starts(head, "GIF89a")) return Format::Gif;
    if (head.size() >= 12 && starts(head, "RIFF") && head.substr(8, 4) == "WEBP")
        return Format::WebP;
    if (svg(head)) return Format::Svg;
    return std::nullopt;
}

std::expected<morvelpdf_pdf::Bytes, std::string> read(std::string_view path) {
    const std::filesystem::path file(path);
    const auto too_large = [path] {
        return fmt::format("{}: larger than {} MB, too large for a print image", path, LIMIT >> 20);
    };
    // A size the file system states is enough to refuse it unread; a file
    // that cannot be asked is left to the read, which names the reason.
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (!error && size > LIMIT) return std::unexpected(too_large());
    auto bytes = tovik_document::file::read(file);
    if (!bytes) return std::unexpected(std::move(bytes).error());
    if (bytes->size() > LIMIT) return std::unexpected(too_large());
    if (!sniff(*bytes))
        return std::unexpected(
            fmt::format("{}: not an image file (PNG, JPEG, GIF, WebP or SVG)", path));
    return morvelpdf_pdf::Bytes(bytes->begin(), bytes->end());
}

}  // namespace tovik_document_view_printtemplate::image
