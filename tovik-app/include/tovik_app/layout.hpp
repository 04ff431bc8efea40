#pragma once

// The views a tab can show, which of them a document offers, the layout record
// of a tab (columns, dock, detached windows) and the seven presets.

#include <tovik_gui_next/icon.hpp>

#include <tovik_ui/element.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_document {
class Document;
}
namespace tovik_ui {
class Window;
}

namespace tovik_app::layout {

enum class ViewKind : std::uint8_t {
    Original = 0,
    Xml = 1,
    History = 2,
    Form = 3,
    PrintLayout = 4,
    Typeset = 5,
    Validation = 6,
};
inline constexpr std::uint8_t NONE = 7;

std::string_view label(ViewKind kind);

// The payload of a column header's drag: the view of the column dragged.
struct ColumnDrag {
    ViewKind kind;
};
// What a column drag shows under the pointer: the dragged view's label as a chip.
struct DragLabel final : tovik_ui::View {
    std::string text;
    explicit DragLabel(std::string t) : text(std::move(t)) {}
    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) override;
};
tovik_gui_next::icon::Icon icon(ViewKind kind);
// History and Validation live in the dock; the others are columns.
constexpr bool is_dock(ViewKind kind) {
    return kind == ViewKind::History || kind == ViewKind::Validation;
}

// The views a document offers, in the fixed order Validation, Original, XML,
// Form, Print layout, Typeset, History.
std::vector<ViewKind> available(const tovik_document::Document& document);
bool contains(const std::vector<ViewKind>& kinds, ViewKind kind);

struct Detached {
    tovik_ui::Window* window = nullptr;
    unsigned column = 0;
    ViewKind kind = ViewKind::Validation;
};

struct Preset {
    std::string_view label;
    tovik_gui_next::icon::Icon icon;
};
inline constexpr std::size_t PRESETS = 7;
const Preset& preset(std::size_t number);
// Whether every column of the preset and its dock view are available ("All"
// always fits).
bool fits(std::size_t number, const std::vector<ViewKind>& available);

struct Layout {
    std::vector<ViewKind> columns;
    std::vector<Detached> detached;
    std::vector<std::optional<float>> widths;
    float dock_height = 220;
    bool zoomed = false;
    bool chosen = false;
    ViewKind last_dock = ViewKind::Validation;
    std::optional<ViewKind> dock;
    std::optional<std::size_t> preset;

    void apply(std::size_t number, const std::vector<ViewKind>& available);
    void toggle(ViewKind kind);
    // The first preset of a document just read: "Pages + Form" when it fits
    // with Form, else the first that fits, else "All".
    void first(const std::vector<ViewKind>& available);

    bool is_detached(ViewKind kind) const;
    // In the columns, the dock or a window of its own.
    bool shows(ViewKind kind) const;
};

}  // namespace tovik_app::layout
