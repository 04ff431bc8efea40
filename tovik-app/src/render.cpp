// The main window's frame: sidebar, title bar, the main area (wizard, start
// screen or the active tab's columns and dock), the status bar and the
// overlays (palette, close confirmation, MCP and SDK cards).

#include <tovik_app/app.hpp>

#include <tovik_app/brand.hpp>
#include <tovik_designsystem/designsystem.hpp>
#include <tovik_examples/examples.hpp>
#include <tovik_gui_next/logo.hpp>
#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/motion/tween.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/chip.hpp>
#include <tovik_gui_next/parts/chrome.hpp>
#include <tovik_gui_next/parts/notice.hpp>
#include <tovik_gui_next/parts/palette.hpp>
#include <tovik_gui_next/parts/question.hpp>
#include <tovik_gui_next/parts/row.hpp>
#include <tovik_gui_next/parts/split.hpp>
#include <tovik_gui_next/parts/status_bar.hpp>
#include <tovik_gui_next/parts/switch.hpp>
#include <tovik_gui_next/parts/tooltip.hpp>
#include <tovik_gui_next/tokens.hpp>
#include <tovik_gui_next/tokens/contrast.hpp>
#include <tovik_print_core/setup.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tovik_app {

using namespace tovik_gui_next::parts;
using tovik_gui_next::icon::Icon;
using tovik_gui_next::tokens::Tokens;
using tovik_ui::ClickEvent;
using tovik_ui::div;
using tovik_ui::Edges;
using tovik_ui::Element;
using tovik_ui::percent;
using tovik_ui::px;
using tovik_ui::view_of;

namespace {

TooltipBuilder tip(std::string_view text) { return tooltip::Tip::text_builder(text); }

// A click handler that changes the application object.
template <class F>
ClickHandler on(tovik_ui::WeakEntity<TovikApp> weak, F f) {
    return tovik_ui::listener(std::move(weak), [f](TovikApp& o, const ClickEvent&, Window& w,
                                                   App& app) { f(o, w, app); });
}

// While the commands view shows an earlier state of its log in the
// document, a view that edits the text takes no edits: a write there would
// replace the log and drop the later commands. The view is covered against
// the pointer under a note that names the shown state and leads back to the
// end of the log.
template <class E>
Element held_back(const Entity<tovik_document_view_commands::CommandsView>& commands,
                  std::string_view kind, const Entity<E>& held) {
    auto weak = commands.downgrade();
    return tovik_ui::component([weak, kind = std::string(kind), held](Window&,
                                                                      App& app) -> Element {
        auto c = weak.upgrade();
        auto shown = c ? (*c)->detour() : std::nullopt;
        if (!shown) return view_of(held);
        const Tokens t = Tokens::current(app);
        return div()
            .flex_col()
            .size(percent(100))
            .child(div()
                       .padding(Edges{8, 8, 0, 8})
                       .child(notice::Notice::make("Not at the end of the log", t.accent, Icon::Eye)
                                  .body(fmt::format("This view shows {} and takes no edits. Save "
                                                    "writes the end of the log.",
                                                    *shown))
                                  .action(button::Button::make(fmt::format("back-to-end-{}", kind),
                                                               "Back to the end")
                                              .on_click(tovik_ui::listener(
                                                  weak,
                                                  [](tovik_document_view_commands::CommandsView& c,
                                                     const ClickEvent&, Window&,
                                                     App& app) { c.to_end(app); })))
                                  .into_element()))
            .child(div()
                       .relative()
                       .flex_col()
                       .grow(1)
                       .min_h(px(0))
                       .child(view_of(held))
                       .child(div()
                                  .with_id(fmt::format("held-{}", kind))
                                  .absolute()
                                  .top(px(0))
                                  .left(px(0))
                                  .right(px(0))
                                  .bottom(px(0))
                                  .bg(t.surface[0].with_alpha(0.35f))
                                  .block_mouse()));
    });
}

}  // namespace

Element Tab::view_element(ViewKind kind) const {
    switch (kind) {
        case ViewKind::Original:
            return view_of(pdf);
        case ViewKind::Xml:
            return held_back(commands, "xml", xml);
        case ViewKind::History:
            return view_of(commands);
        case ViewKind::Form:
            return held_back(commands, "form", form);
        case ViewKind::PrintLayout:
            return view_of(print_template);
        case ViewKind::Typeset:
            return view_of(print);
        case ViewKind::Validation:
            return held_back(commands, "validation", report);
    }
    return div();
}

Element TovikApp::render(Window& window, App& app) const {
    auto frames = tovik_gui_next::motion::tween::Frames::begin_window(app);
    const Tokens t = Tokens::current(app);
    auto root =
        div().flex_row().size(percent(100)).text_size(13).text_colour(t.text[0]).bg(t.surface[0]);
    root.with_id("root");
    // A press outside an open popup starts its closing; the card itself keeps
    // presses from reaching here.
    root.on_mouse_down(tovik_ui::listener(self_, [](TovikApp& o, const tovik_ui::MouseEvent&,
                                                    Window&, App& app) { o.close_popups(app); }));
    // Files dragged in from outside tint the window while they are over it;
    // dropped, each opens as the open dialog would open it.
    if (window.drag_payload<tovik_ui::ExternalFiles>())
        root.bg(tovik_gui_next::tokens::contrast::over(t.surface[0], t.accent.with_alpha(0.12f)));
    root.on_drop<tovik_ui::ExternalFiles>(tovik_ui::listener(
        self_, [](TovikApp& o, const tovik_ui::ExternalFiles& files, Window& w, App& app) {
            o.open_paths(std::vector<std::filesystem::path>(files.paths.begin(), files.paths.end()),
                         w, app);
        }));
    const float nav = frames.read(nav_anim, app);
    if (!wizard && nav > 0.5f) root.child(render_sidebar(window, app, frames));
    root.child(div()
                   .with_id("content")
                   .flex_col()
                   .flexible()
                   // Takes what the sidebar leaves; the views inside clip or wrap, so
                   // their content's width never pushes the frame past the window.
                   .min_w(px(0))
                   .child(render_title_bar(window, app))
                   .child(render_content(window, app, frames))
                   .child(render_status_bar(app)));
    if (prompt) root.child(render_palette(window, app));
    if (confirm) root.child(render_confirm(window, app));
    if (mcp_card->popup.shown()) root.child(mcp_card->render(mcp, app));
    if (sdk_card->open) root.child(sdk_card->render(window, app));
    frames.pump(window, app);
    return root;
}

Element TovikApp::render_title_bar(Window&, App& app) const {
    const Tokens t = Tokens::current(app);
    auto weak = self_;
    const float nav = wizard ? 0.0f : nav_anim.read(app).value;
    auto bar = title_bar::title_bar(t);
    bar.padding(Edges{0, 8, 0, std::max(8.0f, title_bar::traffic_light_inset(nav))});
    auto left = title_bar::title_bar_actions();
    if (!wizard) {
        const bool hidden = nav_mode == NavMode::Hidden;
        left.child(button::IconButton{.id = "navigation",
                                      .icon = hidden ? Icon::PanelLeftOpen : Icon::PanelLeftClose}
                       .tooltip(tip(fmt::format("{} the navigation ({})", hidden ? "Show" : "Hide",
                                                key_caps_text("secondary-\\"))))
                       .on_click(on(
                           weak, [](TovikApp& o, Window&, App& app) { o.toggle_navigation(app); }))
                       .into_element());
    }
    left.child(button::IconButton{.id = "appearance", .icon = t.light ? Icon::Moon : Icon::Sun}
                   .tooltip(tip(fmt::format("Switch to {}", t.light ? "dark" : "light")))
                   .on_click([light = t.light](const ClickEvent&, Window&, App& app) {
                       tovik_designsystem::set_mode(!light, app);
                   })
                   .into_element());
    bar.child(std::move(left));

    std::optional<std::string> title;
    const Tab* tab = wizard ? nullptr : active_tab();
    if (wizard) title = "New invoice";
    if (tab) title = tab->document->name();
    if (title) {
        auto t_el = div()
                        .with_id("title")
                        .flex_row()
                        .gap(6)
                        .flexible()
                        .truncate()
                        .text_colour(t.text[0])
                        .child(*title);
        if (tab && tab->document->dirty())
            t_el.child(div().with_id("dirty").text_colour(t.warning).child("•"));
        bar.child(std::move(t_el));
    } else {
        bar.child(div().flexible());
    }
    if (tab) {
        bar.child(render_presets(app));
        bar.child(views_menu->render(*tab, self_, app));
        const auto& doc = tab->document.get();
        const auto why = doc.refusal();
        auto right = title_bar::title_bar_actions();
        right.child(
            button::Button::make("save", doc.saving ? "Saving …" : "Save")
                .disabled(why.has_value() || !doc.dirty() || doc.saving)
                .tooltip(tip(why ? *why
                                 : fmt::format("Write the changes to the file ({})",
                                               key_caps_text("secondary-s"))))
                .on_click(on(weak, [](TovikApp& o, Window&, App& app) { o.save_active(app); }))
                .into_element());
        right.child(
            button::IconButton{.id = "save-as", .icon = Icon::Ellipsis}
                .tooltip(tip(fmt::format("Save as … ({})", key_caps_text("secondary-shift-s"))))
                .on_click(on(weak, [](TovikApp& o, Window&, App& app) { o.save_active_as(app); }))
                .into_element());
        // The disabled state of save as follows the document.
        if (why || doc.saving)
            right.children.back() =
                button::IconButton{.id = "save-as", .icon = Icon::Ellipsis, .disabled = true}
                    .tooltip(tip(fmt::format("Save as … ({})", key_caps_text("secondary-shift-s"))))
                    .into_element();
        bar.child(std::move(right));
    }
    return bar;
}

Element TovikApp::render_presets(App& app) const {
    const Tab* tab = active_tab();
    auto group = title_bar::title_bar_actions();
    if (!tab) return group;
    const auto avail = layout::available(tab->document.get());
    auto weak = self_;
    for (std::size_t n = 0; n < layout::PRESETS; ++n) {
        const auto& p = layout::preset(n);
        group.child(
            button::IconButton{.id = fmt::format("preset-{}", p.label),
                               .icon = p.icon,
                               .selected = tab->layout.preset == n,
                               .disabled = !layout::fits(n, avail)}
                .tooltip(tip(fmt::format("{} ({})", p.label,
                                         key_caps_text("secondary-" + std::to_string(n + 1)))))
                .on_click(on(weak, [n](TovikApp& o, Window&, App& app) { o.apply_preset(n, app); }))
                .into_element());
    }
    (void)app;
    return group;
}

Element TovikApp::render_content(Window& window, App& app,
                                 tovik_gui_next::motion::tween::Frames& frames) const {
    const Tokens t = Tokens::current(app);
    auto area = div().with_id("main").flex_col().flexible();
    if (open_refusal)
        area.child(div()
                       .with_id("open-refusal")
                       .padding(Edges{0, 8, 8, 8})
                       .child(notice::Notice::make(*open_refusal, t.warning, Icon::TriangleAlert)
                                  .into_element()));
    if (wizard) {
        area.child(view_of(wizard));
        return area;
    }
    const Tab* tab = active_tab();
    if (!tab) {
        area.child(render_start(window, app, frames));
        return area;
    }
    auto weak = self_;
    if (const auto& error = tab->document->save_error) {
        area.child(
            div()
                .padding(Edges{0, 8, 8, 8})
                .child(notice::Notice::make("Not saved", t.danger, Icon::TriangleAlert)
                           .body(*error)
                           .action(button::Button::make("save-retry", "Try again")
                                       .on_click(on(weak, [](TovikApp& o, Window&,
                                                             App& app) { o.save_active(app); })))
                           .into_element()));
    }
    if (const auto& warning = tab->document->save_warning) {
        area.child(
            div()
                .padding(Edges{0, 8, 8, 8})
                .child(notice::Notice::make("Saved, but the folder could not be synced", t.warning,
                                            Icon::TriangleAlert)
                           .body(*warning + ". The file is written; if the system stops before "
                                            "the folder reaches the disk, the change can still "
                                            "be lost.")
                           .into_element()));
    }
    if (tab->document->pages_behind) {
        // Saving replaced only the invoice inside the PDF; its pages were
        // printed from the earlier one and nothing here redraws them.
        area.child(
            div()
                .padding(Edges{0, 8, 8, 8})
                .child(
                    notice::Notice::make("The pages show the earlier invoice", t.warning,
                                         Icon::TriangleAlert)
                        .body("The invoice inside the PDF was replaced by the changed one; "
                              "its pages still show the invoice as it was before. Print the "
                              "pages anew from the changed invoice with a layout of your "
                              "choice.")
                        .action(button::Button::make("print-anew", "Print anew …")
                                    .on_click(on(weak, [](TovikApp& o, Window&,
                                                          App& app) { o.apply_preset(5, app); })))
                        .into_element()));
    }
    const auto& l = tab->layout;
    if (!l.dock) {
        if (l.columns.empty())
            area.child(tovik_designsystem::note(
                tab->document->loaded ? "No view open — pick one on the left" : "Loading …",
                t.text[2]));
        else
            area.child(render_columns(*tab, app));
    } else if (l.columns.empty() || l.zoomed) {
        area.child(render_dock(*tab, *l.dock, app));
    } else {
        area.child(div().with_id("rows").flex_col().flexible().child(
            split::Split::make("rows", 120, false)
                .pane(std::nullopt, render_columns(*tab, app))
                .pane(l.dock_height, render_dock(*tab, *l.dock, app))
                .on_resize(
                    tovik_ui::listener(weak, [](TovikApp& o, std::size_t, float size, Window&,
                                                App& app) { o.resize_dock(size, app); }))
                .into_element()));
    }
    return area;
}

Element TovikApp::render_view_actions(ViewKind kind, std::string_view close_tip, App&) const {
    auto weak = self_;
    const std::string label(layout::label(kind));
    return header::header_actions()
        .child(button::IconButton{.id = "view-detach-" + label, .icon = Icon::ExternalLink}
                   .tooltip(tip("Into a window of its own"))
                   .on_click(on(
                       weak, [kind](TovikApp& o, Window&, App& app) { o.detach_view(kind, app); }))
                   .into_element())
        .child(button::IconButton{.id = "view-close-" + label, .icon = Icon::Close}
                   .tooltip(tip(close_tip))
                   .on_click(on(
                       weak, [kind](TovikApp& o, Window&, App& app) { o.toggle_view(kind, app); }))
                   .into_element());
}

Element layout::DragLabel::render(Window&, App&) {
    return chip::Chip::make(text).id("column-drag").into_element();
}

Element TovikApp::render_columns(const Tab& tab, App& app) const {
    const Tokens t = Tokens::current(app);
    auto weak = self_;
    const auto avail = layout::available(tab.document.get());
    auto s = split::Split::make("columns", 8, true);
    const auto& cols = tab.layout.columns;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const ViewKind kind = cols[i];
        std::optional<float> width;
        if (i + 1 < cols.size()) {
            if (i < tab.layout.widths.size() && tab.layout.widths[i])
                width = tab.layout.widths[i];
            else if (kind == ViewKind::PrintLayout)
                width = i == 0 ? 284.0f : 288.0f;
        }
        // The title: a switcher among Original, Typeset and XML where two or more fit.
        std::vector<ViewKind> candidates;
        if (kind == ViewKind::Original || kind == ViewKind::Xml || kind == ViewKind::Typeset)
            for (ViewKind c : {ViewKind::Original, ViewKind::Typeset, ViewKind::Xml})
                if (layout::contains(avail, c) && (c == kind || !tab.layout.shows(c)))
                    candidates.push_back(c);
        Element title;
        if (candidates.size() >= 2) {
            auto seg = segmented::Segmented::make(fmt::format("slot-{}", layout::label(kind)));
            std::size_t selected = 0;
            for (std::size_t c = 0; c < candidates.size(); ++c) {
                std::move(seg).option(layout::label(candidates[c]));
                if (candidates[c] == kind) selected = c;
            }
            title = std::move(seg)
                        .selected(selected)
                        .on_select(tovik_ui::listener(
                            weak,
                            [kind, candidates](TovikApp& o, std::size_t c, Window&, App& app) {
                                o.switch_column(kind, candidates[c], app);
                            }))
                        .into_element();
        } else {
            title = header::header_title(t, layout::label(kind));
        }
        auto head = header::header(t);
        head.with_id(fmt::format("column-header-{}", i)).cursor(tovik_ui::Cursor::OpenHand);
        if (column_drop == i) head.bg(t.accent.with_alpha(0.15f)).text_colour(t.accent);
        head.child(std::move(title)).child(div().flexible());
        if (kind == ViewKind::Typeset && tovik_print_core::setup::templates().size() >= 2)
            head.child(theme_menu->render(tab, self_, app));
        if (kind == ViewKind::Original || kind == ViewKind::Typeset)
            head.child(renderer_menu->render(kind, renderer, self_, app));
        head.child(render_view_actions(kind, "Close the column", app));
        head.drag_source(layout::ColumnDrag{kind},
                         [label = std::string(layout::label(kind))](Window&, App&) {
                             return std::make_shared<layout::DragLabel>(label);
                         });
        // Every header hears the drag move; the one under the pointer marks itself.
        head.on_drag_move<layout::ColumnDrag>(
            [weak, i](const tovik_ui::DragMoveEvent& ev, Window&, App& app) {
                auto o = weak.upgrade();
                if (!o) return;
                const auto& drop = (*o)->column_drop;
                const bool over = ev.bounds.contains(ev.pointer);
                if (over && drop != i)
                    app.update(*o, [i](TovikApp& o, App&) { o.column_drop = i; });
                else if (!over && drop == i)
                    app.update(*o, [](TovikApp& o, App&) { o.column_drop.reset(); });
            });
        head.on_drop<layout::ColumnDrag>(tovik_ui::listener(
            weak, [i](TovikApp& o, const layout::ColumnDrag& drag, Window&, App& app) {
                o.column_drop.reset();
                o.move_column(drag.kind, i, app);
            }));
        auto column = div()
                          .flex_col()
                          .size(percent(100))
                          .bg(t.surface[1])
                          .child(std::move(head))
                          .child(div().flex_col().flexible().overflow_hidden().as_pane().child(
                              tab.view_element(kind)));
        std::move(s).pane(width, std::move(column));
    }
    return div()
        .with_id("columns")
        .flex_col()
        .size(percent(100))
        .child(std::move(s)
                   .on_resize(tovik_ui::listener(
                       weak, [](TovikApp& o, std::size_t pane, float size, Window&,
                                App& app) { o.resize_column(pane, size, app); }))
                   .into_element());
}

Element TovikApp::render_dock(const Tab& tab, ViewKind kind, App& app) const {
    const Tokens t = Tokens::current(app);
    auto weak = self_;
    std::vector<ViewKind> candidates;
    for (ViewKind k : layout::available(tab.document.get()))
        if (layout::is_dock(k)) candidates.push_back(k);
    Element title;
    if (candidates.size() >= 2) {
        auto seg = segmented::Segmented::make("dock");
        std::size_t selected = 0;
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            std::move(seg).option(layout::label(candidates[c]));
            if (candidates[c] == kind) selected = c;
        }
        title = std::move(seg)
                    .selected(selected)
                    .on_select(tovik_ui::listener(
                        weak, [candidates](TovikApp& o, std::size_t c, Window&,
                                           App& app) { o.switch_dock(candidates[c], app); }))
                    .into_element();
    } else {
        title = header::header_title(t, layout::label(kind));
    }
    const bool zoomed = tab.layout.zoomed;
    auto head = header::header(t);
    head.child(std::move(title))
        .child(div().flexible())
        .child(button::IconButton{
            .id = "dock-zoom", .icon = zoomed ? Icon::Minimize : Icon::Maximize, .selected = zoomed}
                   .tooltip(tip(fmt::format(
                       "{} ({})", zoomed ? "Lay it back at the bottom" : "Lay it over everything",
                       key_caps_text("secondary-alt-j"))))
                   .on_click(on(weak, [](TovikApp& o, Window&, App& app) { o.zoom_dock(app); }))
                   .into_element())
        .child(render_view_actions(kind, "Close the dock", app));
    return div()
        .with_id("dock-box")
        .flex_col()
        .size(percent(100))
        .bg(t.surface[1])
        .child(std::move(head))
        .child(
            div().flex_col().flexible().overflow_hidden().as_pane().child(tab.view_element(kind)));
}

Element TovikApp::render_status_bar(App& app) const {
    const Tokens t = Tokens::current(app);
    auto weak = self_;
    auto bar = status_bar::status_bar(t);
    bar.padding(Edges::xy(8, 0));
    const Tab* tab = wizard ? nullptr : active_tab();
    if (tab) {
        const auto& report = tab->report.get();
        using tovik_document_view_report::Check;
        auto verdict =
            status_bar::StatusAction::make("verdict", report.verdict())
                .on_click(on(weak, [](TovikApp& o, Window&, App& app) { o.show_validation(app); }));
        verdict.active = tab->layout.dock == ViewKind::Validation ||
                         tab->layout.is_detached(ViewKind::Validation);
        switch (report.state()) {
            case Check::Running:
                verdict.icon = Icon::Loader;
                verdict.tone = t.text[2];
                break;
            case Check::Valid:
                verdict.icon = Icon::CircleCheck;
                verdict.tone = t.success;
                break;
            case Check::Invalid:
                verdict.icon = Icon::CircleX;
                verdict.tone = t.danger;
                break;
            case Check::Failed:
                verdict.icon = Icon::TriangleAlert;
                verdict.tone = t.warning;
                break;
        }
        // The last verdict stays while the changed text is checked again.
        if (report.stale()) {
            verdict.icon = Icon::Loader;
            verdict.tone = t.text[2];
        }
        bar.child(std::move(verdict).into_element());
        bar.child(div().flexible());
        const auto kind = tab->document->source.kind;
        bar.child(div()
                      .with_id("source-kind")
                      .text_colour(t.text[2])
                      .child(kind == tovik_document::Kind::Pdf   ? "PDF"
                             : kind == tovik_document::Kind::Xml ? "XML"
                                                                 : "Unknown format"));
        if (layout::contains(layout::available(tab->document.get()), ViewKind::History)) {
            auto commands = status_bar::StatusAction::make("commands", "Command")
                                .on_click(on(weak, [](TovikApp& o, Window& w, App& app) {
                                    o.open_commands(w, app);
                                }));
            commands.icon = Icon::Plus;
            commands.detail = key_caps_text("secondary-shift-k");
            commands.tone = commands::pink(t);
            bar.child(std::move(commands).into_element());
        }
    } else {
        bar.child(div().flexible());
    }
    bar.child(mcp_card->render_item(mcp, app));
    return bar;
}

Element TovikApp::render_confirm(Window& window, App& app) const {
    auto weak = self_;
    using question::Question;
    const auto act = [&weak](auto f) {
        return [weak, f](Window&, App& app) {
            if (auto o = weak.upgrade()) app.update(*o, [&f](TovikApp& o, App& app) { f(o, app); });
        };
    };
    if (confirm->changed_on_disk) {
        const auto on_disk = [&](OnDisk a) {
            return act([a](TovikApp& o, App& app) { o.answer_on_disk(a, app); });
        };
        // Both other answers throw something away: Enter alone keeps both.
        return Question::make(
                   "disk-question", "disk-confirm",
                   fmt::format("{} was changed on disk by another program.", confirm->name))
            .body(
                "Overwrite writes this tab's text over it; Reload reads the file again and "
                "throws this tab's changes away.")
            .answer({.id = "disk-overwrite",
                     .label = "Overwrite",
                     .variant = button::Variant::Danger,
                     .act = on_disk(OnDisk::Overwrite)})
            .answer({.id = "disk-reload", .label = "Reload", .act = on_disk(OnDisk::Reload)})
            .answer({.id = "disk-cancel", .label = "Cancel", .act = on_disk(OnDisk::Cancel)})
            .by_default(2)
            .on_cancel(on_disk(OnDisk::Cancel))
            .render(window, app);
    }
    const auto discard = [&](bool d) {
        return act([d](TovikApp& o, App& app) { o.answer_confirm(d, app); });
    };
    // Enter alone keeps the changes: throwing them away is a choice of its own.
    return Question::make("close-question", "close-confirm",
                          fmt::format("{} {} unsaved changes.", confirm->name,
                                      confirm->unsaved > 1 ? "have" : "has"))
        .body("Closing throws them away.")
        .answer({.id = "close-discard",
                 .label = "Discard",
                 .variant = button::Variant::Danger,
                 .act = discard(true)})
        .answer({.id = "close-cancel", .label = "Cancel", .act = discard(false)})
        .by_default(1)
        .on_cancel(discard(false))
        .render(window, app);
}

float TovikApp::sdk_phase(App& app) const {
    if (tovik_gui_next::motion::reduced(app)) return 0;
    return brand::sdk_phase_at(app.now(), started);
}

}  // namespace tovik_app
