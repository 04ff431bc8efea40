// A keystroke in the XML view of a 2 MB invoice to its painted 1440×900 frame
// (the key through the window, the edit, the re-parse of the element typed
// into, the layout of the lines in view, the paint into an image), beside Qt's
// own text widget taking the same keystroke on the same text and painting it.
// QtWidgets appear here only as the anchor of the comparison.

#include <tovik_document_view_xml/grammar.hpp>
#include <tovik_document_view_xml/xml.hpp>

#include <tovik_ui_qt/qt.hpp>

#include "internal.hpp"
#include "qt_anchor.hpp"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using tovik_ui::App;
using tovik_ui_bench::FRAME;
using tovik_ui_bench::frame_image;
using tovik_ui_bench::paint;

const std::string& text_2mb() {
    static const std::string t = tovik_ui_bench::invoice_of_size(2'000'000);
    return t;
}

struct Env {
    int argc = 1;
    char name[24] = "xml_keystroke_bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<tovik_ui_qt::Application> qt;
    Env() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        qt = std::make_unique<tovik_ui_qt::Application>(argc, argv, tovik_ui_qt::AssetSource{});
        tovik_document_view_xml::init(qt->app());
    }
};

Env& env() {
    static Env e;
    return e;
}

void BM_XmlViewKeystroke2MB(benchmark::State& state) {
    App& app = env().qt->app();
    auto document = tovik_document::Document::from_text(text_2mb(), "big.xml", app);
    tovik_ui::Entity<tovik_document_view_xml::XmlView> view;
    tovik_ui::Window& window = app.open_window(FRAME, [&](tovik_ui::Window& w, App& a) {
        view = tovik_document_view_xml::XmlView::make(document, w, a);
        return std::shared_ptr<tovik_ui::View>(view.cell(), &view.cell()->value);
    });
    // Warm: the whole tree parsed, the cursor in a value in the middle, in view.
    const std::size_t at = text_2mb().find("<cbc:Name>", text_2mb().size() / 2) + 12;
    app.update(view->editor(), [&](tovik_ui::editor::CodeEditor& ed, App&) {
        while (ed.parse_slice(1'000'000)) {
        }
        ed.select(at, at);
        ed.reveal_cursor();
    });
    QImage image = frame_image();
    paint(window, image);
    window.focus(view->editor()->focus_handle());
    paint(window, image);
    const tovik_ui::KeyEvent x{*tovik_ui::Keystroke::parse("x"), "x"};
    for (auto _ : state) {
        window.key_down(x);
        paint(window, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    if (view->editor()->text().size() == text_2mb().size())
        state.SkipWithError("the keystroke did not reach the editor");
    app.close_window(window);
}
BENCHMARK(BM_XmlViewKeystroke2MB)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_QPlainTextEditKeystroke2MB(benchmark::State& state) {
    env();
    tovik_ui_bench::qt_text_widget_keystroke(state, text_2mb());
}
BENCHMARK(BM_QPlainTextEditKeystroke2MB)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
