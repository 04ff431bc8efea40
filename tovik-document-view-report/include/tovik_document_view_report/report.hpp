#pragma once

// The validation report view of a tab: it validates the document on the
// validator pool after every change and keeps the last outcome.

#include <tovik_document/document.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/window.hpp>

#include <memory>
#include <optional>
#include <string>

namespace tovik_validation::pool {
class ValidatorPool;
}

namespace tovik_document_view_report {

enum class Check : unsigned char { Running, Valid, Invalid, Failed };

// The outcome of one run as the window words it.
struct Outcome {
    Check state = Check::Running;
    bool no_format = false;  // no rule set applied
    std::size_t errors = 0;  // findings of severity error
    std::string scope;       // the checked steps, joined by ", "
    std::string reason;      // Failed: why, in the words of what failed
};

// The status-bar text of an outcome.
std::string verdict_of(const Outcome& outcome);

class ReportView final : public tovik_ui::View {
  public:
    static tovik_ui::Entity<ReportView> make(
        tovik_document::Handle document,
        std::shared_ptr<tovik_validation::pool::ValidatorPool> pool, tovik_ui::App& app);

    Check state() const { return outcome_.state; }
    const Outcome& outcome() const { return outcome_; }
    std::string verdict() const { return verdict_of(outcome_); }
    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) override;

  private:
    tovik_document::Handle document_;
    std::shared_ptr<tovik_validation::pool::ValidatorPool> pool_;
    Outcome outcome_;
    std::uint64_t generation_ = 0;
    std::optional<tovik_ui::TimerId> timer_;
    std::vector<tovik_ui::Subscription> subscriptions_;
};

}  // namespace tovik_document_view_report
