#pragma once

// The commands view of a tab: the tab's command log. Every command run on the
// tab's document is carried out here: it is pushed onto the log, a changed text
// is written back into the document and the requester is answered.

#include <tovik_document/document.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/window.hpp>

#include <memory>
#include <optional>

namespace tovik_commands::history {
class History;
}
namespace tovik_validation::pool {
class ValidatorPool;
}

namespace tovik_document_view_commands {

class CommandsView final : public tovik_ui::View {
  public:
    static tovik_ui::Entity<CommandsView> make(
        tovik_document::Handle document,
        std::shared_ptr<tovik_validation::pool::ValidatorPool> pool, tovik_ui::App& app);
    ~CommandsView() override;
    CommandsView(CommandsView&&) noexcept;
    CommandsView& operator=(CommandsView&&) noexcept;

    // Returns the console to its list and gives its input the keyboard focus.
    void open(tovik_ui::Window& window, tovik_ui::App& app);
    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) override;

    // The number of commands in the log.
    std::size_t count() const;
    const tovik_ui::FocusHandle& focus() const { return focus_; }

  private:
    CommandsView();
    tovik_document::Handle document_;
    std::shared_ptr<tovik_validation::pool::ValidatorPool> pool_;
    std::unique_ptr<tovik_commands::history::History> log_;
    std::vector<tovik_ui::Subscription> subscriptions_;
    tovik_ui::FocusHandle focus_;
};

}  // namespace tovik_document_view_commands
