#include <tovik_gui_next/icon.hpp>

#include <embedded/icon_assets.hpp>

namespace tovik_gui_next::icon {

namespace {

// Every asset path in index order, in one block.
constexpr std::string_view PATHS =
    "icons/a-large-small.svgicons/arrow-down.svgicons/arrow-left.svgicons/arrow-right.svgicons/"
    "arrow-up.svgicons/asterisk.svgicons/bell.svgicons/book-open.svgicons/bot.svgicons/"
    "building-2.svgicons/calendar.svgicons/case-sensitive.svgicons/chart-pie.svgicons/"
    "check.svgicons/chevron-down.svgicons/chevron-left.svgicons/chevron-right.svgicons/"
    "chevron-up.svgicons/chevrons-up-down.svgicons/circle-check.svgicons/circle-user.svgicons/"
    "circle-x.svgicons/close.svgicons/copy.svgicons/dash.svgicons/delete.svgicons/"
    "ellipsis-vertical.svgicons/ellipsis.svgicons/external-link.svgicons/eye-off.svgicons/"
    "eye.svgicons/file.svgicons/folder-closed.svgicons/folder-open.svgicons/folder.svgicons/"
    "frame.svgicons/gallery-vertical-end.svgicons/github.svgicons/globe.svgicons/"
    "heart-off.svgicons/heart.svgicons/inbox.svgicons/info.svgicons/inspector.svgicons/"
    "layout-dashboard.svgicons/loader-circle.svgicons/loader.svgicons/map.svgicons/"
    "maximize.svgicons/menu.svgicons/minimize.svgicons/minus.svgicons/moon.svgicons/"
    "palette.svgicons/panel-bottom-open.svgicons/panel-bottom.svgicons/panel-left-close.svgicons/"
    "panel-left-open.svgicons/panel-left.svgicons/panel-right-close.svgicons/"
    "panel-right-open.svgicons/panel-right.svgicons/plus.svgicons/redo-2.svgicons/redo.svgicons/"
    "replace.svgicons/resize-corner.svgicons/search.svgicons/settings-2.svgicons/settings.svgicons/"
    "sort-ascending.svgicons/sort-descending.svgicons/square-terminal.svgicons/star-off.svgicons/"
    "star.svgicons/sun.svgicons/thumbs-down.svgicons/thumbs-up.svgicons/triangle-alert.svgicons/"
    "undo-2.svgicons/undo.svgicons/user.svgicons/wand-sparkles.svgicons/window-close.svgicons/"
    "window-maximize.svgicons/window-minimize.svgicons/window-restore.svg";
constexpr std::uint16_t OFFSETS[COUNT] = {
    0,    23,   43,   63,   84,   102,  120,  134,  153,  166,  186,  204,  228,  247,  262,
    284,  306,  329,  349,  375,  397,  418,  436,  451,  465,  479,  495,  522,  540,  563,
    580,  593,  607,  630,  651,  667,  682,  712,  728,  743,  762,  777,  792,  806,  825,
    851,  874,  890,  903,  921,  935,  953,  968,  982,  999,  1026, 1048, 1074, 1099, 1119,
    1146, 1172, 1193, 1207, 1223, 1237, 1254, 1277, 1293, 1313, 1331, 1355, 1380, 1405, 1423,
    1437, 1450, 1471, 1490, 1514, 1530, 1544, 1558, 1581, 1603, 1628, 1653};
constexpr std::uint8_t LENGTHS[COUNT] = {
    23, 20, 20, 21, 18, 18, 14, 19, 13, 20, 18, 24, 19, 15, 22, 22, 23, 20, 26, 22, 21, 18,
    15, 14, 14, 16, 27, 18, 23, 17, 13, 14, 23, 21, 16, 15, 30, 16, 15, 19, 15, 15, 14, 19,
    26, 23, 16, 13, 18, 14, 18, 15, 14, 17, 27, 22, 26, 25, 20, 27, 26, 21, 14, 16, 14, 17,
    23, 16, 20, 18, 24, 25, 25, 18, 14, 13, 21, 19, 24, 16, 14, 14, 23, 22, 25, 25, 24};

}  // namespace

std::string_view path(Icon icon) {
    const auto i = static_cast<std::size_t>(icon);
    return PATHS.substr(OFFSETS[i], LENGTHS[i]);
}

tovik_ui::Element svg(Icon icon, tovik_ui::Hsla colour) { return at(icon, colour, 14); }

tovik_ui::Element at(Icon icon, tovik_ui::Hsla colour, float size) {
    return tovik_ui::svg(path(icon))
        .fixed()
        .w(tovik_ui::px(size))
        .h(tovik_ui::px(size))
        .text_colour(colour);
}

tovik_ui::Element turned(Icon icon, tovik_ui::Hsla colour, float size, float turns) {
    tovik_ui::Element e = at(icon, colour, size);
    e.turns = turns;
    return e;
}

std::span<const tovik_common::EmbeddedFile> assets() { return embedded::icon_assets(); }

}  // namespace tovik_gui_next::icon
