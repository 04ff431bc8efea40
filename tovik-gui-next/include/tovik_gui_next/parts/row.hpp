#pragma once

// List rows, menu rows and menus.

#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/parts/part.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <optional>
#include <string>

namespace tovik_gui_next::parts {

namespace row {

struct Row {
    std::string id;
    std::string title;
    std::optional<std::string> meta_;
    std::optional<Element> trailing_;
    ClickHandler on_click_;
    TooltipBuilder tooltip_;
    std::optional<Hsla> tint_;
    bool quiet_ = false;
    bool selected_ = false;
    bool disabled_ = false;
    std::optional<icon::Icon> icon_;

    static Row make(std::string_view id, std::string_view title) {
        Row r;
        r.id = std::string(id);
        r.title = std::string(title);
        return r;
    }
    Row&& meta(std::string_view s) && {
        meta_ = std::string(s);
        return std::move(*this);
    }
    Row&& trailing(Element e) && {
        trailing_ = std::move(e);
        return std::move(*this);
    }
    Row&& on_click(ClickHandler h) && {
        on_click_ = std::move(h);
        return std::move(*this);
    }
    Row&& tooltip(TooltipBuilder b) && {
        tooltip_ = std::move(b);
        return std::move(*this);
    }
    Row&& tint(Hsla c) && {
        tint_ = c;
        return std::move(*this);
    }
    Row&& quiet(bool v) && {
        quiet_ = v;
        return std::move(*this);
    }
    Row&& selected(bool v) && {
        selected_ = v;
        return std::move(*this);
    }
    Row&& disabled(bool v) && {
        disabled_ = v;
        return std::move(*this);
    }
    Row&& icon(icon::Icon i) && {
        icon_ = i;
        return std::move(*this);
    }
    Element render(Window&, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

}  // namespace row

namespace menu_row {

struct MenuRow {
    ClickHandler on_click_;
    std::optional<Element> trailing_;
    std::string id;
    std::string label;
    std::optional<icon::Icon> icon_;
    bool checked_ = false;
    bool danger_ = false;
    bool disabled_ = false;

    static MenuRow make(std::string_view id, std::string_view label) {
        MenuRow r;
        r.id = std::string(id);
        r.label = std::string(label);
        return r;
    }
    MenuRow&& on_click(ClickHandler h) && {
        on_click_ = std::move(h);
        return std::move(*this);
    }
    MenuRow&& trailing(Element e) && {
        trailing_ = std::move(e);
        return std::move(*this);
    }
    MenuRow&& icon(icon::Icon i) && {
        icon_ = i;
        return std::move(*this);
    }
    MenuRow&& checked(bool v) && {
        checked_ = v;
        return std::move(*this);
    }
    MenuRow&& danger(bool v) && {
        danger_ = v;
        return std::move(*this);
    }
    MenuRow&& disabled(bool v) && {
        disabled_ = v;
        return std::move(*this);
    }
    Element render(Window&, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

}  // namespace menu_row

namespace menu {
using tokens::Tokens;
Element menu(const Tokens& t);
Element menu_flush(const Tokens& t);
Element menu_separator(const Tokens& t);
Element menu_heading(const Tokens& t, std::string_view text);
// The trigger and, while the menu is given, the menu placed at the trigger's
// corner, 4 away, kept 8 inside the window and drawn above everything.
Element menu_from(tovik_ui::Corner corner, Element trigger, std::optional<Element> menu);
}  // namespace menu

}  // namespace tovik_gui_next::parts
