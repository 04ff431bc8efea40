#include <tovik_document_view_printtemplate/printtemplate.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_gui_next/tokens.hpp>

namespace tovik_document_view_printtemplate {

tovik_ui::Entity<PrintTemplateView> PrintTemplateView::make(tovik_document::Handle document,
                                                            tovik_ui::Entity<PrintConfig> config,
                                                            tovik_page::Renderer renderer,
                                                            tovik_ui::Window&, tovik_ui::App& app) {
    PrintTemplateView view;
    view.document_ = std::move(document);
    view.config_ = std::move(config);
    view.renderer_ = renderer;
    return app.insert(std::move(view));
}

void PrintTemplateView::release(tovik_ui::App&) {}

tovik_ui::Element PrintTemplateView::render(tovik_ui::Window&, tovik_ui::App& app) {
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    return tovik_ui::div().flex_col().grow(1).child(
        tovik_designsystem::note("Print layout", t.text[2]));
}

}  // namespace tovik_document_view_printtemplate
