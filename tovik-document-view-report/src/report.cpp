#include <tovik_document_view_report/report.hpp>

#include <tovik_document_view_report/render.hpp>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/registry/tool.hpp>
#include <tovik_validation/pool.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace tovik_document_view_report {

namespace {

using tovik_document::DocumentEvent;
using tovik_ui::App;
using tovik_validation_core::Finding;
using tovik_validation_core::Report;
using tovik_validation_core::Severity;
using tovik_validation_core::StatusKind;
using tovik_validation_core::ValidatorKind;
using tovik_validation_core::ValidatorReport;
namespace event = tovik_document::event;
namespace pool = tovik_validation::pool;

// The same finding in a later report: the same rule at the same place; a
// finding without rule also by its message.
bool same_finding(const Finding& a, const Finding& b) {
    if (a.rule_id != b.rule_id || a.location != b.location) return false;
    return a.rule_id || a.message == b.message;
}

bool names_rule(const Report& report, std::string_view rule) {
    for (const auto& step : report.steps)
        for (const auto& f : step.findings)
            if (f.rule_id && *f.rule_id == rule) return true;
    return false;
}

}  // namespace

// --- words

std::string_view kind_name(ValidatorKind kind) {
    switch (kind) {
        case ValidatorKind::Pdfa:
            return "PDF/A";
        case ValidatorKind::Xsd:
            return "XSD";
        case ValidatorKind::Schematron:
            return "Schematron";
    }
    return "";
}

std::string step_key(const ValidatorReport& step) {
    return fmt::format("{}/{}", kind_name(step.validator), step.label.value_or(""));
}

bool checked(const tovik_validation_core::ValidatorReport& step) {
    return step.status.kind == StatusKind::Passed || step.status.kind == StatusKind::Failed;
}

std::vector<std::string_view> scope_of(const Report& report) {
    std::vector<std::string_view> names;
    for (const auto& step : report.steps) {
        if (!checked(step)) continue;
        const auto name = kind_name(step.validator);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

std::size_t error_count(const Report& report) {
    std::size_t n = 0;
    for (const auto& step : report.steps)
        n += static_cast<std::size_t>(std::ranges::count_if(
            step.findings, [](const Finding& f) { return f.severity == Severity::Error; }));
    return n;
}

Outcome outcome_of(const ReportState& state) {
    Outcome out;
    if (const auto* failed = std::get_if<ReportState::Failed>(&state.value)) {
        out.state = Check::Failed;
        out.reason = failed->text;
        return out;
    }
    const Report* report = state.report();
    if (!report) return out;
    const auto names = scope_of(*report);
    out.no_format = names.empty();
    out.scope = fmt::format("{}", fmt::join(names, ", "));
    out.errors = error_count(*report);
    // Valid only when the run says so: a step that did not run, or rules a
    // step could not check, keep the document from being valid.
    out.state = report->valid ? Check::Valid : Check::Invalid;
    return out;
}

std::string verdict_of(const Outcome& o) {
    switch (o.state) {
        case Check::Running:
            return "Checking";
        case Check::Failed:
            return "The check failed";
        case Check::Valid:
        case Check::Invalid:
            break;
    }
    if (o.no_format) return "Not checked — no known invoice format";
    if (o.state == Check::Valid) return fmt::format("Fully validated ({})", o.scope);
    if (o.errors == 1) return fmt::format("1 error ({})", o.scope);
    if (o.errors > 1) return fmt::format("{} errors ({})", o.errors, o.scope);
    return fmt::format("{} ({})", "Invalid", o.scope);
}

std::vector<const tovik_commands::meta::tool::Tool*> ready_fixes(std::string_view rule) {
    auto tools = tovik_commands::meta::tool::fixes_for(rule);
    std::erase_if(tools, [](const auto* tool) { return !tool->ready(); });
    return tools;
}

std::string gone_text(std::string_view rule) {
    return fmt::format("The finding of {} is gone from the current text.", rule);
}

// --- the view

tovik_ui::Entity<ReportView> ReportView::make(tovik_document::Handle document,
                                              std::shared_ptr<pool::ValidatorPool> pool, App& app) {
    ReportView view;
    view.document_ = document;
    view.pool_ = std::move(pool);
    auto entity = app.insert(std::move(view),
                             [&app](ReportView& fresh, const tovik_ui::Entity<ReportView>& self) {
                                 fresh.self_ = self.downgrade();
                                 fresh.id_ = self.id();
                                 fresh.subscribe(app);
                             });
    if (document->loaded)
        app.update(entity,
                   [](ReportView& v, App& app) { v.check(tovik_ui::Duration::zero(), app); });
    return entity;
}

void ReportView::subscribe(App& app) {
    subscription_ = app.subscribe<DocumentEvent>(
        document_,
        std::function<void(const DocumentEvent&, App&)>(tovik_ui::listener(
            self_, [](ReportView& v, const DocumentEvent& ev, App& app) { v.follow(ev, app); })));
}

void ReportView::follow(const DocumentEvent& ev, App& app) {
    if (std::holds_alternative<event::Opened>(ev)) {
        check(tovik_ui::Duration::zero(), app);
    } else if (std::holds_alternative<event::Written>(ev)) {
        stale_ = true;
        refusal_.reset();
        check(DEBOUNCE, app);
    } else if (const auto* a = std::get_if<event::AnswerGiven>(&ev)) {
        if (a->answer.requester != id_) return;
        refusal_ = a->answer.refusal;
    }
}

void ReportView::check(tovik_ui::Duration delay, App& app) {
    if (task_.timer) app.cancel(*task_.timer);
    const std::uint64_t generation = ++task_.generation;
    task_.running = true;
    auto self = self_;
    task_.timer = app.after(delay, [self, generation](App& app) {
        auto view = self.upgrade();
        if (!view || (*view)->task_.generation != generation) return;
        app.update(*view, [generation](ReportView& v, App& app) {
            v.task_.timer.reset();
            v.start(generation, app);
        });
    });
}

void ReportView::start(std::uint64_t generation, App& app) {
    // A file that could not be read has nothing to check: its read failure
    // is the outcome.
    if (document_->read_error) {
        fail(*document_->read_error, app);
        return;
    }
    // An XML document hands its text as it is; a PDF's bytes are copied once,
    // off the UI thread, where the job is also handed to the pool. The report
    // is shared with the commands view when it asks for the same text.
    auto self = self_;
    app.background<pool::SharedAnswer>(
        [snapshot = document_->check_input_later(), pool = pool_] {
            pool::Work work;
            std::visit([&work](auto input) { work.input = std::move(input); }, snapshot());
            work.check_pdfa = true;
            work.with_rules = true;
            return pool->check_shared(std::move(work));
        },
        [self, generation](pool::SharedAnswer answer, App& app) {
            auto view = self.upgrade();
            if (!view || (*view)->task_.generation != generation) return;
            app.update(*view, [&](ReportView& v, App& app) {
                if (answer)
                    v.take_in(std::move(*answer), app);
                else
                    v.fail(answer.error().message(), app);
            });
        });
}

void ReportView::take_in(std::shared_ptr<const Report> report, App& app) {
    keep_pick(*report);
    state_.value = ReportState::Done{std::move(report)};
    stale_ = false;
    task_.running = false;
    prepare_lines();
    decide_waiting(app);
}

void ReportView::fail(std::string text, App& app) {
    state_.value = ReportState::Failed{std::move(text)};
    stale_ = false;
    task_.running = false;
    decide_waiting(app);
}

void ReportView::keep_pick(const Report& report) {
    if (pick_ && !report.steps.empty()) {
        for (const auto& step : report.steps) {
            if (step_key(step) != pick_->key) continue;
            if (pick_->kind == Pick::Kind::Step) return;
            if (pick_->finding) {
                for (std::size_t i = 0; i < step.findings.size(); ++i) {
                    if (!same_finding(step.findings[i], *pick_->finding)) continue;
                    pick_->index = i;
                    pick_->finding = step.findings[i];
                    return;
                }
            } else if (pick_->index < step.findings.size()) {
                pick_->finding = step.findings[pick_->index];
                return;
            }
            break;
        }
    }
    pick_.reset();
    for (const auto& step : report.steps) {
        if (step.findings.empty()) continue;
        pick_ = Pick::of_finding(step_key(step), 0, step.findings[0]);
        return;
    }
}

void ReportView::select(Pick pick, App&) {
    if (pick_ != pick) {
        // Another item starts at the top of the pane, and the rows laid out
        // for the last one say nothing of the new one's.
        detail_scroll_ = tovik_ui::ScrollHandle();
    }
    pick_ = std::move(pick);
    prepare_lines();
}

void ReportView::prepare_lines() {
    const Report* report = state_.report();
    if (!report || !pick_ || pick_->kind != Pick::Kind::Step) {
        lines_ = {};
        return;
    }
    if (lines_.report == report && lines_.key == pick_->key) return;
    lines_ = {};
    for (const auto& step : report->steps)
        if (step_key(step) == pick_->key) {
            lines_ = {report, pick_->key,
                      std::make_shared<const render::RuleLines>(render::rule_lines(step))};
            return;
        }
}

const render::RuleLines* ReportView::picked_lines() const {
    if (!pick_ || pick_->kind != Pick::Kind::Step || lines_.report != state_.report() ||
        lines_.key != pick_->key)
        return nullptr;
    return lines_.lines.get();
}

// --- fixes

void ReportView::ask(const tovik_commands::meta::tool::Tool& tool, std::string rule, App&) {
    asked_.reset();
    if (auto meta = tool.ready())
        asked_ = Asked{std::make_shared<const tovik_commands::meta::Meta>(std::move(*meta)),
                       std::make_shared<const std::string>(std::move(rule)), &tool};
    refusal_.reset();
}

void ReportView::cancel(App&) { asked_.reset(); }

void ReportView::confirm(App& app) {
    std::optional<Asked> fix = std::move(asked_);
    asked_.reset();
    if (fix) {
        // The report that offered the fix may be older than the text: the
        // fix waits for the check of the current text.
        waiting_ = std::move(fix);
        if (!task_.running) decide_waiting(app);
    }
}

void ReportView::decide_waiting(App& app) {
    if (!waiting_) return;
    Asked fix = std::move(*waiting_);
    waiting_.reset();
    if (const Report* report = state_.report(); report && names_rule(*report, *fix.rule)) {
        run_fix(fix, app);
        return;
    }
    if (const auto* failed = std::get_if<ReportState::Failed>(&state_.value))
        refusal_ = failed->text;
    else
        refusal_ = gone_text(*fix.rule);
}

void ReportView::run_fix(const Asked& fix, App& app) {
    tovik_document::Document::run(document_, app, *fix.meta, id_);
}

void ReportView::show_more(const std::string& key, App&) {
    auto [it, fresh] = shown_.try_emplace(key, SHOWN_FINDINGS);
    it->second += SHOWN_FINDINGS;
}

void ReportView::resize_detail(float width, App&) { detail_width_ = width; }

}  // namespace tovik_document_view_report
