#pragma once

// Machinery shared by the toolkit's controls.

#include <tovik_ui/app.hpp>
#include <tovik_ui/color.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/theme.hpp>
#include <tovik_ui/window.hpp>

#include <functional>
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

// The frame of a control's open popup (a list, a calendar): the popover's
// colours and the controls' corners, holding the mouse so that a press
// inside reaches nothing under it. The caller adds the focus it keeps, its
// keys and its content.
inline Element popup_frame(std::string id, float gap, float width, float padding, App& app) {
    return div()
        .with_id(std::move(id))
        .flex_col()
        .gap(gap)
        .w(px(width))
        .padding(Edges::all(padding))
        .rounded(CONTROL_RADIUS)
        .border(Edges::all(1), colour(app, "border"))
        .bg(colour(app, "popover"))
        .text_colour(colour(app, "popover_foreground"))
        .block_mouse();
}

// An open popup under its field. The field stays where it is; the popup hangs
// below its left edge, above everything else, over a scrim as large as the
// window whose press (beside the popup) calls `close`. `id` is the control's:
// the scrim is `<id>-scrim`.
inline Element hang_below(Element field, Element popup, const std::string& id, Window& window,
                          std::function<void(Window&, App&)> close) {
    Element scrim = anchored_to_window(
        div()
            .with_id(id + "-scrim")
            .w(px(window.size().width))
            .h(px(window.size().height))
            .block_mouse()
            .on_mouse_down([close = std::move(close)](const MouseEvent&, Window& w, App& app) {
                close(w, app);
            }));
    return div()
        .flex_col()
        .relative()
        .child(std::move(field))
        .child(deferred(29, std::move(scrim)))
        .child(div()
                   .absolute()
                   .top(percent(100))
                   .left(px(0))
                   .child(anchored(Corner::TopLeft, {0, 4}, 8, deferred(30, std::move(popup)))));
}

}  // namespace tovik_ui::widgets
