#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/tokens.hpp>
#include <tovik_gui_next/tokens/contrast.hpp>
#include <tovik_gui_next/tokens/current.hpp>
#include <tovik_gui_next/tokens/scheme.hpp>

#include <algorithm>

namespace tovik_gui_next::tokens {

using contrast::hsl;

Tokens Tokens::of(std::uint8_t scheme_number, bool light) {
    const auto& c = scheme::set(scheme_number, light).colours;
    Tokens t;
    for (int i = 0; i < 4; ++i)
        t.text[static_cast<std::size_t>(i)] = hsl(c[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 6; ++i)
        t.surface[static_cast<std::size_t>(i)] = hsl(c[static_cast<std::size_t>(4 + i)]);
    t.accent = hsl(c[10]);
    t.counterpart = hsl(c[11]);
    t.success = hsl(c[12]);
    t.warning = hsl(c[13]);
    t.danger = hsl(c[14]);
    t.second_accent = hsl(c[15]);
    for (int i = 0; i < 3; ++i)
        t.line[static_cast<std::size_t>(i)] = hsl(c[static_cast<std::size_t>(16 + i)]);
    t.ground = hsl(light ? 0xFFFFFF : 0x000000);
    t.scheme = scheme_number;
    t.light = light;
    return t;
}

Tokens Tokens::current(tovik_ui::App& app) {
    const Appearance a = current::current(app);
    return of(a.scheme, a.light);
}

Hsla Tokens::ink(float alpha) const { return {0, 0, light ? 0.f : 1.f, alpha}; }

Hsla Tokens::edge(float alpha) const {
    return light ? Hsla{0, 0, 0, std::min(1.35f * alpha, 0.5f)} : Hsla{0, 0, 1, alpha};
}

Hsla Tokens::wash(float alpha) const { return {0, 0, light ? 0.10f : 0.92f, alpha}; }

Hsla Tokens::hovered(Hsla c) const { return motion::mix(c, wash(1), 0.06f); }

Hsla Tokens::pressed(Hsla c) const { return motion::mix(c, wash(1), 0.10f); }

Hsla Tokens::on(Hsla background) const {
    const Hsla near_black{0, 0, 0.07f, 1};
    const Hsla white{0, 0, 1, 1};
    return contrast::contrast(background, near_black) >= contrast::contrast(background, white)
               ? near_black
               : white;
}

Hsla Tokens::selected_fill() const {
    return light ? Hsla{0, 0, 0.10f, 0.07f} : Hsla{0, 0, 0.92f, 0.11f};
}

Hsla Tokens::selected_accent() const { return accent.with_alpha(light ? 0.05f : 0.09f); }

namespace current {

Appearance current(tovik_ui::App& app) {
    const Appearance* a = app.try_global<Appearance>();
    return a ? *a : Appearance{};
}

std::uint8_t scheme(tovik_ui::App& app) { return current(app).scheme; }

void set_scheme(tovik_ui::App& app, std::uint8_t s) {
    Appearance a = current(app);
    a.scheme = s;
    app.set_global(a);
}

void set_mode(tovik_ui::App& app, bool light) {
    Appearance a = current(app);
    a.light = light;
    app.set_global(a);
}

}  // namespace current

}  // namespace tovik_gui_next::tokens
