// The command palette: its rows for the current state, its keys and what each
// row runs.

#include <tovik_app/app.hpp>

#include <tovik_common/utf8.hpp>
#include <tovik_designsystem/designsystem.hpp>
#include <tovik_gui_next/parts/notice.hpp>
#include <tovik_gui_next/parts/palette.hpp>
#include <tovik_gui_next/tokens.hpp>
#include <tovik_print_core/setup.hpp>

#include <cstdint>

#include <fmt/format.h>

namespace tovik_app {

using palette::Row;
using palette::Run;
using palette::RunKind;
using tovik_gui_next::icon::Icon;
namespace pal = tovik_gui_next::parts::palette;

std::vector<Row> TovikApp::palette_rows(App& app) const {
    std::vector<Row> rows;
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    if (const Tab* tab = active_tab()) {
        const auto avail = layout::available(tab->document.get());
        for (std::uint8_t n = 0; n < layout::PRESETS; ++n)
            if (layout::fits(n, avail))
                rows.push_back({{RunKind::Preset, n},
                                std::string(layout::preset(n).label),
                                "View",
                                key_caps("secondary-" + std::to_string(n + 1)),
                                layout::preset(n).icon});
        for (ViewKind k : avail) {
            const bool on_screen = layout::is_dock(k) ? tab->layout.dock == k
                                                      : layout::contains(tab->layout.columns, k);
            rows.push_back({{RunKind::View, static_cast<std::uint8_t>(k)},
                            fmt::format("{} {}", on_screen ? "Close" : "Show", layout::label(k)),
                            "Window",
                            {},
                            layout::icon(k)});
        }
        rows.push_back({{RunKind::Dock, 0},
                        "Open or close the bottom bar",
                        "Window",
                        key_caps("secondary-j"),
                        Icon::PanelBottom});
        rows.push_back({{RunKind::ZoomDock, 0},
                        "Lay the bottom bar over everything",
                        "Window",
                        key_caps("secondary-alt-j"),
                        Icon::Maximize});
        // One row per print layout, so that a keyboard alone prints in any.
        const auto templates = tovik_print_core::setup::templates();
        for (std::size_t i = 0; i < templates.size() && i <= UINT8_MAX; ++i)
            rows.push_back({{RunKind::Template, static_cast<std::uint8_t>(i)},
                            "Print layout: " + tovik_print_core::english::name(templates[i]),
                            "Print",
                            {},
                            Icon::Palette});
    }
    rows.push_back({{RunKind::New, 0}, "New invoice", "File", key_caps("secondary-n"), Icon::Plus});
    rows.push_back(
        {{RunKind::Open, 0}, "Open invoice …", "File", key_caps("secondary-o"), Icon::FolderOpen});
    if (active_tab()) {
        rows.push_back({{RunKind::Save, 0}, "Save", "File", key_caps("secondary-s"), Icon::Check});
        rows.push_back({{RunKind::SaveAs, 0},
                        "Save as …",
                        "File",
                        key_caps("secondary-shift-s"),
                        Icon::Ellipsis});
    }
    rows.push_back({{RunKind::Mode, 0},
                    fmt::format("Switch to {}", t.light ? "dark" : "light"),
                    "Program",
                    {},
                    t.light ? Icon::Moon : Icon::Sun});
    rows.push_back({{RunKind::Navigation, 0},
                    nav_mode == NavMode::Hidden ? "Show the navigation" : "Hide the navigation",
                    "Program",
                    key_caps("secondary-\\"),
                    Icon::PanelLeftClose});
    return rows;
}

namespace {
std::vector<pal::command::Command> commands_of(const std::vector<Row>& rows) {
    std::vector<pal::command::Command> out;
    for (const Row& r : rows) {
        pal::command::Command c;
        c.keys_ = r.keys;
        c.label = r.title;
        c.group = r.section;
        c.icon = r.icon;
        out.push_back(std::move(c));
    }
    return out;
}
}  // namespace

void TovikApp::open_palette(Window& window, App&) {
    palette::Prompt p;
    if (!prompt) focus_before_palette = window.focused();
    window.focus(p.focus);
    prompt = std::move(p);
}

void TovikApp::palette_key(const tovik_ui::KeyEvent& key, Window& window, App& app) {
    if (!prompt) return;
    const auto rows = palette_rows(app);
    const auto matches = pal::filter::matches(prompt->query, commands_of(rows));
    const auto k = pal::command::key_of(key.keystroke.key, key.keystroke.control);
    if (k == pal::command::Key::Up || k == pal::command::Key::Down) {
        prompt->selected =
            matches.empty() ? 0
                            : pal::filter::step(prompt->selected % matches.size(), matches.size(),
                                                k == pal::command::Key::Up ? -1 : 1);
    } else if (k == pal::command::Key::Escape) {
        close_palette(window);
    } else if (k == pal::command::Key::Backspace) {
        auto& q = prompt->query;
        while (!q.empty() &&
               tovik_common::utf8::is_continuation(static_cast<unsigned char>(q.back())))
            q.pop_back();
        if (!q.empty()) q.pop_back();
        prompt->selected = 0;
    } else if (!key.text.empty() && !key.keystroke.control) {
        prompt->query += key.text;
        prompt->selected = 0;
    }
}

void TovikApp::palette_enter(Window& window, App& app) {
    if (!prompt) return;
    const auto rows = palette_rows(app);
    const auto matches = pal::filter::matches(prompt->query, commands_of(rows));
    if (matches.empty()) return;
    run(rows[matches[prompt->selected % matches.size()]].run, window, app);
}

void TovikApp::close_palette(Window& window) {
    if (!prompt) return;
    const bool held = window.is_focused(prompt->focus);
    prompt.reset();
    if (held) window.refocus(focus_before_palette);
    focus_before_palette.reset();
}

void TovikApp::run(Run r, Window& window, App& app) {
    close_palette(window);
    switch (r.kind) {
        case RunKind::Preset:
            apply_preset(r.argument, app);
            break;
        case RunKind::View:
            toggle_view(static_cast<ViewKind>(r.argument), app);
            break;
        case RunKind::Dock:
            toggle_dock(app);
            break;
        case RunKind::ZoomDock:
            zoom_dock(app);
            break;
        case RunKind::New:
            start_wizard(window, app);
            break;
        case RunKind::Open:
            open_dialog(window, app);
            break;
        case RunKind::Save:
            save_active(app);
            break;
        case RunKind::SaveAs:
            save_active_as(app);
            break;
        case RunKind::Mode:
            tovik_designsystem::set_mode(!tovik_gui_next::tokens::Tokens::current(app).light, app);
            break;
        case RunKind::Navigation:
            toggle_navigation(app);
            break;
        case RunKind::Template:
            if (const auto templates = tovik_print_core::setup::templates();
                r.argument < templates.size())
                set_template(std::string(templates[r.argument].id), app);
            break;
    }
}

tovik_ui::Element TovikApp::render_palette(Window&, App& app) const {
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    auto weak = self_;
    const auto rows = palette_rows(app);
    auto commands = commands_of(rows);
    const auto matches = pal::filter::matches(prompt->query, commands);
    auto part = pal::Palette::make("palette", std::move(commands))
                    .query(prompt->query)
                    .on_pick(tovik_ui::listener(
                        weak, [](TovikApp& o, std::size_t index, Window& w, App& app) {
                            const auto rows = o.palette_rows(app);
                            if (index < rows.size()) o.run(rows[index].run, w, app);
                        }));
    part.selected = matches.empty() ? 0 : prompt->selected % matches.size();
    part.empty = "Nothing here answers to that";
    auto box = tovik_ui::div()
                   .with_id("palette-box")
                   .track_focus(prompt->focus)
                   .block_mouse()
                   .on_click([](const tovik_ui::ClickEvent&, Window&, App&) {})
                   .on_key_down(tovik_ui::listener(
                       weak,
                       [](TovikApp& o, const tovik_ui::KeyEvent& key, Window& w, App& app) {
                           if (key.keystroke.key == "enter")
                               o.palette_enter(w, app);
                           else
                               o.palette_key(key, w, app);
                           return true;
                       }))
                   .child(std::move(part).into_element());
    return tovik_gui_next::parts::dialog::over_window(
        tovik_ui::div()
            .with_id("palette-scrim")
            .size(tovik_ui::percent(100))
            .flex_col()
            .items(tovik_ui::Align::Center)
            .padding(tovik_ui::Edges{120, 0, 0, 0})
            .bg(tovik_gui_next::parts::dialog::scrim_colour(t))
            .block_mouse()
            .on_click(
                tovik_ui::listener(weak, [](TovikApp& o, const tovik_ui::ClickEvent&,
                                            Window& window, App&) { o.close_palette(window); }))
            .child(std::move(box)));
}

}  // namespace tovik_app
