#pragma once

// Parts are values built anew in every render and turned into elements when
// the tree is laid out.

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/window.hpp>

#include <memory>

namespace tovik_gui_next::parts {

using tovik_ui::App;
using tovik_ui::ClickHandler;
using tovik_ui::Element;
using tovik_ui::Hsla;
using tovik_ui::TooltipBuilder;
using tovik_ui::Window;

// A component element that renders the part when the tree is laid out.
template <class P>
Element into_element(P&& part) {
    auto holder = std::make_shared<std::decay_t<P>>(std::forward<P>(part));
    return tovik_ui::component(
        [holder](Window& w, App& a) { return std::move(*holder).render(w, a); });
}

// The large drop shadow of floating panels.
std::vector<tovik_ui::Shadow> large_shadow();

}  // namespace tovik_gui_next::parts
