#include <tovik_document_view_report/report.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_gui_next/parts/notice.hpp>
#include <tovik_gui_next/tokens.hpp>
#include <tovik_validation/pool.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <chrono>

namespace tovik_document_view_report {

namespace {

using tovik_validation_core::StatusKind;
using tovik_validation_core::ValidatorKind;

std::string_view step_name(const tovik_validation_core::ValidatorReport& r) {
    switch (r.validator) {
        case ValidatorKind::Pdfa:
            return "PDF/A";
        case ValidatorKind::Xsd:
            return "XSD";
        case ValidatorKind::Schematron:
            return "Schematron";
    }
    return "";
}

// A step that could not read the text repeats the reader's first finding;
// that finding also says where the text broke off.
std::string failure_text(const tovik_validation_core::Report& report, const std::string& cause) {
    for (const auto& step : report.steps)
        for (const auto& f : step.findings)
            if (f.message == cause && f.location) return fmt::format("{} ({})", cause, *f.location);
    return cause;
}

Outcome judge(const tovik_validation::pool::Answer& answer) {
    Outcome out;
    if (!answer) {
        out.state = Check::Failed;
        out.reason = answer.error().message();
        return out;
    }
    const auto& report = *answer;
    std::vector<std::string_view> names;
    for (const auto& step : report.steps) {
        if (step.status.kind == StatusKind::Errored) {
            out.state = Check::Failed;
            if (step.status.cause) out.reason = failure_text(report, step.status.cause->text);
            return out;
        }
        if (step.status.kind != StatusKind::Passed && step.status.kind != StatusKind::Failed)
            continue;
        names.push_back(step_name(step));
        for (const auto& f : step.findings)
            if (f.severity == tovik_validation_core::Severity::Error) ++out.errors;
    }
    out.no_format = report.format == nullptr;
    out.scope = fmt::format("{}", fmt::join(names, ", "));
    out.state = report.valid ? Check::Valid : Check::Invalid;
    return out;
}

constexpr auto DEBOUNCE = std::chrono::milliseconds(500);

}  // namespace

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

tovik_ui::Entity<ReportView> ReportView::make(
    tovik_document::Handle document, std::shared_ptr<tovik_validation::pool::ValidatorPool> pool,
    tovik_ui::App& app) {
    ReportView view;
    view.document_ = document;
    view.pool_ = std::move(pool);
    auto entity = app.insert(std::move(view));
    auto weak = entity.downgrade();

    // Validates the document's current content; an answer that arrives after a
    // later change started another run is dropped.
    auto check = [weak](tovik_ui::App& app) {
        auto self = weak.upgrade();
        if (!self) return;
        auto& v = self->get();
        v.timer_.reset();
        const std::uint64_t generation = ++v.generation_;
        // A file that could not be read has nothing to check: its read failure
        // is the outcome.
        if (v.document_->read_error) {
            v.outcome_ = Outcome{};
            v.outcome_.state = Check::Failed;
            v.outcome_.reason = *v.document_->read_error;
            app.notify(self->id());
            return;
        }
        v.outcome_ = Outcome{};
        app.notify(self->id());
        tovik_validation::pool::Work work{v.document_->snapshot(), false, true};
        auto pool = v.pool_;
        app.background<tovik_validation::pool::Answer>(
            [pool, work = std::move(work)] { return pool->validate(work).get(); },
            [weak, generation](tovik_validation::pool::Answer answer, tovik_ui::App& app) {
                auto self = weak.upgrade();
                if (!self || (*self)->generation_ != generation) return;
                (*self)->outcome_ = judge(answer);
                app.notify(self->id());
            });
    };
    auto later = [weak, check](tovik_ui::App& app) {
        auto self = weak.upgrade();
        if (!self) return;
        if ((*self)->timer_) app.cancel(*(*self)->timer_);
        ++(*self)->generation_;
        (*self)->outcome_ = Outcome{};
        (*self)->timer_ = app.after(DEBOUNCE, check);
    };
    entity->subscriptions_.push_back(app.subscribe<tovik_document::DocumentEvent>(
        document, std::function<void(const tovik_document::DocumentEvent&, tovik_ui::App&)>(
                      [later, check](const tovik_document::DocumentEvent& ev, tovik_ui::App& app) {
                          if (std::holds_alternative<tovik_document::event::Opened>(ev)) check(app);
                          if (std::holds_alternative<tovik_document::event::Written>(ev))
                              later(app);
                      })));
    if (document->loaded) check(app);
    return entity;
}

tovik_ui::Element ReportView::render(tovik_ui::Window&, tovik_ui::App& app) {
    using tovik_gui_next::parts::notice::Notice;
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    auto out = tovik_ui::div().flex_col().grow(1);
    if (outcome_.state == Check::Failed) {
        auto notice =
            Notice::make("The check failed", t.danger, tovik_gui_next::icon::Icon::TriangleAlert);
        out.child(tovik_ui::div()
                      .with_id("report-failure")
                      .padding(tovik_ui::Edges::all(16))
                      .child(outcome_.reason.empty()
                                 ? std::move(notice).into_element()
                                 : std::move(notice).body(outcome_.reason).into_element()));
    }
    return std::move(out)
        .child(tovik_designsystem::note("Validation", t.text[2]))
        .child(tovik_ui::div()
                   .with_id("report-verdict")
                   .padding(tovik_ui::Edges::all(8))
                   .child(verdict()));
}

}  // namespace tovik_document_view_report
