#include <tovik_document_view_form/form.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_gui_next/tokens.hpp>

namespace tovik_document_view_form {

tovik_ui::Entity<FormView> FormView::make(tovik_document::Handle document, tovik_ui::Window& window,
                                          tovik_ui::App& app) {
    (void)window;
    FormView view;
    view.document_ = std::move(document);

    auto entity = app.insert(std::move(view));
    entity->self_ = entity.id();
    return entity;
}

void FormView::select_section(std::size_t index, tovik_ui::App& app) {
    if (index >= sections_.size()) return;
    active_section_ = index;
    app.notify(self_);
}

tovik_ui::Element FormView::render(tovik_ui::Window&, tovik_ui::App& app) {
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    return tovik_ui::div().flex_col().grow(1).child(tovik_designsystem::note("Form", t.text[2]));
}

}  // namespace tovik_document_view_form
