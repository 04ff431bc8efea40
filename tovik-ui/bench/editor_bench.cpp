// The code editor beside Qt's own text widget, in one run: a keystroke in a
// 2 MB XML text (edit, re-parse of the element typed into, layout of the lines
// in view, a painted 1440×900 frame), the incremental parse of the whole text
// that follows it between frames, and opening a 10 MB text to its first
// painted frame.
// QtWidgets appear here only as the anchor of the comparison.

#include <tovik_ui/editor/code_editor.hpp>
#include <tovik_ui/editor/language.hpp>
#include <tovik_ui/window.hpp>
#include <tovik_ui_qt/qt.hpp>

#include "internal.hpp"
#include "qt_anchor.hpp"

#include <QImage>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

using namespace tovik_ui;

namespace {

using tovik_ui_bench::FRAME;
using tovik_ui_bench::frame_image;
using tovik_ui_bench::invoice_of_size;
using tovik_ui_bench::paint;

struct EditorView final : View {
    Entity<editor::CodeEditor> editor;
    Element render(Window&, App& app) override {
        return div().size(percent(100)).flex_col().child(editor::code_editor(editor, app));
    }
};

// One Qt application for the whole run.
struct Env {
    int argc = 1;
    char name[16] = "tovik_ui_bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<tovik_ui_qt::Application> qt;
    Env() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        qt = std::make_unique<tovik_ui_qt::Application>(argc, argv, tovik_ui_qt::AssetSource{});
        editor::LanguageConfig xml;
        xml.name = "xml";
        xml.grammar = editor::xml_grammar();
        xml.highlight_query = std::string(editor::xml_highlight_query());
        xml.local_nodes = {"element"};
        (void)editor::languages().add(std::move(xml));
    }
    App& app() { return qt->app(); }
};

Env& env() {
    static Env e;
    return e;
}

const std::string& text_2mb() {
    static const std::string t = invoice_of_size(2'000'000);
    return t;
}
const std::string& text_10mb() {
    static const std::string t = invoice_of_size(10'000'000);
    return t;
}

KeyEvent key_x() { return {*Keystroke::parse("x"), "x"}; }

void BM_CodeEditorKeystroke2MB(benchmark::State& state) {
    App& app = env().app();
    auto view = std::make_shared<EditorView>();
    view->editor = app.insert(editor::CodeEditor("xml", text_2mb()));
    Window& window = app.open_window(FRAME, [view](Window&, App&) { return view; });
    // Warm: the whole tree parsed, the cursor in the middle of the text and in view.
    app.update(view->editor, [](editor::CodeEditor& ed, App& app) {
        while (ed.parse_slice(1'000'000)) {
        }
        const std::size_t middle = ed.buffer().line_start(ed.buffer().line_count() / 2) + 8;
        ed.select(middle, middle);
        ed.reveal_cursor();
        (void)app;
    });
    QImage image = frame_image();
    paint(window, image);
    for (auto _ : state) {
        app.update(view->editor, [](editor::CodeEditor& ed, App& app) { ed.key(key_x(), app); });
        paint(window, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    // The element typed into is coloured by its own parse before the frame;
    // the whole text's parse follows in slices between frames.
    state.counters["whole_parse_after_frame"] = view->editor->parsing() ? 1 : 0;
    app.close_window(window);
}
BENCHMARK(BM_CodeEditorKeystroke2MB)->Unit(benchmark::kMillisecond)->MinTime(2);

// What follows a keystroke between frames: the incremental parse of the whole
// 2 MB text after one typed character.
void BM_CodeEditorWholeParseAfterKeystroke2MB(benchmark::State& state) {
    env();
    editor::CodeEditor ed("xml", text_2mb());
    while (ed.parse_slice(1'000'000)) {
    }
    const std::size_t middle = ed.buffer().line_start(ed.buffer().line_count() / 2) + 8;
    ed.select(middle, middle);
    for (auto _ : state) {
        state.PauseTiming();
        ed.insert("x");
        state.ResumeTiming();
        while (ed.parse_slice(1'000'000)) {
        }
    }
}
BENCHMARK(BM_CodeEditorWholeParseAfterKeystroke2MB)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_QPlainTextEditKeystroke2MB(benchmark::State& state) {
    env();
    tovik_ui_bench::qt_text_widget_keystroke(state, text_2mb());
}
BENCHMARK(BM_QPlainTextEditKeystroke2MB)->Unit(benchmark::kMillisecond)->MinTime(2);

// The invoice written on one line of 100,000 characters, as a minified one
// arrives: a keystroke in its middle, with the frame that shows it.
void BM_CodeEditorKeystrokeOneLine100K(benchmark::State& state) {
    App& app = env().app();
    std::string text;
    for (char c : invoice_of_size(140'000))
        if (c != '\n' && (c != ' ' || (!text.empty() && text.back() != '>' && text.back() != ' ')))
            text += c;
    text.resize(text.rfind('>', 100'000) + 1);
    auto view = std::make_shared<EditorView>();
    view->editor = app.insert(editor::CodeEditor("xml", text));
    Window& window = app.open_window(FRAME, [view](Window&, App&) { return view; });
    app.update(view->editor, [](editor::CodeEditor& ed, App&) {
        while (ed.parse_slice(1'000'000)) {
        }
        const std::size_t middle = ed.buffer().size() / 2;
        ed.select(middle, middle);
        ed.reveal_cursor();
    });
    QImage image = frame_image();
    paint(window, image);
    const KeyEvent backspace{*Keystroke::parse("backspace"), ""};
    bool add = true;
    for (auto _ : state) {
        app.update(view->editor, [&](editor::CodeEditor& ed, App& app) {
            ed.key(add ? key_x() : backspace, app);
        });
        add = !add;
        paint(window, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    app.close_window(window);
}
BENCHMARK(BM_CodeEditorKeystrokeOneLine100K)->Unit(benchmark::kMillisecond)->MinTime(2);

// The sample invoice whose root start tag holds 65,000 namespace
// declarations, each with a value of `value_length` characters, all on the
// tag's one line (none: the sample itself, the anchor).
std::string invoice_with_declarations(std::size_t value_length) {
    std::ifstream in(TOVIK_ARTEFACTS_DIR
                     "/samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    if (value_length == 0) return text;
    std::string declarations;
    const std::string value(value_length, 'v');
    for (int i = 0; i < 65'000; ++i)
        declarations += " xmlns:ns" + std::to_string(i) + "=\"urn:x:" + value + "\"";
    const auto root = text.find("<Invoice");
    if (root != std::string::npos) text.insert(root + 8, declarations);
    return text;
}

// The frame that brings the root's line back into view after the view was at
// the end of the text, as scrolling or Ctrl-Home does: a line of megabytes
// costs what the part of it in sight costs.
void BM_CodeEditorLineOfDeclarationsComesIntoView(benchmark::State& state) {
    App& app = env().app();
    // Without the face's one advance every piece of the line is shaped.
    if (!app.text_system().ascii_advance(Font{"DejaVu Sans Mono", 13, 400})) {
        state.SkipWithError("DejaVu Sans Mono is not taken for monospaced");
        return;
    }
    const std::string text = invoice_with_declarations(static_cast<std::size_t>(state.range(0)));
    auto view = std::make_shared<EditorView>();
    view->editor = app.insert(editor::CodeEditor("xml", text));
    app.update(view->editor, [](editor::CodeEditor& ed, App&) {
        while (ed.parse_slice(1'000'000)) {
        }
    });
    Window& window = app.open_window(FRAME, [view](Window&, App&) { return view; });
    QImage image = frame_image();
    paint(window, image);
    for (auto _ : state) {
        state.PauseTiming();
        app.update(view->editor, [](editor::CodeEditor& ed, App&) { ed.set_scroll_offset(1e9f); });
        paint(window, image);
        app.update(view->editor, [](editor::CodeEditor& ed, App&) { ed.set_scroll_offset(0); });
        state.ResumeTiming();
        paint(window, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    app.close_window(window);
}
BENCHMARK(BM_CodeEditorLineOfDeclarationsComesIntoView)
    ->Arg(0)
    ->Arg(60)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_CodeEditorOpen10MB(benchmark::State& state) {
    App& app = env().app();
    const std::string& text = text_10mb();
    auto view = std::make_shared<EditorView>();
    view->editor = app.insert(editor::CodeEditor("xml", "<a/>"));
    Window& window = app.open_window(FRAME, [view](Window&, App&) { return view; });
    QImage image = frame_image();
    for (auto _ : state) {
        view->editor = app.insert(editor::CodeEditor("xml", text));
        paint(window, image);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        view->editor = app.insert(editor::CodeEditor("xml", "<a/>"));
        state.ResumeTiming();
    }
    app.close_window(window);
}
BENCHMARK(BM_CodeEditorOpen10MB)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_QPlainTextEditOpen10MB(benchmark::State& state) {
    env();
    const std::string& text = text_10mb();
    QImage image = frame_image();
    for (auto _ : state) {
        auto edit = std::make_unique<QPlainTextEdit>();
        edit->resize(static_cast<int>(FRAME.width), static_cast<int>(FRAME.height));
        edit->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
        edit->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        edit->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        edit.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QPlainTextEditOpen10MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
