// The PDF view beside poppler's own tools on the same pages in the same run:
// the first page of a one-page invoice PDF from opening to a painted frame
// against pdftoppm rasterising that page at the same scale (target: at most
// 1.3 times), a zoom step to a sharper image against pdftoppm at the new scale
// (1.3 times), and find in page over a 50-page PDF, from reading its text to
// the hits of a query, against pdftotext on it (twice).

#include <tovik_document_view_pdf/pdf.hpp>

#include <tovik_print_core/setup.hpp>

#include <tovik_ui/clock.hpp>
#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_ui/text.hpp>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using tovik_ui::testing::get_mut;

namespace {

namespace fs = std::filesystem;
using tovik_document::Document;
using tovik_document_view_pdf::PdfView;
using tovik_ui::App;

const fs::path& scratch() {
    static const struct Dir {
        fs::path path = fs::temp_directory_path() / fmt::format("tovik-pdf-bench-{}", ::getpid());
        Dir() { fs::create_directories(path); }
        ~Dir() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } dir;
    return dir.path;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// The first page of the sample invoice typeset by the project's printing.
const fs::path& invoice_pdf() {
    static const fs::path path = [] {
        const char* root = std::getenv("TOVIK_ARTEFACTS");
        const fs::path dir = root && *root ? root : TOVIK_ARTEFACTS_DIR;
        const auto xml = read_file(dir / "samples/cen-en16931/ubl/examples/ubl-tc434-example3.xml");
        const tovik_print_core::setup::PrintSetup setup{morvelpdf_pdf::theme::theme("klassisch"),
                                                        {}};
        auto marked = setup.render(xml);
        if (!marked) return fs::path();
        const auto whole = scratch() / "whole.pdf";
        std::ofstream(whole, std::ios::binary)
            .write(reinterpret_cast<const char*>(marked->pdf.data()),
                   static_cast<std::streamsize>(marked->pdf.size()));
        const auto one = scratch() / "invoice.pdf";
        shell(fmt::format("qpdf '{}' --pages . 1 -- '{}'", whole.string(), one.string()));
        return one;
    }();
    return path;
}

// Fifty pages of that invoice's text pages.
const fs::path& fifty_pages() {
    static const fs::path path = [] {
        const auto out = scratch() / "fifty.pdf";
        std::string pages;
        for (int i = 0; i < 50; ++i) pages += fmt::format(" '{}' 1", invoice_pdf().string());
        shell(fmt::format("qpdf --empty --pages{} -- '{}'", pages, out.string()));
        return out;
    }();
    return path;
}

struct Scene final : tovik_ui::View {
    std::function<tovik_ui::Element(tovik_ui::Window&, App&)> build;
    tovik_ui::Element render(tovik_ui::Window& w, App& a) override {
        return tovik_ui::div().flex_col().size(tovik_ui::percent(100)).child(build(w, a));
    }
};

// A window of 900 × 700 with the PDF view of a freshly opened file.
struct Shown {
    App app{std::make_shared<tovik_ui::SystemClock>(), std::make_shared<tovik_ui::Platform>(),
            std::make_shared<tovik_ui::FakeTextSystem>()};
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    tovik_ui::Entity<PdfView> view;
    tovik_ui::Window* window = nullptr;

    explicit Shown(const fs::path& pdf) {
        auto document = Document::open(pdf, app);
        scene->build = [this](tovik_ui::Window& w, App& a) { return get_mut(view).render(w, a); };
        window = &app.open_window({900, 700}, [this, document](tovik_ui::Window& w, App& a) {
            view = PdfView::make(document, tovik_page::Renderer::Portable, w, a);
            return scene;
        });
    }
    // Until the view shows a page raster at `scale`, then one painted frame.
    void until_painted(float scale) {
        for (;;) {
            app.run_until_idle();
            const auto* page = std::get_if<tovik_document_view_pdf::state::Page>(&view->state());
            if (page && page->scale == scale) break;
            app.wait_background();
        }
        window->draw();
    }
};

void pdftoppm(benchmark::State& state, int dpi) {
    const auto out = scratch() / "ppm";
    for (auto _ : state)
        if (!shell(fmt::format("pdftoppm -r {} -f 1 -l 1 -singlefile '{}' '{}'", dpi,
                               invoice_pdf().string(), out.string())))
            state.SkipWithError("pdftoppm failed");
}

void BM_PdftoppmFirstPage(benchmark::State& state) { pdftoppm(state, 144); }
BENCHMARK(BM_PdftoppmFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewFirstPageToPaintedFrame(benchmark::State& state) {
    if (invoice_pdf().empty()) return state.SkipWithError("no invoice PDF (Typst or qpdf missing)");
    for (auto _ : state) {
        Shown shown(invoice_pdf());
        shown.until_painted(2.0f);
    }
}
BENCHMARK(BM_ViewFirstPageToPaintedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdftoppmZoomedPage(benchmark::State& state) { pdftoppm(state, 180); }
BENCHMARK(BM_PdftoppmZoomedPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewZoomStepToSharperImage(benchmark::State& state) {
    if (invoice_pdf().empty()) return state.SkipWithError("no invoice PDF (Typst or qpdf missing)");
    Shown shown(invoice_pdf());
    shown.until_painted(2.0f);
    for (auto _ : state) {
        tovik_page::strip::change_zoom(get_mut(shown.view), tovik_page::strip::ZoomChange::In,
                                       shown.app);
        shown.until_painted(2.5f);
        state.PauseTiming();
        get_mut(shown.view).set_zoom(1);  // back without a raster: the next step draws at 2.5 again
        get_mut(shown.view).render_page(0, shown.app);
        shown.until_painted(2.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ViewZoomStepToSharperImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdftotextFiftyPages(benchmark::State& state) {
    const auto out = scratch() / "fifty.txt";
    for (auto _ : state)
        if (!shell(fmt::format("pdftotext '{}' '{}'", fifty_pages().string(), out.string())))
            state.SkipWithError("pdftotext failed");
}
BENCHMARK(BM_PdftotextFiftyPages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewFindOverFiftyPages(benchmark::State& state) {
    if (invoice_pdf().empty()) return state.SkipWithError("no invoice PDF (Typst or qpdf missing)");
    Shown shown(fifty_pages());
    shown.until_painted(2.0f);
    std::size_t hits = 0;
    for (auto _ : state) {
        get_mut(shown.view).read_text(shown.app);
        while (shown.view->text_state() != tovik_document_view_pdf::TextState::Read) {
            shown.app.wait_background();
            shown.app.run_until_idle();
        }
        hits = tovik_page::search::hits("subscription", shown.view->search()->lines()).size();
    }
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_ViewFindOverFiftyPages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
