// The print view beside the printing library's own typesetting of the same
// invoice in the same run: a change of the text to a painted new first page,
// counted from the end of the 700 ms quiet time (target: at most the
// typesetting time plus 30 ms). The allocator keeps freed page bitmaps, as
// the program sets it at start.

#include <tovik_document_view_print/print.hpp>

#include <tovik_document_view_pdf/raster.hpp>

#include <morvelpdf_pdf/render.hpp>
#include <pdf_render/render.hpp>

#include <tovik_ui/clock.hpp>
#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_ui/text.hpp>

#include <benchmark/benchmark.h>

#include "../../document-pdf/tovik-print-core/tests/long_invoice.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using tovik_ui::testing::get_mut;

namespace {

namespace fs = std::filesystem;
using tovik_document::Document;

// Invoice lines that fill ten pages or more in "klassisch".
constexpr std::size_t LONG_LINES = 200;
using tovik_document_view_print::PrintView;
using tovik_ui::App;

std::string invoice() {
    const char* root = std::getenv("TOVIK_ARTEFACTS");
    const fs::path dir = root && *root ? root : TOVIK_ARTEFACTS_DIR;
    std::ifstream in(dir / "samples/cen-en16931/ubl/examples/ubl-tc434-example3.xml",
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const tovik_print_core::setup::PrintSetup& klassisch() {
    static const tovik_print_core::setup::PrintSetup setup{morvelpdf_pdf::theme::theme("klassisch"),
                                                           {}};
    return setup;
}

// The anchor: the printing library's own typesetting (with its text lines),
// in a warm typesetting process.
void BM_Typesetting(benchmark::State& state) {
    const auto xml = invoice();
    if (auto first = klassisch().render(xml); !first)
        return state.SkipWithError(first.error().c_str());
    for (auto _ : state) {
        auto marked = klassisch().render(xml);
        if (!marked) return state.SkipWithError(marked.error().c_str());
        benchmark::DoNotOptimize(marked->pdf.data());
    }
}
BENCHMARK(BM_Typesetting)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The first page of that print as the view rasters it (at the scale of zoom 1,
// from the copy without the standard colour profiles).
void BM_FirstPageRaster(benchmark::State& state) {
    auto marked = klassisch().render(invoice());
    if (!marked) return state.SkipWithError(marked.error().c_str());
    const auto screen = morvelpdf_pdf::for_screen(marked->pdf);
    const float scale = tovik_page::zoom::Zoom::raster(1);
    for (auto _ : state) {
        auto raster = tovik_document_view_pdf::raster::rasterize(screen, false, 0, scale);
        if (!raster) return state.SkipWithError(raster.error().c_str());
        benchmark::DoNotOptimize(raster->image.get());
    }
}
BENCHMARK(BM_FirstPageRaster)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

struct Scene final : tovik_ui::View {
    std::function<tovik_ui::Element(tovik_ui::Window&, App&)> build;
    tovik_ui::Element render(tovik_ui::Window& w, App& a) override {
        return tovik_ui::div().flex_col().size(tovik_ui::percent(100)).child(build(w, a));
    }
};

void BM_ChangeToPaintedFirstPage(benchmark::State& state) {
    auto clock = std::make_shared<tovik_ui::FakeClock>();
    App app{clock, std::make_shared<tovik_ui::Platform>(),
            std::make_shared<tovik_ui::FakeTextSystem>()};
    auto scene = std::make_shared<Scene>();
    auto document = Document::from_text(invoice(), "invoice.xml", app);
    auto config = tovik_document_view_printtemplate::PrintConfig::make(app);
    tovik_ui::Entity<PrintView> view;
    scene->build = [&](tovik_ui::Window& w, App& a) { return get_mut(view).render(w, a); };
    auto& window = app.open_window({900, 1000}, [&](tovik_ui::Window& w, App& a) {
        view = PrintView::make(document, config, tovik_page::Renderer::Portable, w, a);
        return scene;
    });
    auto until_shown = [&](const void* old) {
        for (;;) {
            app.run_until_idle();
            const auto* p = view->shown();
            if (p && p->pdf.get() != old) break;
            if (std::holds_alternative<tovik_document_view_print::state::Failed>(view->state()))
                return false;
            app.wait_background();
        }
        window.draw();
        return true;
    };
    if (!until_shown(nullptr)) return state.SkipWithError("the first print failed");
    const std::string text = document->text();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The change comes to a settled view: the last print's text lines,
        // read after its first page was shown, are in.
        app.wait_background();
        app.run_until_idle();
        std::string changed = text;
        changed.replace(changed.find("TOSL108"), 7, "TOSL" + std::to_string(100 + (++n % 900)));
        Document::set_xml(document, app, changed, 0);
        const void* old = view->shown()->pdf.get();
        clock->set(clock->now() + tovik_ui::Duration(std::chrono::milliseconds(699)));
        app.run_until_idle();
        state.ResumeTiming();
        app.advance(std::chrono::milliseconds(1));  // the quiet time ends here
        if (!until_shown(old)) return state.SkipWithError("a print failed");
    }
}
BENCHMARK(BM_ChangeToPaintedFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The process's resident memory in MiB (Linux), or 0.
double resident_mib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    for (double kib = 0; status >> key;)
        if (key == "VmRSS:" && status >> kib) return kib / 1024;
    return 0;
}

// Memory, not time: the resident memory after paging through a print of ten
// pages or more at zoom 1 and again at zoom 2, beside the memory with its
// first page shown. Freed bitmaps are kept for the next raster; this says
// how much that keeps.
void BM_PagingTenPagesAtTwoZooms(benchmark::State& state) {
    auto clock = std::make_shared<tovik_ui::FakeClock>();
    App app{clock, std::make_shared<tovik_ui::Platform>(),
            std::make_shared<tovik_ui::FakeTextSystem>()};
    auto scene = std::make_shared<Scene>();
    auto document = Document::from_text(tovik_print_core::testing::long_invoice(LONG_LINES),
                                        "invoice.xml", app);
    auto config = tovik_document_view_printtemplate::PrintConfig::make(app);
    tovik_ui::Entity<PrintView> view;
    scene->build = [&](tovik_ui::Window& w, App& a) { return get_mut(view).render(w, a); };
    auto& window = app.open_window({900, 1000}, [&](tovik_ui::Window& w, App& a) {
        view = PrintView::make(document, config, tovik_page::Renderer::Portable, w, a);
        return scene;
    });
    const auto settle = [&] {
        for (int round = 0; round < 1000; ++round) {
            app.wait_background();
            app.run_until_idle();
            if (!view->typesetting_pending()) break;
        }
        window.draw();
    };
    settle();
    const auto* shown = view->shown();
    if (!shown || shown->pages < 10)
        return state.SkipWithError("the print has fewer than ten pages");
    const double first = resident_mib();
    for (auto _ : state)
        for (const float zoom : {1.0f, 2.0f}) {
            get_mut(view).set_zoom(zoom);
            for (std::size_t page = 0; page < 10; ++page) {
                get_mut(view).redraw(page, app);
                settle();
                if (!view->shown() || view->shown()->page != page)
                    return state.SkipWithError("a page was not shown");
            }
        }
    state.counters["first_page_MiB"] = first;
    const double after = resident_mib();
    state.counters["after_paging_MiB"] = after;
    state.counters["growth_MiB"] = after - first;
}
BENCHMARK(BM_PagingTenPagesAtTwoZooms)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The process's peak resident memory in MiB since the last `reset_peak`
// (Linux), or 0.
double peak_mib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    for (double kib = 0; status >> key;)
        if (key == "VmHWM:" && status >> kib) return kib / 1024;
    return 0;
}
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Memory, not time: this process's peak (the typesetting process's is its
// own) while the print view typesets a long invoice, shows its first page and
// reads its text lines for find, counted from the memory with the document
// open; beside it in the same run the printing library's own print of the
// same invoice (the marks read, the text lines left for later), and the
// invoice's text.
void BM_LongInvoicePrintPeak(benchmark::State& state) {
    const auto lines = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        auto clock = std::make_shared<tovik_ui::FakeClock>();
        App app{clock, std::make_shared<tovik_ui::Platform>(),
                std::make_shared<tovik_ui::FakeTextSystem>()};
        auto scene = std::make_shared<Scene>();
        auto document = Document::from_text(tovik_print_core::testing::long_invoice(lines, true),
                                            "invoice.xml", app);
        const double xml_mib = static_cast<double>(document->text().size()) / (1 << 20);
        auto config = tovik_document_view_printtemplate::PrintConfig::make(app);
        const double open = resident_mib();
        reset_peak();
        {
            auto marked = klassisch().render(document->text(), tovik_print_core::setup::read_file,
                                             morvelpdf_pdf::Lines::Later);
            if (!marked) state.counters["render_failed"] = 1;
        }
        state.counters["render_peak_MiB"] = peak_mib() - open;
        const double before_view = resident_mib();
        reset_peak();
        tovik_ui::Entity<PrintView> view;
        scene->build = [&](tovik_ui::Window& w, App& a) { return get_mut(view).render(w, a); };
        auto& window = app.open_window({900, 1000}, [&](tovik_ui::Window& w, App& a) {
            view = PrintView::make(document, config, tovik_page::Renderer::Portable, w, a);
            return scene;
        });
        for (int round = 0; round < 1000; ++round) {
            app.wait_background();
            app.run_until_idle();
            if (!view->typesetting_pending() &&
                (!view->search()->lines().empty() ||
                 std::holds_alternative<tovik_document_view_print::state::Failed>(view->state())))
                break;
        }
        window.draw();
        state.counters["view_failed"] = view->shown() ? 0 : 1;
        state.counters["view_peak_MiB"] = peak_mib() - before_view;
        state.counters["shown_MiB"] = resident_mib() - before_view;
        state.counters["open_MiB"] = open;
        state.counters["xml_MiB"] = xml_mib;
        state.counters["pages"] = view->shown() ? static_cast<double>(view->shown()->pages) : 0;
    }
}
BENCHMARK(BM_LongInvoicePrintPeak)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    pdf_render::keep_freed_bitmaps();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
