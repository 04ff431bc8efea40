#include <morvelpdf_pdf/theme.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>

#include <embedded/print_themes.hpp>
#include <tovik_common/text.hpp>
#include <tovik_common/utf8.hpp>

namespace morvelpdf_pdf::theme {

namespace {

using tovik_common::text::trim_ascii;

bool ends_with(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

bool is_utf8(std::string_view text) { return tovik_common::utf8::valid(text); }

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Each line of a text split at line feeds, trimmed.
template <typename F>
void for_each_line(std::string_view text, F&& f) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = trim_ascii(text.substr(0, end));
        if (!f(line)) return;
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

std::optional<FieldKind> kind_of(std::string_view word) {
    static constexpr std::pair<std::string_view, FieldKind> WORDS[] = {
        {"text", FieldKind::Text},       {"mehrzeilig", FieldKind::MultiLine},
        {"farbe", FieldKind::Colour},    {"bild", FieldKind::Image},
        {"schalter", FieldKind::Switch},
    };
    const auto lowered = lower_ascii(word);
    for (const auto& [name, kind] : WORDS)
        if (name == lowered) return kind;
    return std::nullopt;
}

// The folder of a path, or empty for a file at the root.
std::string_view folder_of(std::string_view path) {
    const auto slash = path.find('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

}  // namespace

bool is_font(std::string_view path) {
    const auto lowered = lower_ascii(path);
    for (std::string_view ext : {".ttf", ".otf", ".ttc", ".otc"})
        if (ends_with(lowered, ext)) return true;
    return false;
}

std::optional<std::string_view> meta_value(std::string_view meta, std::string_view key) {
    std::optional<std::string_view> found;
    for_each_line(meta, [&](std::string_view line) {
        if (line.empty() || line.front() == '#') return true;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos || trim_ascii(line.substr(0, eq)) != key) return true;
        const auto value = trim_ascii(line.substr(eq + 1));
        if (!value.empty()) found = value;
        return false;  // the first line with the key decides
    });
    return found;
}

std::vector<ThemeField> meta_fields(std::string_view meta) {
    std::vector<ThemeField> out;
    for_each_line(meta, [&](std::string_view line) {
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) return true;
        const auto left = trim_ascii(line.substr(0, eq));
        if (left.size() <= 4 || !left.starts_with("feld") || left[4] != '.') return true;
        const auto key = trim_ascii(left.substr(5));
        if (key.empty()) return true;
        std::vector<std::string_view> pieces;
        std::string_view right = line.substr(eq + 1);
        while (true) {
            const auto bar = right.find('|');
            pieces.push_back(trim_ascii(right.substr(0, bar)));
            if (bar == std::string_view::npos) break;
            right.remove_prefix(bar + 1);
        }
        const auto kind = kind_of(pieces[0]);
        if (!kind || pieces.size() < 2 || pieces[1].empty()) return true;
        ThemeField field{std::string(key), std::string(pieces[1]), std::nullopt, *kind};
        if (pieces.size() >= 3 && !pieces[2].empty()) field.default_value = std::string(pieces[2]);
        out.push_back(std::move(field));
        return true;
    });
    return out;
}

std::optional<std::int64_t> parse_order(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::vector<Theme> build_list(std::span<const File> tree) {
    std::vector<Theme> out;
    std::vector<std::string_view> folders;
    for (const auto& file : tree) {
        const auto folder = folder_of(file.path);
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    for (const auto folder : folders) {
        if (!is_utf8(folder)) continue;
        std::optional<std::string_view> layout;
        std::string_view meta;
        for (const auto& file : tree) {
            if (folder_of(file.path) != folder) continue;
            const auto rest = file.path.substr(folder.size() + 1);
            if (rest == "theme.typ" && is_utf8(file.bytes)) layout = file.bytes;
            if (rest == "theme.meta" && is_utf8(file.bytes)) meta = file.bytes;
        }
        if (!layout) continue;
        Theme theme;
        theme.id = folder;
        theme.layout = *layout;
        theme.tree = tree;
        theme.name = std::string(meta_value(meta, "name").value_or(folder));
        theme.description = std::string(meta_value(meta, "beschreibung").value_or(""));
        theme.fields = meta_fields(meta);
        if (auto order = meta_value(meta, "reihenfolge"))
            theme.order = parse_order(*order).value_or(INT64_MAX);
        out.push_back(std::move(theme));
    }
    std::stable_sort(out.begin(), out.end(), [](const Theme& a, const Theme& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.id < b.id;
    });
    return out;
}

std::vector<std::pair<std::string_view, std::string_view>> Theme::sources() const {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    for (const auto& file : tree)
        if (file.path == "common.typ" && is_utf8(file.bytes))
            out.emplace_back(file.path, file.bytes);
    for (const auto& file : tree)
        if (folder_of(file.path) == id && ends_with(file.path, ".typ") && is_utf8(file.bytes))
            out.emplace_back(file.path, file.bytes);
    return out;
}

std::vector<std::pair<std::string_view, std::string_view>> Theme::assets() const {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    for (const auto& file : tree)
        if (folder_of(file.path) == id && !ends_with(file.path, ".typ") &&
            !ends_with(file.path, "theme.meta") && !is_font(file.path))
            out.emplace_back(file.path, file.bytes);
    return out;
}

std::vector<std::string_view> Theme::fonts() const {
    std::vector<std::string_view> out;
    for (const auto& file : tree)
        if (folder_of(file.path) == id && is_font(file.path)) out.push_back(file.bytes);
    return out;
}

std::vector<std::string_view> tree_fonts(std::span<const File> tree) {
    std::vector<std::string_view> out;
    for (const auto& file : tree)
        if (!folder_of(file.path).empty() && is_font(file.path) &&
            std::find(out.begin(), out.end(), file.bytes) == out.end())
            out.push_back(file.bytes);
    return out;
}

std::span<const std::string_view> fonts() {
    static const std::vector<std::string_view> set = tree_fonts(embedded::print_themes());
    return set;
}

std::span<const Theme> themes() {
    static const std::vector<Theme> list = build_list(embedded::print_themes());
    return list;
}

const Theme* theme(std::string_view id) {
    for (const auto& theme : themes())
        if (theme.id == id) return &theme;
    return nullptr;
}

}  // namespace morvelpdf_pdf::theme
