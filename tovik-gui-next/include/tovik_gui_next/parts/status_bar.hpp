#pragma once

// The thin bars along the bottom of the window and the previews.

#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/parts/part.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <optional>
#include <string>

namespace tovik_gui_next::parts::status_bar {

Element status_bar(const tokens::Tokens& t);
Element status_slot();
Element status_item(const tokens::Tokens& t, std::string_view text);

struct StatusAction {
    std::string id;
    std::string label;
    std::optional<std::string> detail;
    ClickHandler on_click_;
    std::optional<Hsla> tone;
    bool active = false;
    std::optional<icon::Icon> icon;

    static StatusAction make(std::string_view id, std::string_view label) {
        StatusAction a;
        a.id = std::string(id);
        a.label = std::string(label);
        return a;
    }
    StatusAction&& on_click(ClickHandler h) && {
        on_click_ = std::move(h);
        return std::move(*this);
    }
    Element render(Window&, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

}  // namespace tovik_gui_next::parts::status_bar
