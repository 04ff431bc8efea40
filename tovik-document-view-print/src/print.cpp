#include <tovik_document_view_print/print.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_gui_next/tokens.hpp>

namespace tovik_document_view_print {

void PrintView::redraw(std::size_t, tovik_ui::App& app) {
    if (rendered_) rendered_ = tovik_page::zoom::Zoom::raster(zoom_);
    app.notify(self_);
}

void PrintView::find(tovik_ui::Window&, tovik_ui::App& app) {
    find_open_ = true;
    app.notify(self_);
}

void PrintView::set_renderer(tovik_page::Renderer renderer, tovik_ui::App& app) {
    if (renderer == renderer_) return;
    renderer_ = renderer;
    app.notify(self_);
}

void PrintView::release(tovik_ui::App&) { rendered_.reset(); }

tovik_ui::Entity<PrintView> PrintView::make(
    tovik_document::Handle document,
    tovik_ui::Entity<tovik_document_view_printtemplate::PrintConfig> config,
    tovik_page::Renderer renderer, tovik_ui::Window& window, tovik_ui::App& app) {
    (void)config;
    (void)window;
    PrintView view;
    view.document_ = std::move(document);
    view.renderer_ = renderer;
    auto entity = app.insert(std::move(view));
    entity->self_ = entity.id();
    return entity;
}

tovik_ui::Element PrintView::render(tovik_ui::Window&, tovik_ui::App& app) {
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    return tovik_ui::div().flex_col().grow(1).child(tovik_designsystem::note("Typeset", t.text[2]));
}

}  // namespace tovik_document_view_print
