#include <tovik_gui_next/motion/pulse.hpp>
#include <tovik_gui_next/parts/loader.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <algorithm>
#include <cmath>

namespace tovik_gui_next::parts::loader {

using namespace tovik_ui;

Element cell(Hsla colour, float v) {
    const float side = (0.28f * v + 0.72f) * 10;
    return div().w(px(10)).h(px(10)).fixed().flex_row().centred().child(
        div().w(px(side)).h(px(side)).rounded(side / 2).bg(
            colour.with_alpha(colour.a * (0.9f * v + 0.1f))));
}

Element at_phase(const Spinner& s, Hsla colour, float p) {
    const float d = std::max(1.f, static_cast<float>(s.columns + s.rows) - 2);
    Element grid = div().flex_col().fixed().gap(2);
    for (unsigned r = 0; r < s.rows; ++r) {
        Element row = div().flex_row().gap(2);
        for (unsigned c = 0; c < s.columns; ++c) {
            const float index = static_cast<float>((s.rows - 1 - r) + c);
            row.child(cell(colour, std::clamp(1 - 2.2f * std::abs(p - index / d), 0.f, 1.f)));
        }
        grid.child(std::move(row));
    }
    return grid;
}

Element Spinner::render(Window&, App& app) && {
    const Hsla c = colour ? *colour : tokens::Tokens::current(app).accent;
    const float p = motion::pulse::pulse(motion::spec::LOADER, view, app);
    return at_phase(*this, c, p);
}

}  // namespace tovik_gui_next::parts::loader
