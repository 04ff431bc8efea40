// The drawing of the report view: the waiting and failure states, the step
// list beside the detail pane, the refusal notice and the confirmation card.

#include <tovik_document_view_report/render.hpp>
#include <tovik_document_view_report/report.hpp>

#include <tovik_commands/meta/registry/tool.hpp>
#include <tovik_gui_next/motion/tween.hpp>
#include <tovik_gui_next/parts/chip.hpp>
#include <tovik_gui_next/parts/chrome.hpp>
#include <tovik_gui_next/parts/loader.hpp>
#include <tovik_gui_next/parts/notice.hpp>
#include <tovik_gui_next/parts/question.hpp>
#include <tovik_gui_next/parts/row.hpp>
#include <tovik_gui_next/parts/split.hpp>
#include <tovik_validation/reason.hpp>

#include <fmt/format.h>

namespace tovik_document_view_report {

namespace {

using tovik_gui_next::icon::Icon;
using tovik_gui_next::tokens::Tokens;
using tovik_ui::App;
using tovik_ui::ClickEvent;
using tovik_ui::div;
using tovik_ui::Edges;
using tovik_ui::Element;
using tovik_ui::percent;
using tovik_ui::px;
using tovik_ui::Window;
using tovik_validation_core::Report;
using tovik_validation_core::Severity;
using tovik_validation_core::ValidatorReport;
namespace parts = tovik_gui_next::parts;

Element full_column() { return div().flex_col().size(percent(100)).min_h(px(0)); }

// A click that changes the view through its update.
template <class F>
tovik_ui::ClickHandler on_view(tovik_ui::WeakEntity<ReportView> weak, F f) {
    return tovik_ui::listener(
        std::move(weak),
        [f = std::move(f)](ReportView& v, const ClickEvent&, Window&, App& app) { f(v, app); });
}

}  // namespace

Element ReportView::render(Window& window, App& app) {
    auto frames = tovik_gui_next::motion::tween::Frames{};
    const Tokens t = Tokens::current(app);
    Element content;
    if (std::holds_alternative<ReportState::Checking>(state_.value)) {
        parts::loader::Spinner spinner;
        spinner.view = id_;
        content = full_column()
                      .with_id("report-checking")
                      .items(tovik_ui::Align::Center)
                      .justify(tovik_ui::Justify::Center)
                      .gap(8)
                      .child(std::move(spinner).into_element())
                      .child(parts::text::hint(t, "Validating …"));
    } else if (const auto* failed = std::get_if<ReportState::Failed>(&state_.value)) {
        auto notice =
            parts::notice::Notice::make("The check failed", t.danger, Icon::TriangleAlert);
        if (!failed->text.empty()) notice.body_ = failed->text;
        content = div()
                      .with_id("report-failure")
                      .padding(Edges::all(16))
                      .child(std::move(notice).into_element());
    } else {
        content = render_report(*state_.report(), window, app);
    }
    frames.pump(window, app);

    Element root = full_column();
    if (refusal_) {
        root.child(
            div()
                .with_id("fix-refusal")
                .fixed()
                .padding(Edges::all(8))
                .child(parts::notice::Notice::make("Fix not run", t.warning, Icon::TriangleAlert)
                           .body(*refusal_)
                           .meta("The invoice stays as it was.")
                           .into_element()));
    }
    root.child(std::move(content));
    if (asked_) root.child(render_confirm(window, app));
    return root;
}

Element ReportView::render_report(const Report& report, Window& window, App& app) {
    const Tokens t = Tokens::current(app);
    const render::Context cx{self_, document_};

    // What the detail pane shows.
    Element pane = full_column().with_id("detail").track_scroll(detail_scroll_);
    const ValidatorReport* picked_step = nullptr;
    if (pick_)
        for (const auto& step : report.steps)
            if (step_key(step) == pick_->key) {
                picked_step = &step;
                break;
            }
    if (picked_step && pick_->kind == Pick::Kind::Step) {
        // The lines worked out with the report; a report shown without them
        // (drawn by hand) works them out for this frame.
        std::optional<render::RuleLines> own;
        const render::RuleLines* lines = picked_lines();
        if (!lines) lines = &own.emplace(render::rule_lines(*picked_step));
        for (auto& e : render::render_step_rows(t, *picked_step, *lines, &detail_scroll_,
                                                window.size().height))
            pane.child(std::move(e));
    } else if (picked_step && pick_->index < picked_step->findings.size()) {
        pane.child(render::render_finding_detail(t, *picked_step,
                                                 picked_step->findings[pick_->index], cx));
    } else {
        pane.child(render::render_all_clear(t, report));
    }

    auto self = self_;
    auto split =
        parts::split::Split::make("report", 220, true)
            .pane(std::nullopt, render_list(report, app))
            .pane(detail_width_, std::move(pane))
            .on_resize(tovik_ui::listener(self, [](ReportView& v, std::size_t, float width, Window&,
                                                   App& app) { v.resize_detail(width, app); }));
    return full_column().with_id("report").child(
        full_column().child(std::move(split).into_element()));
}

Element ReportView::render_list(const Report& report, App& app) {
    const Tokens t = Tokens::current(app);
    std::size_t findings = 0;
    Severity worst = Severity::Info;
    for (const auto& step : report.steps)
        for (const auto& f : step.findings) {
            ++findings;
            if (static_cast<int>(f.severity) < static_cast<int>(worst)) worst = f.severity;
        }
    Element header = div().flex_row().items(tovik_ui::Align::Center).gap(8);
    if (findings > 0)
        header.child(div()
                         .with_id("finding-count")
                         .text_size(10)
                         .text_colour(render::severity_tone(t, worst))
                         .child(findings == 1 ? std::string("1 finding")
                                              : fmt::format("{} findings", findings)));
    if (stale_)
        header.child(div()
                         .with_id("stale")
                         .text_size(10)
                         .text_colour(t.second_accent)
                         .child("being checked again …"));

    Element steps =
        full_column().with_id("steps").padding(Edges::all(8)).track_scroll(list_scroll_);
    for (const auto& step : report.steps)
        for (auto& e : render_step(step, app)) steps.child(std::move(e));

    return full_column()
        .child(div()
                   .flex_row()
                   .fixed()
                   .items(tovik_ui::Align::Center)
                   .child(parts::section::section(t, "Checks"))
                   .child(std::move(header)))
        .child(std::move(steps));
}

std::vector<Element> ReportView::render_step(const ValidatorReport& step, App& app) {
    const Tokens t = Tokens::current(app);
    const render::Context cx{self_, document_};
    const std::string key = step_key(step);
    const auto outcome = render::outcome_of(t, step);
    const auto name = kind_name(step.validator);
    std::vector<Element> out;

    auto row = parts::row::Row::make(fmt::format("step-{}", key),
                                     step.label ? std::string_view(*step.label) : name)
                   .icon(outcome.icon)
                   .quiet(true)
                   .selected(pick_ && pick_->kind == Pick::Kind::Step && pick_->key == key)
                   .on_click(on_view(
                       self_, [key](ReportView& v, App& app) { v.select(Pick::step(key), app); }));
    if (outcome.tone) row.tint_ = *outcome.tone;
    if (outcome.meta) row.meta_ = *outcome.meta;
    if (step.label) row.trailing_ = parts::chip::Chip::make(name).into_element();
    out.push_back(std::move(row).into_element());

    // Long lists show their first rows and a "show more" row.
    const auto limit_it = shown_.find(key);
    const std::size_t limit = limit_it == shown_.end() ? SHOWN_FINDINGS : limit_it->second;
    const std::size_t count = std::min(limit, step.findings.size());
    for (std::size_t i = 0; i < count; ++i) {
        const auto& f = step.findings[i];
        const auto e = tovik_validation::explain::explain(step, f, tovik_validation::Lang::English);
        auto finding = parts::row::Row::make(fmt::format("finding-{}-{}", key, i),
                                             e.title ? *e.title : e.message)
                           .icon(render::severity_icon(f.severity))
                           .tint(render::severity_tone(t, f.severity))
                           .quiet(true)
                           .selected(pick_ && pick_->kind == Pick::Kind::Finding &&
                                     pick_->key == key && pick_->index == i)
                           .on_click(on_view(self_, [key, i, f](ReportView& v, App& app) {
                               v.select(Pick::of_finding(key, i, f), app);
                           }));
        if (f.rule_id) {
            Element trailing = div().flex_row().items(tovik_ui::Align::Center).gap(4);
            trailing.child(render::wand(f, key, i, cx));
            trailing.child(parts::chip::Chip::make(*f.rule_id).into_element());
            finding.trailing_ = std::move(trailing);
        }
        out.push_back(div()
                          .flex_col()
                          .fixed()
                          .padding({0, 0, 0, 20})
                          .child(std::move(finding).into_element()));
    }
    if (count < step.findings.size()) {
        const std::size_t rest = step.findings.size() - count;
        out.push_back(
            div()
                .with_id(fmt::format("more-{}", key))
                .flex_col()
                .fixed()
                .padding({0, 0, 0, 20})
                .child(parts::row::Row::make(
                           fmt::format("more-row-{}", key),
                           fmt::format("Show {} more of {}", std::min(rest, SHOWN_FINDINGS), rest))
                           .icon(Icon::ChevronDown)
                           .on_click(on_view(
                               self_, [key](ReportView& v, App& app) { v.show_more(key, app); }))
                           .into_element()));
    }
    return out;
}

Element ReportView::render_confirm(Window& window, App& app) {
    const Tokens t = Tokens::current(app);
    const Asked& a = *asked_;
    const auto& tool = *a.tool;
    auto self = self_;
    const auto act = [&self](void (*f)(ReportView&, App&)) {
        return [self, f](Window&, App& app) {
            if (auto v = self.upgrade())
                app.update(*v, [f](ReportView& v, App& app) { f(v, app); });
        };
    };
    const auto cancel = act([](ReportView& v, App& app) { v.cancel(app); });
    return parts::question::Question::make("fix-scrim", "fix-card", tool.label())
        .body(tool.description())
        .note(parts::text::hint(
            t, fmt::format("Answers {}. It goes into the command log and can be taken back.",
                           *a.rule)))
        .answer({.id = "fix-cancel", .label = "Cancel", .act = cancel})
        .answer({.id = "fix-run",
                 .label = "Auto Fix",
                 .variant = parts::button::Variant::Magic,
                 .icon = Icon::WandSparkles,
                 .act = act([](ReportView& v, App& app) { v.confirm(app); })})
        .by_default(1)
        .on_cancel(cancel)
        .click_beside_cancels()
        .render(window, app);
}

}  // namespace tovik_document_view_report
