// The report view's paths that a user waits on, beside the validation front
// alone on the same text in the same run: a text written into the document to
// the painted result (the 500 ms of quiet passed on a fake clock), and a frame
// of a report with more than 2,000 findings (a generated invoice of about
// 10 MB whose every line lacks its item name); and a key to its frame with
// the Schematron step's list of rules in the detail pane, beside the same
// with the summary there.

#include <tovik_document_view_report/report.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_validation/pool.hpp>

#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_ui/text.hpp>
#include <tovik_ui/window.hpp>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_document_view_report;
namespace pool = tovik_validation::pool;
using namespace std::chrono_literals;

std::string example1() {
    std::ifstream in(std::filesystem::path(TOVIK_ARTEFACTS_DIR) /
                         "samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml",
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Example 1 with its lines replaced by 2,000 copies of the first line, each
// without its item name (one business-rule error per line) and with a note of
// about 5 KB.
const std::string& LARGE() {
    static const std::string text = [] {
        std::string t = example1();
        const auto first = t.find("<cac:InvoiceLine>");
        const auto end =
            t.rfind("</cac:InvoiceLine>") + std::string_view("</cac:InvoiceLine>").size();
        std::string line = t.substr(first, t.find("</cac:InvoiceLine>") + 18 - first);
        const auto name = line.find("<cbc:Name>");
        line.erase(name, line.find("</cbc:Name>") + 11 - name);
        const std::string note = "<cbc:Note>" + std::string(5000, 'x') + "</cbc:Note>";
        std::string lines;
        for (int i = 1; i <= 2000; ++i) {
            std::string l = line;
            const auto id = l.find("<cbc:ID>1</cbc:ID>");
            l.replace(id, 18, "<cbc:ID>" + std::to_string(i) + "</cbc:ID>" + note);
            lines += l + "\n    ";
        }
        t.replace(first, end - first, lines);
        return t;
    }();
    return text;
}

struct Tab {
    std::shared_ptr<tovik_ui::FakeClock> clock = std::make_shared<tovik_ui::FakeClock>();
    tovik_ui::App app{clock, std::make_shared<tovik_ui::Platform>(),
                      std::make_shared<tovik_ui::FakeTextSystem>()};
    std::shared_ptr<pool::ValidatorPool> checker;
    tovik_document::Handle doc;
    tovik_ui::Entity<ReportView> view;
    tovik_ui::Window* window = nullptr;

    Tab(std::string text, std::shared_ptr<pool::ValidatorPool> p) : checker(std::move(p)) {
        tovik_designsystem::init(app);
        doc = tovik_document::Document::from_text(std::move(text), "a.xml", app);
        view = ReportView::make(doc, checker, app);
        auto v = view;
        window = &app.open_window({1100, 760}, [v](tovik_ui::Window&, tovik_ui::App&) {
            return std::shared_ptr<tovik_ui::View>(v.cell(), &v.cell()->value);
        });
        settle();
    }
    void settle() {
        while (view->checking()) {
            app.wait_background();
            app.run_until_idle();
        }
    }
};

std::shared_ptr<pool::ValidatorPool> one_worker() {
    static auto p = std::make_shared<pool::ValidatorPool>(pool::ValidatorPool::with_workers(1));
    return p;
}

pool::Work work_of(const std::string& text) {
    tovik_validation_core::Document d;
    d.bytes = text;
    d.xml = text;
    d.kind = tovik_validation_core::DocumentKind::Xml;
    return {std::move(d), true, true};
}

// The validation front alone: the same work the view hands the pool.
void BM_ValidationAlone(benchmark::State& state) {
    const std::string text = example1();
    auto p = one_worker();
    for (auto _ : state) {
        auto answer = p->validate(work_of(text)).get();
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_ValidationAlone)->Unit(benchmark::kMillisecond);

// A written text to its painted report: the write, the check on the pool,
// taking the report in and one frame.
void BM_WrittenToPainted(benchmark::State& state) {
    const std::string text = example1();
    Tab tab(text, one_worker());
    bool odd = false;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string next = odd ? text : text + "\n";
        odd = !odd;
        state.ResumeTiming();
        tovik_document::Document::set_xml(tab.doc, tab.app, next, 1);
        state.PauseTiming();
        tab.app.advance(500ms);  // the quiet time, not waited for here
        state.ResumeTiming();
        tab.settle();
        tab.window->draw();
    }
    if (!tab.view->report_state().report()) state.SkipWithError("no report");
}
BENCHMARK(BM_WrittenToPainted)->Unit(benchmark::kMillisecond);

// One frame of the report of the large invoice, its first finding picked.
void BM_FrameOfAReportOf2000Findings(benchmark::State& state) {
    static Tab tab(LARGE(), one_worker());
    const auto* report = tab.view->report_state().report();
    if (!report || error_count(*report) < 2000) {
        state.SkipWithError("the large invoice did not give 2,000 errors");
        return;
    }
    for (auto _ : state) tab.window->draw();
    state.counters["findings"] = static_cast<double>(error_count(*report));
    state.counters["MB"] = static_cast<double>(LARGE().size()) / 1e6;
}
BENCHMARK(BM_FrameOfAReportOf2000Findings)->Unit(benchmark::kMillisecond);

// Example 1 with a wrong total: two findings of the business rules.
std::string wrong_total() {
    std::string text = example1();
    const std::string from = "<cbc:TaxInclusiveAmount currencyID=\"EUR\">250.33";
    text.replace(text.find(from), from.size(), "<cbc:TaxInclusiveAmount currencyID=\"EUR\">260.33");
    return text;
}

// A key and the frame it asks for, the detail pane showing the Schematron
// step with its list of some 900 rules; as anchors, the same with the pane
// showing the first finding, and with the summary of the run.
enum class Pane { Rules, Finding, Summary };
void key_to_frame(benchmark::State& state, Pane pane) {
    static Tab tab(wrong_total(), one_worker());
    const auto* report = tab.view->report_state().report();
    const tovik_validation_core::ValidatorReport* schematron = nullptr;
    if (report)
        for (const auto& step : report->steps)
            if (step.validator == tovik_validation_core::ValidatorKind::Schematron &&
                step.rules.size() > 500 && !step.findings.empty())
                schematron = &step;
    if (!schematron) {
        state.SkipWithError("no Schematron step with its rules and findings");
        return;
    }
    const std::string key = step_key(*schematron);
    switch (pane) {
        case Pane::Rules:
            get_mut(tab.view).select(Pick::step(key), tab.app);
            break;
        case Pane::Finding:
            get_mut(tab.view).select(Pick::of_finding(key, 0, schematron->findings[0]), tab.app);
            break;
        case Pane::Summary:
            get_mut(tab.view).select(Pick::step("none"), tab.app);
            break;
    }
    tab.window->draw();
    const tovik_ui::KeyEvent key_event{tovik_ui::Keystroke::parse("down").value(), ""};
    for (auto _ : state) {
        tab.window->key_down(key_event);
        tab.app.notify(tab.view.id());
        tab.window->draw();
    }
    state.counters["rules"] = static_cast<double>(schematron->rules.size());
}
void BM_KeyToFrameWithTheRuleList(benchmark::State& state) { key_to_frame(state, Pane::Rules); }
void BM_KeyToFrameWithAFinding(benchmark::State& state) { key_to_frame(state, Pane::Finding); }
void BM_KeyToFrameWithTheSummary(benchmark::State& state) { key_to_frame(state, Pane::Summary); }
BENCHMARK(BM_KeyToFrameWithTheRuleList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyToFrameWithAFinding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyToFrameWithTheSummary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
