// A warm print of the example invoice in "klassisch" through the typesetting
// process, beside the same compile and export timed inside the Node process,
// and the cold start of the typesetting process.

#include <fstream>
#include <sstream>

#include <benchmark/benchmark.h>
#include <pdf_render_portable/render.hpp>
#include <tovik_print_core/setup.hpp>

#include "../../pdf/src/typesetter.hpp"

namespace {

std::string example() {
    std::ifstream in(std::string(TOVIK_ARTEFACTS_DIR) +
                         "/samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const tovik_print_core::setup::PrintSetup& klassisch() {
    static const tovik_print_core::setup::PrintSetup setup{morvelpdf_pdf::theme::theme("klassisch"),
                                                           {}};
    return setup;
}

double pages_of(const morvelpdf_pdf::Marked& marked) {
    auto count = pdf_render_portable::page_count(marked.pdf);
    return count ? static_cast<double>(*count) : 0;
}

// Read, convert, list the terms, typeset, export, find marks and lines.
void BM_WarmPrint(benchmark::State& state) {
    const auto xml = example();
    // Starts the typesetting process and loads the theme's fonts.
    auto first = klassisch().render(xml);
    if (!first) {
        state.SkipWithError(first.error().c_str());
        return;
    }
    for (auto _ : state) {
        auto marked = klassisch().render(xml);
        if (!marked) {
            state.SkipWithError(marked.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(marked->pdf.data());
    }
    state.counters["pages"] = pages_of(*first);
}
BENCHMARK(BM_WarmPrint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The anchor: the same prints, timed as the engine's compile and PDF export
// inside Node.
void BM_EngineInsideNode(benchmark::State& state) {
    const auto xml = example();
    if (auto first = klassisch().render(xml); !first) {
        state.SkipWithError(first.error().c_str());
        return;
    }
    for (auto _ : state) {
        auto marked = klassisch().render(xml);
        if (!marked) {
            state.SkipWithError(marked.error().c_str());
            return;
        }
        const auto timings = morvelpdf_pdf::last_engine_timings();
        state.SetIterationTime((timings.compile_ms + timings.export_ms) / 1000.0);
    }
}
BENCHMARK(BM_EngineInsideNode)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// A print that starts the typesetting process afresh: Node, the engine's
// package and the theme's fonts.
void BM_ColdPrint(benchmark::State& state) {
    const auto xml = example();
    for (auto _ : state) {
        morvelpdf_pdf::typesetter::shutdown();
        auto marked = klassisch().render(xml);
        if (!marked) {
            state.SkipWithError(marked.error().c_str());
            return;
        }
    }
}
BENCHMARK(BM_ColdPrint)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
