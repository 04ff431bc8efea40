#include <tovik_document_view_form/form.hpp>

#include "../state.hpp"

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_gui_next/tokens.hpp>

namespace tovik_document_view_form {

tovik_ui::Element FormView::render(tovik_ui::Window& window, tovik_ui::App& app) {
    state_->window = &window;
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    return tovik_ui::div().flex_col().grow(1).child(tovik_designsystem::note("Form", t.text[2]));
}

}  // namespace tovik_document_view_form
