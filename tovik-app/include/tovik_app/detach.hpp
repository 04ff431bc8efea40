#pragma once

// Views in windows of their own: the window shows the tab's own view entity,
// answers Save and Save As for its document and gives the view back ("Dock").

#include <tovik_app/app.hpp>

#include <functional>
#include <string>

namespace tovik_app::detach {

class DetachedView final : public tovik_ui::View {
  public:
    tovik_ui::WeakEntity<TovikApp> app;
    tovik_document::Handle document;
    std::function<tovik_ui::Element()> view;
    std::string title;
    ViewKind kind = ViewKind::Validation;

    tovik_ui::Element render(Window& window, App& app) override;
};

// How windows are opened and closed: the platform's in the program, the
// runtime's own in tests.
struct Windows {
    std::function<Window*(tovik_ui::Size, std::string title,
                          std::function<tovik_ui::AnyView(Window&, App&)> root)>
        open;
    std::function<void(Window&)> close;
};
void set_windows(App& app, Windows windows);

// Opens the window of a tab's view (620 by 760, titled "{name} — {label}").
Window* open(tovik_ui::WeakEntity<TovikApp> object, const Tab& tab, ViewKind kind, App& app);
// Closes a window; one that is gone already is ignored.
void close(Window& window, App& app);
// The detached view shown in a window, if it is one.
DetachedView* of(Window& window);

}  // namespace tovik_app::detach
