#pragma once

// Buttons: a label with an optional icon, an icon alone, and their shared
// colour computation and pointer wiring.

#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/parts/part.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <optional>
#include <string>

namespace tovik_gui_next::parts::button {

using icon::Icon;
using tokens::Tokens;

enum class Variant : std::uint8_t { Primary, Secondary, Quiet, Danger, Magic };

// The colours of one button for one frame.
struct State {
    Hsla fill;
    Hsla foreground;
    Hsla border;
    Hsla pressed;
    bool disabled = false;

    static State make(const Tokens& t, Variant variant, bool selected, bool disabled,
                      std::string_view id, App& app);
};

// The violet of Magic buttons.
Hsla magic_violet(const Tokens& t);

// Wires a button box (which carries its id) for the pointer.
Element interact(Element element, const State& state, const std::string& id, TooltipBuilder tooltip,
                 ClickHandler on_click);

// Makes an enabled button a tab stop under the focus handle of its id: Enter
// and Space press it, and it wears the focus ring while it has the focus.
void take_keys(Element& box, const std::string& id, float radius, const ClickHandler& on_click,
               const Tokens& t, Window& window);
// The element id of a focused button's ring.
std::string ring_id(std::string_view id);

struct Button {
    std::string id;
    std::string label;
    std::optional<Icon> icon_;
    Variant variant_ = Variant::Secondary;
    bool selected_ = false;
    bool disabled_ = false;
    bool full_width_ = false;
    bool small_ = false;
    // Reached with Tab and pressed with Enter or Space.
    bool keys_ = false;
    // The answer a question's focus starts on, ahead of the stops before it.
    bool first_focus_ = false;
    bool wraps_ = false;
    ClickHandler on_click_{};
    TooltipBuilder tooltip_{};

    static Button make(std::string_view id, std::string_view label) {
        Button b;
        b.id = std::string(id);
        b.label = std::string(label);
        return b;
    }
    Button&& on_click(ClickHandler h) && {
        on_click_ = std::move(h);
        return std::move(*this);
    }
    Button&& tooltip(TooltipBuilder b) && {
        tooltip_ = std::move(b);
        return std::move(*this);
    }
    Button&& variant(Variant v) && {
        variant_ = v;
        return std::move(*this);
    }
    Button&& icon(Icon i) && {
        icon_ = i;
        return std::move(*this);
    }
    Button&& selected(bool v) && {
        selected_ = v;
        return std::move(*this);
    }
    Button&& disabled(bool v) && {
        disabled_ = v;
        return std::move(*this);
    }
    Button&& full_width(bool v) && {
        full_width_ = v;
        return std::move(*this);
    }
    Button&& small(bool v) && {
        small_ = v;
        return std::move(*this);
    }
    Button&& keys(bool v = true) && {
        keys_ = v;
        return std::move(*this);
    }
    Button&& first_focus(bool v = true) && {
        first_focus_ = v;
        return std::move(*this);
    }
    // Given less than its label's width, the button breaks its label onto
    // further lines and grows taller instead of standing out of its box.
    Button&& wraps(bool v) && {
        wraps_ = v;
        return std::move(*this);
    }

    Element render(Window& window, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

struct IconButton {
    std::string id;
    Icon icon;
    Variant variant = Variant::Secondary;
    bool selected = false;
    bool disabled = false;
    bool small = false;
    bool keys_ = false;
    ClickHandler on_click_{};
    TooltipBuilder tooltip_{};

    IconButton&& keys(bool v = true) && {
        keys_ = v;
        return std::move(*this);
    }
    IconButton&& on_click(ClickHandler h) && {
        on_click_ = std::move(h);
        return std::move(*this);
    }
    IconButton&& tooltip(TooltipBuilder b) && {
        tooltip_ = std::move(b);
        return std::move(*this);
    }
    Element render(Window& window, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

}  // namespace tovik_gui_next::parts::button
