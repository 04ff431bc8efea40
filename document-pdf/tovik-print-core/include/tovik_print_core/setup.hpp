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

// More positions than the first page of any layout shows: a layout's
// densest first page holds fewer rows.
inline constexpr std::size_t FIRST_PAGE_POSITIONS = 60;

struct PrintSetup {
    const morvelpdf_pdf::theme::Theme* template_ = nullptr;  // lives as long as the process
    std::map<std::string, std::string> values;               // as typed; image fields hold paths

    // The typeset PDF/A-3b with its clickable areas and text lines, or one
    // message. With `Lines::Later` the lines are left out, for
    // `morvelpdf_pdf::text_lines` to read when they are wanted.
    std::expected<morvelpdf_pdf::Marked, std::string> render(
        std::string_view xml, const ImageReader& read_image = read_file,
        morvelpdf_pdf::Lines lines = morvelpdf_pdf::Lines::WithPrint) const;

    // The first page of the print, for a picture of it: typeset from the
    // invoice cut to the positions a first page can hold (FIRST_PAGE_POSITIONS)
    // with the sums of the whole invoice, without the attachment and the
    // text lines. Pages after the first differ from the print's, and so does
    // the page count that a footer names ("Seite 1 / 3").
    std::expected<morvelpdf_pdf::Marked, std::string> render_first_page(
        std::string_view xml, const ImageReader& read_image = read_file) const;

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
