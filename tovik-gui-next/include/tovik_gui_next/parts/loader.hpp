#pragma once

// The loading indicator: a grid of dots through which a wave of light runs from
// the bottom-left to the top-right corner and back, on the shared pulse.

#include <tovik_gui_next/parts/part.hpp>

#include <optional>

namespace tovik_gui_next::parts::loader {

struct Spinner {
    unsigned columns = 3;
    unsigned rows = 3;
    std::optional<Hsla> colour;
    tovik_ui::EntityId view = 0;  // the entity redrawn while the pulse runs

    Element render(Window&, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

// One dot at intensity v (0 to 1).
Element cell(Hsla colour, float v);
// The spinner at a given phase of the pulse.
Element at_phase(const Spinner& s, Hsla colour, float p);

}  // namespace tovik_gui_next::parts::loader
