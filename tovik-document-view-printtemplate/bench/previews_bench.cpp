// The template view making the previews of every built-in template for the
// example invoice (typeset, first page rendered at the preview scale, turned
// into an image, kept), timed from the end of its quiet time to the last
// preview, beside the printing library's own typesetting of the same invoice
// in "klassisch" in the same run. The target: all previews together take no
// longer than that many typesettings. The allocator keeps freed page bitmaps,
// as the program sets it at start.

#include <tovik_document_view_printtemplate/printtemplate.hpp>

#include <tovik_print_core/setup.hpp>

#include <pdf_render/render.hpp>

#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_ui/text.hpp>

#include <tovik_common/resident.hpp>
#include "../../document-pdf/tovik-print-core/tests/long_invoice.hpp"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

using tovik_ui::testing::get_mut;

namespace {

std::string example() {
    std::ifstream in(std::string(TOVIK_ARTEFACTS_DIR) +
                         "/samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the typesetting process and loads every template's fonts, so that
// both benchmarks measure warm typesetting.
bool warm(const std::string& xml) {
    for (const auto& theme : tovik_print_core::setup::templates())
        if (!tovik_print_core::setup::PrintSetup{&theme, {}}.render(xml)) return false;
    return true;
}

void BM_Typesetting(benchmark::State& state) {
    const auto xml = example();
    if (!warm(xml)) {
        state.SkipWithError("a template does not typeset the example");
        return;
    }
    const tovik_print_core::setup::PrintSetup klassisch{morvelpdf_pdf::theme::theme("klassisch"),
                                                        {}};
    for (auto _ : state) {
        auto marked = klassisch.render(xml);
        benchmark::DoNotOptimize(marked);
    }
}
BENCHMARK(BM_Typesetting)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A second anchor: each template typeset once, one after the other, as the
// previews would be made by one thread.
void BM_TypesettingEachTemplateOnce(benchmark::State& state) {
    const auto xml = example();
    if (!warm(xml)) {
        state.SkipWithError("a template does not typeset the example");
        return;
    }
    for (auto _ : state)
        for (const auto& theme : tovik_print_core::setup::templates()) {
            auto marked = tovik_print_core::setup::PrintSetup{&theme, {}}.render(xml);
            benchmark::DoNotOptimize(marked);
        }
}
BENCHMARK(BM_TypesettingEachTemplateOnce)->Unit(benchmark::kMillisecond)->MinTime(2.0);

struct Blank final : tovik_ui::View {
    tovik_ui::Element render(tovik_ui::Window&, tovik_ui::App&) override { return tovik_ui::div(); }
};

// Makes the previews of every template for the text as the window does,
// each on a background thread of its own; the number made.
std::size_t make_previews(const std::string& xml, benchmark::State& state) {
    using tovik_document_view_printtemplate::PrintConfig;
    using tovik_document_view_printtemplate::PrintTemplateView;
    state.PauseTiming();
    auto clock = std::make_shared<tovik_ui::FakeClock>();
    tovik_ui::App app(clock, std::make_shared<tovik_ui::Platform>(),
                      std::make_shared<tovik_ui::FakeTextSystem>());
    auto document = tovik_document::Document::from_text(xml, "invoice.xml", app);
    auto config = PrintConfig::make(app);
    auto& window = app.open_window(
        {900, 700}, [](tovik_ui::Window&, tovik_ui::App&) { return std::make_shared<Blank>(); });
    auto view =
        PrintTemplateView::make(document, config, tovik_page::Renderer::Portable, window, app);
    // Results are taken as each arrives, as the window's event loop does.
    std::mutex mutex;
    std::condition_variable arrived;
    std::size_t results = 0;
    app.set_waker([&] {
        std::lock_guard lock(mutex);
        ++results;
        arrived.notify_one();
    });
    get_mut(view).render(window, app);  // asks for the preview check
    app.run_until_idle();
    state.ResumeTiming();
    app.advance(tovik_document_view_printtemplate::preview::DELAY);
    while (view->refreshing()) {
        {
            std::unique_lock lock(mutex);
            arrived.wait(lock, [&] { return results > 0; });
            results = 0;
        }
        app.run_until_idle();
    }
    state.PauseTiming();
    std::size_t made = 0;
    for (const auto& [id, preview] : view->previews()) made += preview.image ? 1 : 0;
    get_mut(view).release(app);
    state.ResumeTiming();
    return made;
}

void BM_AllTemplatePreviews(benchmark::State& state) {
    const auto xml = example();
    if (!warm(xml)) {
        state.SkipWithError("a template does not typeset the example");
        return;
    }
    const auto count = tovik_print_core::setup::templates().size();
    for (auto _ : state)
        if (make_previews(xml, state) != count) state.SkipWithError("a preview is missing");
    state.counters["templates"] = static_cast<double>(count);
}
BENCHMARK(BM_AllTemplatePreviews)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseRealTime();

// The process's resident memory in MiB, now or at its peak since the last
// `reset_peak` (Linux), or 0.
double status_mib(std::string_view field) {
    return static_cast<double>(tovik_common::resident::status_bytes(field)) / (1 << 20);
}

// The previews of every template for an invoice of 8,000 lines: the peak of
// the process's resident memory while they are made, above what it held
// before, beside the text's own size. The allocator runs with the program's
// arena limit, so that what the previews' threads free and their arenas keep
// counts as it does in the window.
void BM_LongInvoicePreviewsPeak(benchmark::State& state) {
    mallopt(M_ARENA_MAX, 16);
    const auto xml = tovik_print_core::testing::long_invoice(8000, true);
    if (!warm(example())) {
        state.SkipWithError("a template does not typeset the example");
        return;
    }
    const auto count = tovik_print_core::setup::templates().size();
    for (auto _ : state) {
        const double before = static_cast<double>(tovik_common::resident::reset_peak()) / (1 << 20);
        if (make_previews(xml, state) != count) state.SkipWithError("a preview is missing");
        state.counters["peak_MiB"] = status_mib("VmHWM:") - before;
        state.counters["after_MiB"] = status_mib("VmRSS:") - before;
    }
    state.counters["xml_MiB"] = static_cast<double>(xml.size()) / (1 << 20);
}
BENCHMARK(BM_LongInvoicePreviewsPeak)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    pdf_render::keep_freed_bitmaps();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
