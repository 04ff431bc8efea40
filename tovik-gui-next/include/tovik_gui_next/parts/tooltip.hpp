#pragma once

// The tooltip card and the builders that make it from a text.

#include <tovik_gui_next/parts/part.hpp>

#include <string>

namespace tovik_gui_next::parts::tooltip {

struct Tip final : tovik_ui::View {
    std::string text;
    explicit Tip(std::string t) : text(std::move(t)) {}
    Element render(Window& window, App& app) override;
    // A builder that makes a new Tip with the text each time it is called.
    static TooltipBuilder text_builder(std::string_view text);
};

}  // namespace tovik_gui_next::parts::tooltip
