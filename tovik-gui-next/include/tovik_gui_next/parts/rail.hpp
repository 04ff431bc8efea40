#pragma once

// The icon buttons of the window's side rail.

#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/parts/part.hpp>

#include <optional>
#include <string>

namespace tovik_gui_next::parts::rail {

struct RailButton {
    std::string id;
    icon::Icon icon;
    std::optional<Hsla> tint{};
    std::optional<Hsla> dot{};
    bool selected = false;
    bool disabled = false;
    ClickHandler on_click_{};
    TooltipBuilder tooltip_{};

    RailButton&& on_click(ClickHandler h) && {
        on_click_ = std::move(h);
        return std::move(*this);
    }
    RailButton&& tooltip(TooltipBuilder b) && {
        tooltip_ = std::move(b);
        return std::move(*this);
    }
    Element render(Window& window, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

}  // namespace tovik_gui_next::parts::rail
