// The XML view's work on large invoices: the term labels of a 10 MB invoice
// beside the model read of the same text (target: at most twice the read), and
// a command's small text edit reaching the editor of a 2 MB invoice as a range
// replacement with its re-highlighting (target: 5 ms); and a paste of 5.6 MB
// into the view's editor (the key's work on the UI thread).

#include <tovik_document_view_xml/grammar.hpp>
#include <tovik_document_view_xml/mark.hpp>
#include <tovik_document_view_xml/xml.hpp>

#include <tovik_formats.hpp>

#include <tovik_ui/clock.hpp>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string example() {
    const char* root = std::getenv("TOVIK_ARTEFACTS");
    std::filesystem::path dir = root ? root : TOVIK_ARTEFACTS_DIR;
    std::ifstream in(dir / "samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml",
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The example with its invoice lines repeated until the text has `size` bytes.
std::string invoice_of(std::size_t size) {
    const std::string text = example();
    const std::size_t first = text.find("<cac:InvoiceLine>");
    const std::size_t last = text.rfind("</cac:InvoiceLine>") + 18;
    const std::string lines = text.substr(first, last - first);
    std::string out = text.substr(0, last);
    while (out.size() + lines.size() + (text.size() - last) < size) out += lines;
    out += text.substr(last);
    return out;
}

void ModelRead10MB(benchmark::State& state) {
    static const std::string text = invoice_of(10'000'000);
    for (auto _ : state) {
        auto read = tovik_formats::read(text);
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ModelRead10MB)->Unit(benchmark::kMillisecond);

void TermLabels10MB(benchmark::State& state) {
    static const std::string text = invoice_of(10'000'000);
    for (auto _ : state) {
        auto labels = tovik_document_view_xml::mark::name_lines(text);
        benchmark::DoNotOptimize(labels);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(TermLabels10MB)->Unit(benchmark::kMillisecond);

// A one-value write elsewhere reaching the view's editor of a 2 MB invoice:
// the range replacement and the incremental re-parse of the highlighting. With
// `whole` the whole text's parse is waited for; without, the edited element is
// coloured by its own parse and the whole parse is left to the slices that
// follow between frames.
void CommandEditInto2MB(benchmark::State& state, bool whole) {
    tovik_document_view_xml::grammar::register_language();
    auto clock = std::make_shared<tovik_ui::FakeClock>();
    tovik_ui::App app{clock};
    std::string text = invoice_of(2'000'000);
    auto document = tovik_document::Document::from_text(text, "big.xml", app);
    tovik_ui::Window& window = app.open_window({900, 700}, [](tovik_ui::Window&, tovik_ui::App&) {
        return std::shared_ptr<tovik_ui::View>();
    });
    auto view = tovik_document_view_xml::XmlView::make(document, window, app);
    app.update(view->editor(), [](tovik_ui::editor::CodeEditor& ed, tovik_ui::App&) {
        while (ed.parse_slice(1'000'000)) {
        }
    });
    const std::size_t at = text.find("<cbc:ID>12115118") + 8;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        text[at] = flip ? '7' : '1';
        tovik_document::TextEdit edit{{{at, at + 1, at, at + 1}}};
        tovik_document::Document::rewrite(document, app, text, edit, {}, 999);
        if (whole)
            app.update(view->editor(), [](tovik_ui::editor::CodeEditor& ed, tovik_ui::App&) {
                while (ed.parse_slice(1'000'000)) {
                }
            });
        // The term labels the write started run on their own thread.
        state.PauseTiming();
        app.wait_background();
        app.run_until_idle();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(CommandEditInto2MB, whole_parse, true)->Unit(benchmark::kMillisecond);

// Ctrl-V of a 5.6 MB text over the whole text of the view's editor: the key's
// work on the UI thread, up to the frame that follows it.
void Paste5MB(benchmark::State& state) {
    tovik_document_view_xml::grammar::register_language();
    auto clock = std::make_shared<tovik_ui::FakeClock>();
    tovik_ui::App app{clock};
    static const std::string pasted = invoice_of(5'600'000);
    auto document = tovik_document::Document::from_text(example(), "small.xml", app);
    tovik_ui::Window& window = app.open_window({900, 700}, [](tovik_ui::Window&, tovik_ui::App&) {
        return std::shared_ptr<tovik_ui::View>();
    });
    auto view = tovik_document_view_xml::XmlView::make(document, window, app);
    const tovik_ui::KeyEvent select_all{*tovik_ui::Keystroke::parse("secondary-a"), ""};
    const tovik_ui::KeyEvent paste{*tovik_ui::Keystroke::parse("secondary-v"), ""};
    for (auto _ : state) {
        state.PauseTiming();
        app.platform().write_clipboard(pasted);
        app.update(view->editor(), [&](tovik_ui::editor::CodeEditor& ed, tovik_ui::App& app) {
            ed.set_text(example());
            ed.key(select_all, app);
        });
        state.ResumeTiming();
        app.update(view->editor(), [&](tovik_ui::editor::CodeEditor& ed, tovik_ui::App& app) {
            ed.key(paste, app);
        });
        app.emit(view->editor(), tovik_ui::editor::Changed{});
        state.PauseTiming();
        if (view->editor()->buffer().size() != pasted.size())
            state.SkipWithError("the paste did not reach the editor");
        app.advance(std::chrono::milliseconds(250));
        app.wait_background();
        app.run_until_idle();
        state.ResumeTiming();
    }
}
BENCHMARK(Paste5MB)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(CommandEditInto2MB, element_parse, false)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
