#include <tovik_app/detach.hpp>
#include <tovik_app/start.hpp>

#include <tovik_page/page.hpp>

namespace tovik_app {

namespace actions {

void bind_save_keys(App& app) {
    app.keymap().bind("secondary-o", std::string(OPEN));
    app.keymap().bind("secondary-s", std::string(SAVE));
    app.keymap().bind("secondary-shift-s", std::string(SAVE_AS));
}

namespace {
constexpr std::string_view LAYOUT_ACTIONS[] = {
    "tovik::LayoutSource",   "tovik::LayoutFields", "tovik::LayoutEdit", "tovik::LayoutCheck",
    "tovik::LayoutCommands", "tovik::LayoutPrint",  "tovik::LayoutAll"};
}

void bind_layout_keys(App& app) {
    for (std::size_t n = 0; n < std::size(LAYOUT_ACTIONS); ++n)
        app.keymap().bind("secondary-" + std::to_string(n + 1), std::string(LAYOUT_ACTIONS[n]));
    app.keymap().bind("secondary-j", "tovik::ToggleDock");
    app.keymap().bind("secondary-shift-j", "tovik::SwapDock");
    app.keymap().bind("secondary-alt-j", "tovik::ZoomDock");
}

void bind_shell_keys(App& app) {
    app.keymap().bind("secondary-k", std::string(OPEN_PALETTE));
    app.keymap().bind("secondary-shift-k", std::string(OPEN_COMMANDS));
    app.keymap().bind("secondary-n", std::string(NEW));
    app.keymap().bind("secondary-\\", std::string(TOGGLE_NAVIGATION));
    // The usual keys of the desktop's programs for tabs and for quitting.
    app.keymap().bind("secondary-tab", std::string(NEXT_TAB));
    app.keymap().bind("secondary-shift-tab", std::string(PREVIOUS_TAB));
    app.keymap().bind("secondary-w", std::string(CLOSE_TAB));
    app.keymap().bind("secondary-q", std::string(QUIT));
    app.keymap().bind("f6", std::string(NEXT_PANE));
    app.keymap().bind("shift-f6", std::string(PREVIOUS_PANE));
}

void register_main(const Entity<TovikApp>& object, App& app) {
    auto weak = object.downgrade();
    // Handlers act in the main window; a detached view's window answers only
    // Save and Save As for its own document; elsewhere nothing happens.
    auto main_only = [weak](std::function<void(TovikApp&, Window&, App&)> f) {
        return [weak, f](Window* w, App& app) {
            auto o = weak.upgrade();
            if (!o || !w || detach::of(*w)) return;
            app.update(*o, [&f, w](TovikApp& o, App& app) { f(o, *w, app); });
        };
    };
    app.on_action(std::string(OPEN),
                  main_only([](TovikApp& o, Window& w, App& app) { o.open_dialog(w, app); }));
    app.on_action(std::string(SAVE), [weak](Window* w, App& app) {
        if (!w) return;
        auto o = weak.upgrade();
        if (!o) return;
        if (auto* d = detach::of(*w)) {
            auto document = d->document;
            app.update(*o, [&document](TovikApp& o, App& app) { o.save_document(document, app); });
            return;
        }
        app.update(*o, [](TovikApp& o, App& app) { o.save_active(app); });
    });
    app.on_action(std::string(SAVE_AS), [weak](Window* w, App& app) {
        if (!w) return;
        if (auto* d = detach::of(*w))
            return tovik_document::Document::settle(
                d->document, app,
                [document = d->document](App& app) { save::save_as(document, app); });
        if (auto o = weak.upgrade())
            app.update(*o, [](TovikApp& o, App& app) { o.save_active_as(app); });
    });
    app.on_action(std::string(NEW),
                  main_only([](TovikApp& o, Window& w, App& app) { o.start_wizard(w, app); }));
    app.on_action(std::string(OPEN_PALETTE),
                  main_only([](TovikApp& o, Window& w, App& app) { o.open_palette(w, app); }));
    app.on_action(std::string(OPEN_COMMANDS),
                  main_only([](TovikApp& o, Window& w, App& app) { o.open_commands(w, app); }));
    app.on_action(std::string(TOGGLE_NAVIGATION),
                  main_only([](TovikApp& o, Window&, App& app) { o.toggle_navigation(app); }));
    // The panes of whichever window has the keys, a detached view's as well.
    app.on_action(std::string(NEXT_PANE), [](Window* w, App&) {
        if (w) w->move_pane(true);
    });
    app.on_action(std::string(PREVIOUS_PANE), [](Window* w, App&) {
        if (w) w->move_pane(false);
    });
    app.on_action(std::string(NEXT_TAB),
                  main_only([](TovikApp& o, Window&, App& app) { o.step_tab(1, app); }));
    app.on_action(std::string(PREVIOUS_TAB),
                  main_only([](TovikApp& o, Window&, App& app) { o.step_tab(-1, app); }));
    // Closing the active tab asks as its close button does.
    app.on_action(std::string(CLOSE_TAB), main_only([](TovikApp& o, Window& w, App& app) {
                      if (o.wizard || !o.active || *o.active >= o.tabs.size()) return;
                      o.close_file(*o.active, w, app);
                  }));
    // Quitting asks as closing the window does.
    app.on_action(std::string(QUIT),
                  main_only([](TovikApp& o, Window&, App& app) { o.request_quit(app); }));
    app.on_action(std::string(tovik_page::FIND),
                  main_only([](TovikApp& o, Window& w, App& app) { o.find_in_page(w, app); }));
    app.on_action(std::string(tovik_page::ZOOM_IN), main_only([](TovikApp& o, Window&, App& app) {
                      o.zoom_page(tabs::PageZoom::In, app);
                  }));
    app.on_action(std::string(tovik_page::ZOOM_OUT), main_only([](TovikApp& o, Window&, App& app) {
                      o.zoom_page(tabs::PageZoom::Out, app);
                  }));
    app.on_action(std::string(tovik_page::ZOOM_FIT), main_only([](TovikApp& o, Window&, App& app) {
                      o.zoom_page(tabs::PageZoom::Fit, app);
                  }));
    for (std::size_t n = 0; n < std::size(LAYOUT_ACTIONS); ++n)
        app.on_action(std::string(LAYOUT_ACTIONS[n]),
                      main_only([n](TovikApp& o, Window&, App& app) { o.apply_preset(n, app); }));
    app.on_action("tovik::ToggleDock",
                  main_only([](TovikApp& o, Window&, App& app) { o.toggle_dock(app); }));
    app.on_action("tovik::SwapDock",
                  main_only([](TovikApp& o, Window&, App& app) { o.swap_dock(app); }));
    app.on_action("tovik::ZoomDock",
                  main_only([](TovikApp& o, Window&, App& app) { o.zoom_dock(app); }));
}

}  // namespace actions

namespace start {

void keys(App& app) {
    tovik_page::init(app);
    actions::bind_save_keys(app);
    actions::bind_layout_keys(app);
    actions::bind_shell_keys(app);
}

void guard_close(const Entity<TovikApp>& object, Window& window) {
    window.close_guard = [weak = object.downgrade()](Window&, App& app) {
        auto o = weak.upgrade();
        return !o || app.update(*o, [](TovikApp& o, App& app) { return o.may_quit(app); });
    };
}

}  // namespace start
}  // namespace tovik_app
