#include <tovik_app/layout.hpp>

#include <tovik_document/document.hpp>

#include <algorithm>
#include <array>

namespace tovik_app::layout {

using tovik_gui_next::icon::Icon;

namespace {

struct KindRow {
    std::string_view label;
    Icon icon;
};
constexpr std::array<KindRow, 7> KINDS = {{
    {"Original", Icon::BookOpen},
    {"XML", Icon::SquareTerminal},
    {"History", Icon::GalleryVerticalEnd},
    {"Form", Icon::LayoutDashboard},
    {"Print layout", Icon::Palette},
    {"Typeset", Icon::Frame},
    {"Validation", Icon::CircleCheck},
}};

constexpr std::array<Preset, PRESETS> PRESET_ROWS = {{
    {"Pages + XML", Icon::SquareTerminal},
    {"Pages + Form", Icon::LayoutDashboard},
    {"XML + Form", Icon::Replace},
    {"Validate", Icon::CircleCheck},
    {"Commands", Icon::GalleryVerticalEnd},
    {"Typeset", Icon::Frame},
    {"All", Icon::Map},
}};

// The columns of presets 0 to 5; 7 is the pages placeholder.
constexpr std::array<std::array<std::uint8_t, 2>, 6> PRESET_COLUMNS = {
    {{7, 1}, {7, 3}, {1, 3}, {3, NONE + 1}, {7, NONE + 1}, {4, 5}}};

ViewKind dock_of(std::size_t number) {
    return number == 4 ? ViewKind::History : ViewKind::Validation;
}

std::optional<ViewKind> pages(const std::vector<ViewKind>& available) {
    if (contains(available, ViewKind::Original)) return ViewKind::Original;
    if (contains(available, ViewKind::Typeset)) return ViewKind::Typeset;
    return std::nullopt;
}

std::vector<ViewKind> preset_columns(std::size_t number, const std::vector<ViewKind>& available) {
    std::vector<ViewKind> out;
    if (number == 6) {
        for (ViewKind k : available)
            if (!is_dock(k)) out.push_back(k);
        return out;
    }
    for (std::uint8_t code : PRESET_COLUMNS[number]) {
        if (code > NONE) continue;
        std::optional<ViewKind> kind =
            code == NONE ? pages(available) : std::optional(ViewKind(code));
        if (kind && contains(available, *kind)) out.push_back(*kind);
    }
    return out;
}

}  // namespace

std::string_view label(ViewKind kind) { return KINDS[static_cast<std::size_t>(kind)].label; }
Icon icon(ViewKind kind) { return KINDS[static_cast<std::size_t>(kind)].icon; }

bool contains(const std::vector<ViewKind>& kinds, ViewKind kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

std::vector<ViewKind> available(const tovik_document::Document& d) {
    std::vector<ViewKind> out{ViewKind::Validation};
    const bool text = !d.text().empty();
    const bool usable = text && !d.source.not_utf8;
    if (d.source.kind == tovik_document::Kind::Pdf) out.push_back(ViewKind::Original);
    if (text) out.push_back(ViewKind::Xml);
    if (usable) out.push_back(ViewKind::Form);
    if (text) {
        out.push_back(ViewKind::PrintLayout);
        out.push_back(ViewKind::Typeset);
    }
    if (usable) out.push_back(ViewKind::History);
    return out;
}

const Preset& preset(std::size_t number) { return PRESET_ROWS[number]; }

bool fits(std::size_t number, const std::vector<ViewKind>& available) {
    if (number == 6) return !available.empty();
    for (std::uint8_t code : PRESET_COLUMNS[number]) {
        if (code > NONE) continue;
        if (code == NONE ? !pages(available) : !contains(available, ViewKind(code))) return false;
    }
    return contains(available, dock_of(number));
}

bool Layout::is_detached(ViewKind kind) const {
    return std::any_of(detached.begin(), detached.end(),
                       [kind](const Detached& d) { return d.kind == kind; });
}

bool Layout::shows(ViewKind kind) const {
    return contains(columns, kind) || dock == kind || is_detached(kind);
}

void Layout::apply(std::size_t number, const std::vector<ViewKind>& avail) {
    std::vector<ViewKind> cols = preset_columns(number, avail);
    std::erase_if(cols, [this](ViewKind k) { return is_detached(k); });
    const ViewKind candidate = dock_of(number);
    if (!contains(avail, candidate) || is_detached(candidate)) {
        dock.reset();
    } else {
        dock = candidate;
        last_dock = candidate;
    }
    columns = std::move(cols);
    widths.clear();
    dock_height = number == 3 || number == 4 ? 400 : 220;
    zoomed = false;
    preset = number;
}

void Layout::toggle(ViewKind kind) {
    preset.reset();
    if (!is_dock(kind)) {
        if (auto it = std::find(columns.begin(), columns.end(), kind); it != columns.end())
            columns.erase(it);
        else
            columns.push_back(kind);
        return;
    }
    if (dock == kind) {
        dock.reset();
        zoomed = false;
    } else {
        dock = kind;
        last_dock = kind;
    }
}

void Layout::first(const std::vector<ViewKind>& avail) {
    if (contains(avail, ViewKind::Form) && fits(1, avail)) return apply(1, avail);
    for (std::size_t n = 0; n < 6; ++n)
        if (fits(n, avail)) return apply(n, avail);
    apply(6, avail);
}

}  // namespace tovik_app::layout
