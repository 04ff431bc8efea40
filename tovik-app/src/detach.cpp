#include <tovik_app/detach.hpp>

#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/chrome.hpp>
#include <tovik_gui_next/parts/tooltip.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <algorithm>

namespace tovik_app::detach {

namespace {
struct WindowsGlobal {
    Windows windows;
};
Windows& windows_of(App& app) { return app.global_or_default<WindowsGlobal>().windows; }
}  // namespace

void set_windows(App& app, Windows windows) { app.set_global(WindowsGlobal{std::move(windows)}); }

tovik_ui::Element DetachedView::render(Window& window, App& ctx) {
    using namespace tovik_gui_next::parts;
    const auto t = tovik_gui_next::tokens::Tokens::current(ctx);
    auto bar = title_bar::title_bar(t);
    bar.child(tovik_ui::div().grow(1).text_colour(t.text[0]).child(title));
    if (document->dirty()) bar.child(tovik_ui::div().text_colour(t.warning).child("•"));
    auto weak = app;
    auto doc = document;
    const ViewKind k = kind;
    Window* w = &window;
    bar.child(title_bar::title_bar_actions().child(
        button::Button::make("attach", "Dock")
            .icon(tovik_gui_next::icon::Icon::PanelLeftClose)
            .tooltip(tooltip::Tip::text_builder("Back into the column it came from"))
            .on_click([weak, doc, k, w](const tovik_ui::ClickEvent&, Window&, App& app) {
                if (auto o = weak.upgrade())
                    app.update(*o, [&doc, k](TovikApp& o, App& app) {
                        o.attach_column(doc.id(), k, app);
                    });
                // Closed after the click that asked for it has been handled.
                app.spawn([w](App& app) { close(*w, app); });
            })
            .into_element()));
    return tovik_ui::div()
        .flex_col()
        .size(tovik_ui::percent(100))
        .bg(t.surface[1])
        .text_size(13)
        .child(std::move(bar))
        .child(tovik_ui::div()
                   .flex_col()
                   .grow(1)
                   .bg(t.surface[2])
                   .child(view ? view() : tovik_ui::div()));
}

Window* open(tovik_ui::WeakEntity<TovikApp> object, const Tab& tab, ViewKind kind, App& app) {
    auto view = std::make_shared<DetachedView>();
    view->app = object;
    view->document = tab.document;
    view->kind = kind;
    view->title = tab.document->name() + " — " + std::string(layout::label(kind));
    auto element_of = [object, id = tab.document.id(), kind]() -> tovik_ui::Element {
        auto o = object.upgrade();
        if (!o) return tovik_ui::div();
        auto i = (*o)->tab_of(id);
        if (!i) return tovik_ui::div();
        return (*o)->tabs[*i].view_element(kind);
    };
    view->view = element_of;
    Windows& ws = windows_of(app);
    Window* window = nullptr;
    auto root = [view](Window&, App&) -> tovik_ui::AnyView { return view; };
    if (ws.open)
        window = ws.open({620, 760}, view->title, root);
    else
        window = &app.open_window({620, 760}, root);
    if (!window) return nullptr;
    // Closed by its own close button: the view is off.
    window->close_guard = [object](Window& w, App& app) {
        if (auto o = object.upgrade())
            app.update(*o, [&w](TovikApp& o, App&) {
                for (Tab& t : o.tabs)
                    std::erase_if(t.layout.detached,
                                  [&w](const layout::Detached& d) { return d.window == &w; });
            });
        return true;
    };
    return window;
}

void close(Window& window, App& app) {
    auto& list = app.windows();
    if (std::none_of(list.begin(), list.end(), [&](const auto& w) { return w.get() == &window; }))
        return;
    Windows& ws = windows_of(app);
    if (ws.close)
        ws.close(window);
    else
        app.close_window(window);
}

DetachedView* of(Window& window) { return dynamic_cast<DetachedView*>(window.root_view().get()); }

}  // namespace tovik_app::detach
