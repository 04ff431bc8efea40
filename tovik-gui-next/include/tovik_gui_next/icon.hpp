#pragma once

// The design system's icons: pictures served by the asset source as
// "icons/{name}.svg", painted in one colour.

#include <tovik_common/embed.hpp>

#include <tovik_ui/element.hpp>

#include <cstdint>
#include <span>
#include <string_view>

namespace tovik_gui_next::icon {

enum class Icon : std::uint8_t {
    ALargeSmall,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    Asterisk,
    Bell,
    BookOpen,
    Bot,
    Building2,
    Calendar,
    CaseSensitive,
    ChartPie,
    Check,
    ChevronDown,
    ChevronLeft,
    ChevronRight,
    ChevronUp,
    ChevronsUpDown,
    CircleCheck,
    CircleUser,
    CircleX,
    Close,
    Copy,
    Dash,
    Delete,
    EllipsisVertical,
    Ellipsis,
    ExternalLink,
    EyeOff,
    Eye,
    File,
    FolderClosed,
    FolderOpen,
    Folder,
    Frame,
    GalleryVerticalEnd,
    Github,
    Globe,
    HeartOff,
    Heart,
    Inbox,
    Info,
    Inspector,
    LayoutDashboard,
    LoaderCircle,
    Loader,
    Map,
    Maximize,
    Menu,
    Minimize,
    Minus,
    Moon,
    Palette,
    PanelBottomOpen,
    PanelBottom,
    PanelLeftClose,
    PanelLeftOpen,
    PanelLeft,
    PanelRightClose,
    PanelRightOpen,
    PanelRight,
    Plus,
    Redo2,
    Redo,
    Replace,
    ResizeCorner,
    Search,
    Settings2,
    Settings,
    SortAscending,
    SortDescending,
    SquareTerminal,
    StarOff,
    Star,
    Sun,
    ThumbsDown,
    ThumbsUp,
    TriangleAlert,
    Undo2,
    Undo,
    User,
    WandSparkles,
    WindowClose,
    WindowMaximize,
    WindowMinimize,
    WindowRestore
};

inline constexpr std::size_t COUNT = 87;

// "icons/" + name + ".svg".
std::string_view path(Icon icon);
// The picture at 14 x 14, fixed in its parent, in the colour.
tovik_ui::Element svg(Icon icon, tovik_ui::Hsla colour);
tovik_ui::Element at(Icon icon, tovik_ui::Hsla colour, float size);
// Rotated about its centre by whole turns.
tovik_ui::Element turned(Icon icon, tovik_ui::Hsla colour, float size, float turns);

// The embedded pictures, by asset path.
std::span<const tovik_common::EmbeddedFile> assets();

}  // namespace tovik_gui_next::icon
