#pragma once

// The single door through which the system prints: a chosen template with
// the values given for its user fields, rendered from an invoice text.

#include <expected>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include <morvelpdf_pdf/render.hpp>
#include <morvelpdf_pdf/theme.hpp>

namespace tovik_print_core::setup {

// Reads an image field's file: its bytes, or the refusal or "{path}: {error}".
// The MCP tools pass one that checks the path against their roots first, the
// views one that reads the file.
using ImageReader =
    std::function<std::expected<morvelpdf_pdf::Bytes, std::string>(std::string_view path)>;

// Reads a whole file; "{path}: {system error}" when it cannot.
std::expected<morvelpdf_pdf::Bytes, std::string> read_file(std::string_view path);

struct PrintSetup {
    const morvelpdf_pdf::theme::Theme* template_ = nullptr;  // lives as long as the process
    std::map<std::string, std::string> values;               // as typed; image fields hold paths

    // The typeset PDF/A-3b with its clickable areas and text lines, or one
    // message. With `Lines::Later` the lines are left out, for
    // `morvelpdf_pdf::text_lines` to read when they are wanted.
    std::expected<morvelpdf_pdf::Marked, std::string> render(
        std::string_view xml, const ImageReader& read_image = read_file,
        morvelpdf_pdf::Lines lines = morvelpdf_pdf::Lines::WithPrint) const;

    // Same template id and the same values.
    bool eq(const PrintSetup& other) const;
};

// The embedded themes, sorted.
std::span<const morvelpdf_pdf::theme::Theme> templates();

}  // namespace tovik_print_core::setup

namespace tovik_print_core::english {

std::string name(const morvelpdf_pdf::theme::Theme& theme);
std::string label(const morvelpdf_pdf::theme::Theme& theme,
                  const morvelpdf_pdf::theme::ThemeField& field);

}  // namespace tovik_print_core::english
