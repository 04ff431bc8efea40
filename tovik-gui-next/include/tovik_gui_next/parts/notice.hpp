#pragma once

// Notices, dialogs and empty states.

#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/part.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <optional>
#include <string>
#include <utility>

namespace tovik_gui_next::parts {

namespace notice {

struct Notice {
    std::string title;
    Hsla tone;
    icon::Icon icon;
    std::optional<std::string> body_;
    std::optional<std::pair<std::string, std::string>> quote_;
    std::optional<std::string> meta_;
    std::optional<Element> action_;

    static Notice make(std::string_view title, Hsla tone, icon::Icon icon) {
        Notice n{};
        n.title = std::string(title);
        n.tone = tone;
        n.icon = icon;
        return n;
    }
    Notice&& body(std::string_view s) && {
        body_ = std::string(s);
        return std::move(*this);
    }
    Notice&& quote(std::string_view lead, std::string_view s) && {
        quote_ = std::pair{std::string(lead), std::string(s)};
        return std::move(*this);
    }
    Notice&& meta(std::string_view s) && {
        meta_ = std::string(s);
        return std::move(*this);
    }
    Notice&& action(button::Button b) && {
        action_ = std::move(b).into_element();
        return std::move(*this);
    }
    Element render(Window&, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

}  // namespace notice

namespace empty {

struct Empty {
    std::string message;
    icon::Icon icon;
    std::optional<std::string> hint_;
    std::optional<Element> action_;

    static Empty make(std::string_view message, icon::Icon icon) {
        Empty e{};
        e.message = std::string(message);
        e.icon = icon;
        return e;
    }
    Empty&& hint(std::string_view s) && {
        hint_ = std::string(s);
        return std::move(*this);
    }
    Empty&& action(button::Button b) && {
        action_ = std::move(b).into_element();
        return std::move(*this);
    }
    Element render(Window&, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

}  // namespace empty

namespace dialog {
using tokens::Tokens;
// The scrim's fill: black at alpha 0.32 in the light mode, 0.6 in the dark.
Hsla scrim_colour(const Tokens& t);
Element scrim(const Tokens& t);
Element scrim_over(const Tokens& t, const Window& window);
// Places the element above the whole window, anchored at its top-left corner.
Element over_window(Element e);
Element dialog(const Tokens& t);
Element dialog_title(const Tokens& t, std::string_view s);
Element dialog_body(const Tokens& t, std::string_view s);
Element dialog_actions();
// Escape alone, the key that answers a question with Cancel.
bool is_escape(const tovik_ui::KeyEvent& ev);
}  // namespace dialog

}  // namespace tovik_gui_next::parts
