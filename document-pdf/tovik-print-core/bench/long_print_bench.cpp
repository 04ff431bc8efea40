// Printing long invoices: the example invoice with 100 to 3,000 copies of its
// first line, printed through the print set-up in a fresh typesetting
// process (Node, the engine's package, the compiler with its font set and the
// first compile) and warm, beside the engine's own compile and PDF export of
// the same prints, timed inside Node. The counters give pages, the engine's
// milliseconds per print and the share of the print spent outside the engine.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include <fmt/format.h>

#include <benchmark/benchmark.h>
#include <pdf_render_portable/render.hpp>
#include <tovik_print_core/setup.hpp>

#include "../../pdf/src/typesetter.hpp"
#include "../tests/long_invoice.hpp"

namespace {

using tovik_print_core::setup::PrintSetup;

const std::string& invoice_of(std::size_t lines) {
    static std::map<std::size_t, std::string> made;
    auto& xml = made[lines];
    if (xml.empty()) xml = tovik_print_core::testing::long_invoice(lines);
    return xml;
}

PrintSetup setup_of(std::string_view theme) { return {morvelpdf_pdf::theme::theme(theme), {}}; }

double engine_ms() {
    const auto t = morvelpdf_pdf::last_engine_timings();
    return t.compile_ms + t.export_ms;
}

void count_pages(benchmark::State& state, const morvelpdf_pdf::Marked& marked) {
    auto count = pdf_render_portable::page_count(marked.pdf);
    state.counters["pages"] = count ? static_cast<double>(*count) : 0;
}

// One print; false (and the benchmark skipped) when it fails.
bool print(benchmark::State& state, const PrintSetup& setup, const std::string& xml,
           double& total_ms, double& engine_total_ms, morvelpdf_pdf::Marked* keep = nullptr,
           morvelpdf_pdf::Lines lines = morvelpdf_pdf::Lines::WithPrint) {
    const auto start = std::chrono::steady_clock::now();
    auto marked = setup.render(xml, tovik_print_core::setup::read_file, lines);
    const auto end = std::chrono::steady_clock::now();
    if (!marked) {
        state.SkipWithError(marked.error().c_str());
        return false;
    }
    total_ms += std::chrono::duration<double, std::milli>(end - start).count();
    engine_total_ms += engine_ms();
    if (keep) *keep = std::move(*marked);
    return true;
}

void report(benchmark::State& state, double total_ms, double engine_total_ms, double n) {
    state.counters["engine_ms"] = engine_total_ms / n;
    state.counters["outside_ms"] = (total_ms - engine_total_ms) / n;
    state.counters["print/engine"] = engine_total_ms > 0 ? total_ms / engine_total_ms : 0;
}

// The invoice sizes every long-print benchmark runs over, in milliseconds.
void over_lines(benchmark::internal::Benchmark* b) {
    for (const int lines : {100, 300, 1000, 3000}) b->Arg(lines);
    b->Unit(benchmark::kMillisecond);
}

// The first print after the typesetting process has been started afresh.
void BM_FirstPrint(benchmark::State& state) {
    const auto lines = static_cast<std::size_t>(state.range(0));
    const auto& xml = invoice_of(lines);
    const auto setup = setup_of("klassisch");
    double total = 0, engine = 0, n = 0;
    morvelpdf_pdf::Marked marked;
    for (auto _ : state) {
        state.PauseTiming();
        morvelpdf_pdf::typesetter::shutdown();
        state.ResumeTiming();
        if (!print(state, setup, xml, total, engine, &marked)) return;
        ++n;
    }
    report(state, total, engine, n);
    count_pages(state, marked);
}
BENCHMARK(BM_FirstPrint)->Apply(over_lines)->Iterations(2)->UseRealTime();

// Prints of the same invoice in a warm typesetting process: with their text
// lines, and as the views take them, the lines left for later and the marks
// placed from the page sizes.
void warm_print(benchmark::State& state, morvelpdf_pdf::Lines lines_when) {
    const auto lines = static_cast<std::size_t>(state.range(0));
    const auto& xml = invoice_of(lines);
    const auto setup = setup_of("klassisch");
    double total = 0, engine = 0, n = 0;
    morvelpdf_pdf::Marked marked;
    if (!print(state, setup, xml, total, engine, &marked, lines_when)) return;
    total = engine = 0;
    for (auto _ : state) {
        if (!print(state, setup, xml, total, engine, nullptr, lines_when)) return;
        ++n;
    }
    report(state, total, engine, n);
    count_pages(state, marked);
}
void BM_WarmPrint(benchmark::State& state) { warm_print(state, morvelpdf_pdf::Lines::WithPrint); }
void BM_WarmPrintLinesLater(benchmark::State& state) {
    warm_print(state, morvelpdf_pdf::Lines::Later);
}
BENCHMARK(BM_WarmPrint)->Apply(over_lines)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_WarmPrintLinesLater)->Apply(over_lines)->MinTime(2.0)->UseRealTime();

// The invoice with the name of its middle line changed, a different name
// for every `n`: an edit as a person makes one while the print is in view.
std::string edited(const std::string& xml, std::size_t lines, std::size_t n) {
    std::string out = xml;
    const auto line = out.find(fmt::format("<cbc:ID>{}</cbc:ID>", lines / 2 + 1));
    const std::string tag = "<cbc:Name>";
    const auto name = out.find(tag, line == std::string::npos ? 0 : line);
    if (name != std::string::npos) out.insert(name + tag.size(), fmt::format("Edit {} ", n));
    return out;
}

// The invoice with its number (BT-1, the document's first identifier)
// changed, a different one for every `n`: an edit of a value the head of the
// print shows, and the document's title.
std::string renumbered(const std::string& xml, std::size_t n) {
    std::string out = xml;
    const auto id = out.find("<cbc:ID>");
    const auto end = out.find("</cbc:ID>", id == std::string::npos ? 0 : id);
    if (end != std::string::npos) out.insert(end, fmt::format("-{}", n));
    return out;
}

// The print a view makes after an edit and a pause of 3 s: the first print
// in a fresh typesetting process (counter first_ms), then, per iteration, an
// edit, the pause and the print of the edited invoice, timed. With the
// second argument 1 the print is kept in view (`InView`), as the print view
// keeps it, and its text lines are left for later, as the view leaves them;
// with 0 it is not, as for a print an agent asks for. The third says what is
// edited: 0 the name of the middle line, 1 the invoice number, which the
// head of the print shows. The counter retypeset/first gives the share of
// the first print that the print after the edit takes.
void BM_RetypesetAfterEdit(benchmark::State& state) {
    const auto lines = static_cast<std::size_t>(state.range(0));
    const bool in_view = state.range(1) != 0;
    const bool head = state.range(2) != 0;
    const auto& xml = invoice_of(lines);
    const auto setup = setup_of("klassisch");
    morvelpdf_pdf::typesetter::shutdown();
    std::optional<morvelpdf_pdf::InView> view;
    if (in_view) view.emplace("klassisch");
    const morvelpdf_pdf::InView::Typesetting for_view(view ? view->id() : 0);
    const auto lines_when = in_view ? morvelpdf_pdf::Lines::Later : morvelpdf_pdf::Lines::WithPrint;
    double first = 0, engine = 0;
    if (!print(state, setup, xml, first, engine, nullptr, lines_when)) return;
    double total = 0, n = 0, compile = 0;
    engine = 0;
    for (auto _ : state) {
        const auto text = head ? renumbered(xml, static_cast<std::size_t>(n))
                               : edited(xml, lines, static_cast<std::size_t>(n));
        std::this_thread::sleep_for(std::chrono::seconds(3));
        double ms = 0;
        if (!print(state, setup, text, ms, engine, nullptr, lines_when)) return;
        compile += morvelpdf_pdf::last_engine_timings().compile_ms;
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        ++n;
    }
    state.counters["first_ms"] = first;
    state.counters["engine_ms"] = engine / n;
    state.counters["compile_ms"] = compile / n;
    state.counters["retypeset/first"] = first > 0 ? total / n / first : 0;
    view.reset();
    morvelpdf_pdf::typesetter::shutdown();
}
BENCHMARK(BM_RetypesetAfterEdit)
    ->ArgsProduct({{1000, 3000}, {0, 1}, {0, 1}})
    ->ArgNames({"lines", "in_view", "head"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// What such a print's text lines cost when a view asks for them.
void BM_TextLinesLater(benchmark::State& state) {
    const auto& xml = invoice_of(static_cast<std::size_t>(state.range(0)));
    double total = 0, engine = 0;
    morvelpdf_pdf::Marked marked;
    if (!print(state, setup_of("klassisch"), xml, total, engine, &marked,
               morvelpdf_pdf::Lines::Later))
        return;
    for (auto _ : state) {
        auto lines = morvelpdf_pdf::text_lines(marked.pdf);
        if (!lines) return state.SkipWithError(lines.error().c_str());
        benchmark::DoNotOptimize(lines->data());
    }
}
BENCHMARK(BM_TextLinesLater)->Apply(over_lines)->MinTime(2.0)->UseRealTime();

// The anchor: the engine's compile and PDF export of the same warm prints,
// timed inside Node.
void BM_EngineCompileExport(benchmark::State& state) {
    const auto lines = static_cast<std::size_t>(state.range(0));
    const auto& xml = invoice_of(lines);
    const auto setup = setup_of("klassisch");
    double total = 0, engine = 0;
    if (!print(state, setup, xml, total, engine)) return;
    for (auto _ : state) {
        if (!print(state, setup, xml, total, engine)) return;
        state.SetIterationTime(engine_ms() / 1000.0);
    }
}
BENCHMARK(BM_EngineCompileExport)->Apply(over_lines)->MinTime(2.0)->UseManualTime();

// 1,000 lines in every layout: the first print of the layout in a warm
// typesetting process (its first compile; the compiler and its fonts are
// there), then warm prints.
void BM_LayoutWarmPrint1000(benchmark::State& state, std::string theme) {
    const auto& xml = invoice_of(1000);
    const auto setup = setup_of(theme);
    double total = 0, engine = 0, n = 0;
    morvelpdf_pdf::Marked marked;
    if (!print(state, setup, xml, total, engine, &marked)) return;
    state.counters["first_ms"] = total;
    total = engine = 0;
    for (auto _ : state) {
        if (!print(state, setup, xml, total, engine)) return;
        ++n;
    }
    report(state, total, engine, n);
    count_pages(state, marked);
}

void register_layouts() {
    for (const auto& theme : morvelpdf_pdf::theme::themes())
        benchmark::RegisterBenchmark(("BM_LayoutWarmPrint1000/" + std::string(theme.id)).c_str(),
                                     BM_LayoutWarmPrint1000, std::string(theme.id))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseRealTime();
}

}  // namespace

// The layouts are registered once main runs: the theme list is built from
// embedded data that static initialisation may not have reached.
int main(int argc, char** argv) {
    register_layouts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
