#pragma once

// Text styles, headings and window chrome: text::title/label/hint,
// section::section, header::*, title_bar::*, rule::hairline, surface::card and
// the status dot.

#include <tovik_gui_next/parts/part.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <string_view>

namespace tovik_gui_next::parts {

using tokens::Tokens;

namespace text {
Element title(const Tokens& t, std::string_view s);
Element label(const Tokens& t, std::string_view s);
Element hint(const Tokens& t, std::string_view s);
}  // namespace text

namespace section {
Element section(const Tokens& t, std::string_view title);
}

namespace header {
Element header(const Tokens& t);
Element header_title(const Tokens& t, std::string_view s);
Element header_actions();
}  // namespace header

namespace title_bar {
// The width at the window's left edge that the window's own buttons take over
// the title bar. The window manager draws them in its frame here, outside the
// window, so they take nothing.
inline constexpr float WINDOW_BUTTONS_WIDTH = 0;
// The bar, its content starting 8 px in (clear of the window's buttons).
Element title_bar(const Tokens& t);
Element title_bar_actions();
// The left padding that keeps content starting at x clear of the window's
// buttons: max(0, WINDOW_BUTTONS_WIDTH - x).
float traffic_light_inset(float x);
}  // namespace title_bar

namespace rule {
Element hairline(const Tokens& t);
}

namespace surface {
Element card(const Tokens& t);
}

namespace dot {
struct Dot {
    Hsla colour;
    bool halo = false;
    Element render(Window&, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};
}  // namespace dot

}  // namespace tovik_gui_next::parts
