#pragma once

// The new-invoice wizard: it collects the first values of a new invoice and
// reports the finished text, or that it was cancelled.

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/window.hpp>

#include <string>
#include <variant>

namespace tovik_invoice_wizard {

namespace wizard_event {
struct Created {
    std::string xml;
};
struct Cancelled {};
}  // namespace wizard_event
using WizardEvent = std::variant<wizard_event::Created, wizard_event::Cancelled>;

class WizardView final : public tovik_ui::View {
  public:
    static tovik_ui::Entity<WizardView> make(tovik_ui::Window& window, tovik_ui::App& app);
    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) override;

  private:
    tovik_ui::WeakEntity<WizardView> self_;
};

}  // namespace tovik_invoice_wizard
