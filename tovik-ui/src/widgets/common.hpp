#pragma once

// Machinery shared by the toolkit's controls.

#include <tovik_ui/app.hpp>
#include <tovik_ui/color.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/theme.hpp>

#include <string>
#include <string_view>
#include <utility>

namespace tovik_ui::widgets {

// A colour of the application's widget theme (the built-in light one when the
// application has none).
inline Hsla colour(App& app, std::string_view name) {
    static const Theme fallback = Theme::builtin(true);
    const Theme* theme = app.try_global<Theme>();
    if (auto c = (theme ? *theme : fallback).colour(name)) return *c;
    return fallback.colour(name).value_or(black());
}

inline constexpr float CONTROL_RADIUS = 6;
inline constexpr float CONTROL_PADDING_X = 8;
inline constexpr float CONTROL_PADDING_Y = 5;
inline constexpr float RING_WIDTH = 2;

// The focus ring: a band of the theme's "ring" colour just outside the
// control's border, stroked rather than filled.
inline void focus_ring(Element& control, App& app) {
    const Hsla ring = colour(app, "ring").with_alpha(0.5f);
    const float out = RING_WIDTH + 1;
    control.relative().child(div()
                                 .absolute()
                                 .top(px(-out))
                                 .left(px(-out))
                                 .right(px(-out))
                                 .bottom(px(-out))
                                 .rounded(CONTROL_RADIUS + out)
                                 .border(Edges::all(RING_WIDTH), ring));
}

// The field of a control that opens a list or a calendar under it: a row of
// the controls' padding and corners, bordered in the ring's colour while it
// has the focus, a tab stop with the pointing hand. The caller adds the
// content and the handlers, then the focus ring.
inline Element control_frame(std::string id, const FocusHandle& focus, bool focused, App& app) {
    return div()
        .with_id(std::move(id))
        .flex_row()
        .items(Align::Center)
        .padding(Edges::xy(CONTROL_PADDING_X, CONTROL_PADDING_Y))
        .rounded(CONTROL_RADIUS)
        .border(Edges::all(1), colour(app, focused ? "ring" : "input_border"))
        .bg(colour(app, "background"))
        .cursor(Cursor::PointingHand)
        .tab_stop_at(focus);
}

}  // namespace tovik_ui::widgets
