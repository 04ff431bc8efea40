#pragma once

// The theme directory: the print layouts compiled into the program, one
// folder per theme with its Typst layout, its "theme.meta", its fonts and
// assets, and beside the folders the shared layout library "common.typ".

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tovik_common/embed.hpp>

namespace morvelpdf_pdf::theme {

enum class FieldKind : std::uint8_t { Text, MultiLine, Colour, Image, Switch };

struct ThemeField {
    std::string key;
    std::string label;
    std::optional<std::string> default_value;
    FieldKind kind = FieldKind::Text;
    bool operator==(const ThemeField&) const = default;
};

// A file of the tree: its path relative to the root ("klassisch/theme.typ")
// and its bytes.
using File = tovik_common::EmbeddedFile;

struct Theme {
    std::string name;
    std::string description;
    std::vector<ThemeField> fields;
    std::string_view id;
    std::string_view layout;
    std::int64_t order = INT64_MAX;
    // The tree the theme was read from.
    std::span<const File> tree;

    // "common.typ" first, then the folder's Typst sources, as (path, text).
    std::vector<std::pair<std::string_view, std::string_view>> sources() const;
    // The folder's other files that are no fonts: (path, bytes).
    std::vector<std::pair<std::string_view, std::string_view>> assets() const;
    // The bytes of the folder's font files.
    std::vector<std::string_view> fonts() const;
};

// All embedded themes sorted by order, then id; built once.
std::span<const Theme> themes();
// The theme with exactly this id.
const Theme* theme(std::string_view id);
// The font set of the print engine: the font files of every theme of a tree
// in the tree's order, equal files once. Every layout is typeset with the
// same set, so a glyph a layout's fonts lack falls back to the same font
// whichever layouts were typeset before.
std::vector<std::string_view> tree_fonts(std::span<const File> tree);
// That set for the embedded themes; built once.
std::span<const std::string_view> fonts();

// The themes of a tree (paths sorted as a directory walk gives them).
std::vector<Theme> build_list(std::span<const File> tree);
// The first value line of a "theme.meta" text with this key; absent when its
// value is empty.
std::optional<std::string_view> meta_value(std::string_view meta, std::string_view key);
// The user fields declared in a "theme.meta" text, in file order.
std::vector<ThemeField> meta_fields(std::string_view meta);
// A "reihenfolge" value: a signed 64-bit decimal integer.
std::optional<std::int64_t> parse_order(std::string_view text);
// Whether a path names a font file (.ttf, .otf, .ttc, .otc in any case).
bool is_font(std::string_view path);

}  // namespace morvelpdf_pdf::theme
