#include <tovik_document_view_xml/xml.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_gui_next/tokens.hpp>

namespace tovik_document_view_xml {

void init(tovik_ui::App&) {}

tovik_ui::Entity<XmlView> XmlView::make(tovik_document::Handle document, tovik_ui::Window& window,
                                        tovik_ui::App& app) {
    (void)window;
    XmlView view;
    view.document_ = std::move(document);

    auto entity = app.insert(std::move(view));
    entity->self_ = entity.id();
    return entity;
}

tovik_ui::Element XmlView::render(tovik_ui::Window&, tovik_ui::App& app) {
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    return tovik_ui::div().flex_col().grow(1).child(tovik_designsystem::note("XML", t.text[2]));
}

}  // namespace tovik_document_view_xml
