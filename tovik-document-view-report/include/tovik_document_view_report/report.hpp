#pragma once

// The validation report view of a tab: it validates the document on the
// validator pool when it has been read and 500 ms after every change, keeps
// the outcome of the last run, shows its steps and findings with a detail
// pane, and offers one-click fixes that run as commands of the tab.

#include <tovik_document/document.hpp>

#include <tovik_validation_core/report.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/window.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tovik_commands::meta {
class Meta;
}
namespace tovik_commands::meta::tool {
struct Tool;
}
namespace tovik_validation::pool {
class ValidatorPool;
}
namespace tovik_document_view_report::render {
struct RuleLines;
}

namespace tovik_document_view_report {

// The outcome of the last run.
struct ReportState {
    // No result yet: only before the first one.
    struct Checking {};
    // The report, shared with the other views that asked for the same check.
    struct Done {
        std::shared_ptr<const tovik_validation_core::Report> report;
        Done(tovik_validation_core::Report r)
            : report(std::make_shared<const tovik_validation_core::Report>(std::move(r))) {}
        Done(std::shared_ptr<const tovik_validation_core::Report> r) : report(std::move(r)) {}
    };
    // The last run failed: the failure in words.
    struct Failed {
        std::string text;
    };
    std::variant<Checking, Done, Failed> value;

    const tovik_validation_core::Report* report() const {
        const auto* done = std::get_if<Done>(&value);
        return done ? done->report.get() : nullptr;
    }
};

// What the detail pane shows: a step, or one finding of a step. A finding is
// known by its position and by its rule, location and message, so that it
// can be found again in a later report.
struct Pick {
    enum class Kind : std::uint8_t { Step, Finding };
    Kind kind = Kind::Step;
    std::string key;  // the step key
    std::size_t index = 0;
    std::optional<tovik_validation_core::Finding> finding;

    static Pick step(std::string key) { return {Kind::Step, std::move(key), 0, std::nullopt}; }
    static Pick of_finding(std::string key, std::size_t index,
                           const tovik_validation_core::Finding& f) {
        return {Kind::Finding, std::move(key), index, f};
    }
    friend bool operator==(const Pick&, const Pick&) = default;
};

// The fix waiting for confirmation.
struct Asked {
    std::shared_ptr<const tovik_commands::meta::Meta> meta;
    std::shared_ptr<const std::string> rule;
    const tovik_commands::meta::tool::Tool* tool = nullptr;
};

// The name of a step's kind: "PDF/A", "XSD" or "Schematron".
std::string_view kind_name(tovik_validation_core::ValidatorKind kind);
// The key that names a step across runs: kind name, "/", label.
std::string step_key(const tovik_validation_core::ValidatorReport& step);
// Whether a step checked the document to the end: it passed or failed. A
// step that was skipped, blocked or stopped before its end (errored, its
// findings kept) checked nothing that counts.
bool checked(const tovik_validation_core::ValidatorReport& step);
// The kind names of the steps that passed or failed, in step order, each once.
std::vector<std::string_view> scope_of(const tovik_validation_core::Report& report);
// The findings of severity error over all steps.
std::size_t error_count(const tovik_validation_core::Report& report);

// The check as the window's status shows it.
enum class Check : unsigned char { Running, Valid, Invalid, Failed };

struct Outcome {
    Check state = Check::Running;
    bool no_format = false;  // no step passed or failed
    std::size_t errors = 0;  // findings of severity error
    std::string scope;       // the checked steps, joined by ", "
    std::string reason;      // Failed: why, in the words of what failed
};

Outcome outcome_of(const ReportState& state);
// The one-line verdict of an outcome.
std::string verdict_of(const Outcome& outcome);

// The catalogue entries that answer a rule and build without arguments, by
// priority; none for a finding without rule.
std::vector<const tovik_commands::meta::tool::Tool*> ready_fixes(std::string_view rule);

// The text of the refusal when the finding a confirmed fix answered is no
// longer in the current text.
std::string gone_text(std::string_view rule);

class ReportView final : public tovik_ui::View {
  public:
    // Delay of the check after a change of the text.
    static constexpr tovik_ui::Duration DEBOUNCE = std::chrono::milliseconds(500);
    // Finding rows a step shows at first, and more with each "show more".
    static constexpr std::size_t SHOWN_FINDINGS = 200;

    static tovik_ui::Entity<ReportView> make(
        tovik_document::Handle document,
        std::shared_ptr<tovik_validation::pool::ValidatorPool> pool, tovik_ui::App& app);

    // Starts a check that reads the document after the delay; a check still
    // running is superseded and its result never arrives.
    void check(tovik_ui::Duration delay, tovik_ui::App& app);
    // Keeps or moves the pick for a new report.
    void keep_pick(const tovik_validation_core::Report& report);
    // The one-line verdict of the last outcome.
    std::string verdict() const { return verdict_of(outcome()); }
    Check state() const { return outcome().state; }
    Outcome outcome() const { return outcome_of(state_); }

    // Selection from the step list.
    void select(Pick pick, tovik_ui::App& app);
    // Opens the confirmation of a fix; nothing opens when the entry needs
    // arguments.
    void ask(const tovik_commands::meta::tool::Tool& tool, std::string rule, tovik_ui::App& app);
    void cancel(tovik_ui::App& app);
    // Runs the asked fix through the document, as this view's request. A fix
    // asked for a report older than the text waits for the check of the
    // current text and runs only when its rule still has a finding there.
    void confirm(tovik_ui::App& app);
    void show_more(const std::string& key, tovik_ui::App& app);
    void resize_detail(float width, tovik_ui::App& app);

    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) override;
    tovik_ui::Element render_report(const tovik_validation_core::Report& report,
                                    tovik_ui::Window& window, tovik_ui::App& app);
    tovik_ui::Element render_list(const tovik_validation_core::Report& report, tovik_ui::App& app);
    std::vector<tovik_ui::Element> render_step(const tovik_validation_core::ValidatorReport& step,
                                               tovik_ui::App& app);
    tovik_ui::Element render_confirm(tovik_ui::Window& window, tovik_ui::App& app);

    const ReportState& report_state() const { return state_; }
    const std::optional<Pick>& pick() const { return pick_; }
    const std::optional<Asked>& asked() const { return asked_; }
    const std::optional<std::string>& refusal() const { return refusal_; }
    // A confirmed fix that waits for the check of the current text.
    const std::optional<Asked>& waiting() const { return waiting_; }
    bool stale() const { return stale_; }
    bool checking() const { return task_.running; }
    float detail_width() const { return detail_width_; }
    const tovik_document::Handle& document() const { return document_; }
    tovik_ui::EntityId id() const { return id_; }
    // The rule lines of the picked step in the report on show, worked out
    // when the step was picked or the report came; null when no step is picked.
    const render::RuleLines* picked_lines() const;

  private:
    // The running check: a later one bumps the generation, and a result of
    // an older generation is dropped.
    struct Task {
        std::uint64_t generation = 0;
        std::optional<tovik_ui::TimerId> timer;
        bool running = false;
    };

    void start(std::uint64_t generation, tovik_ui::App& app);
    void take_in(std::shared_ptr<const tovik_validation_core::Report> report, tovik_ui::App& app);
    void fail(std::string text, tovik_ui::App& app);
    void run_fix(const Asked& fix, tovik_ui::App& app);
    void decide_waiting(tovik_ui::App& app);
    // The document's events, heard through this view's update.
    void subscribe(tovik_ui::App& app);
    void follow(const tovik_document::DocumentEvent& event, tovik_ui::App& app);
    // Works out the rule lines of a picked step for the report on show.
    void prepare_lines();

    tovik_document::Handle document_;
    std::shared_ptr<tovik_validation::pool::ValidatorPool> pool_;
    tovik_ui::Subscription subscription_;
    ReportState state_;
    std::optional<Pick> pick_;
    std::optional<Asked> asked_;
    std::optional<Asked> waiting_;
    std::optional<std::string> refusal_;
    Task task_;
    bool stale_ = false;
    tovik_ui::ScrollHandle list_scroll_;
    tovik_ui::ScrollHandle detail_scroll_;
    float detail_width_ = 400;
    std::map<std::string, std::size_t> shown_;
    struct Lines {
        const tovik_validation_core::Report* report = nullptr;
        std::string key;
        std::shared_ptr<const render::RuleLines> lines;
    };
    Lines lines_;
    tovik_ui::WeakEntity<ReportView> self_;
    tovik_ui::EntityId id_ = 0;
};

}  // namespace tovik_document_view_report
