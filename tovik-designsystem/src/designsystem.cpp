#include <tovik_designsystem/designsystem.hpp>
#include <tovik_designsystem/theme.hpp>

#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/tokens/contrast.hpp>
#include <tovik_gui_next/tokens/current.hpp>

#include <tovik_common/utf8.hpp>

#include <cstdlib>

namespace tovik_designsystem {

using tovik_gui_next::tokens::Tokens;
namespace current = tovik_gui_next::tokens::current;

bool light_from(std::optional<std::string_view> value) { return value && *value == "light"; }

namespace {

void store_and_paint(tovik_ui::App& app, std::uint8_t scheme, bool light) {
    current::set_scheme(app, scheme);
    current::set_mode(app, light);
    tovik_ui::Theme theme = tovik_ui::Theme::builtin(light);
    theme::paint(theme, Tokens::of(scheme, light));
    app.set_global(std::move(theme));
    app.refresh_windows();
}

}  // namespace

void init(tovik_ui::App& app) {
    const char* v = std::getenv("TOVIK_APPEARANCE");
    std::optional<std::string_view> value;
    if (v && tovik_common::utf8::valid(v)) value = v;
    store_and_paint(app, 0, light_from(value));
    app.set_global(tovik_gui_next::motion::ReducedMotion{tovik_gui_next::motion::reduced_at_start()});
}

void set_mode(bool light, tovik_ui::App& app) { store_and_paint(app, current::scheme(app), light); }

tovik_ui::Hsla active_mark(const Tokens& t) {
    return tovik_gui_next::tokens::contrast::over(t.surface[2],
                                                  t.counterpart.with_alpha(t.light ? 0.38f : 0.9f));
}

tovik_ui::Element note(std::string_view text, tovik_ui::Hsla colour) {
    using namespace tovik_ui;
    return div()
        .flexible()
        .flex_col()
        .centred()
        .padding(Edges::all(12))
        .text_size(13)
        .text_colour(colour)
        .child(text);
}

}  // namespace tovik_designsystem
