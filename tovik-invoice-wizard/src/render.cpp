#include <tovik_invoice_wizard/wizard.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/tokens.hpp>

namespace tovik_invoice_wizard {

tovik_ui::Element WizardView::render(tovik_ui::Window&, tovik_ui::App& app) {
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    auto self = self_;
    return tovik_ui::div()
        .flex_col()
        .grow(1)
        .items(tovik_ui::Align::Center)
        .gap(12)
        .child(tovik_designsystem::note("New invoice", t.text[2]))
        .child(tovik_gui_next::parts::button::Button::make("wizard-cancel", "Cancel")
                   .on_click([self](const tovik_ui::ClickEvent&, tovik_ui::Window&,
                                    tovik_ui::App& app) {
                       if (auto v = self.upgrade())
                           app.update(
                               *v, [](WizardView& w, tovik_ui::App& app) { w.ask_to_close(app); });
                   })
                   .into_element());
}

}  // namespace tovik_invoice_wizard
