// One keystroke in a line input: the key event, the edit, and the frame that
// follows it (render, layout, paint with Qt into an image) in a window of
// 640 x 120 holding one input of some 60 characters; beside it QLineEdit taking
// the same keystroke and painting itself into an image. Then the same
// keystroke at the end of a value of 1,000, 10,000 and 100,000 characters,
// whose cost should not grow with the length, and a paste of such a value
// into an empty input with its frame, whose cost grows with it in proportion.

#include "../qt/src/internal.hpp"

#include <tovik_ui/input.hpp>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <tovik_common/utf8.hpp>

#include <cstdlib>
#include <string>

using namespace tovik_ui;

namespace {

const std::string TEXT = "Rechnung 2024-0815 an Müller & Söhne GmbH, Köln — Betrag 1.234,56 €";

tovik_ui_qt::Application& application() {
    static std::unique_ptr<tovik_ui_qt::Application> app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "tovik_ui_bench";
        static char* argv[] = {name, nullptr};
        return std::make_unique<tovik_ui_qt::Application>(
            argc, argv, [](std::string_view) { return std::nullopt; });
    }();
    return *app;
}

struct InputView final : View {
    Entity<TextInput> input;
    Element render(Window& w, App& app) override {
        return div()
            .size(percent(100))
            .padding(Edges::all(20))
            .flex_col()
            .child(text_input(input, w, app));
    }
};

void BM_LineInputKeystroke(benchmark::State& state) {
    App& app = application().app();
    auto view = std::make_shared<InputView>();
    view->input = TextInput::make(app, TEXT);
    Window& w = app.open_window({640, 120}, [&](Window&, App&) { return view; });
    QImage image(640, 120, QImage::Format_ARGB32_Premultiplied);
    auto frame = [&] {
        QPainter p(&image);
        tovik_ui_qt::detail::QtPainter painter(p, application().assets());
        w.draw(&painter);
    };
    frame();
    w.focus(view->input->focus_handle());
    frame();
    // Type and delete in turn, so that the text stays the same length.
    const KeyEvent typed{*Keystroke::parse("x"), "x"};
    const KeyEvent backspace{*Keystroke::parse("backspace"), ""};
    bool add = true;
    for (auto _ : state) {
        w.key_down(add ? typed : backspace);
        add = !add;
        frame();
    }
    app.close_window(w);
}
BENCHMARK(BM_LineInputKeystroke)->Unit(benchmark::kMicrosecond);

// TOVIK_BENCH_ITERATIONS fixes the iterations, so that two runs under
// callgrind differ by a known number of keystrokes.
void fixed_iterations(benchmark::internal::Benchmark* b) {
    if (const char* n = std::getenv("TOVIK_BENCH_ITERATIONS")) b->Iterations(std::atoi(n));
}

// A value of `n` characters: the short text over and over.
std::string long_value(std::size_t n) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t pos = 0; chars < n; ++chars) {
        const std::size_t len =
            tovik_common::utf8::lead_length(static_cast<unsigned char>(TEXT[pos]));
        out.append(TEXT, pos, len);
        pos = (pos + len) % TEXT.size();
    }
    return out;
}

// About `bytes` of words of letters drawn from a seed: every paste brings
// text the text system has not seen.
std::string fresh_value(std::size_t bytes, std::uint32_t seed) {
    std::string out;
    out.reserve(bytes);
    std::uint32_t x = seed * 2654435761u + 12345u;
    while (out.size() < bytes) {
        x = x * 1664525u + 1013904223u;
        out += (x >> 27) < 5 ? ' ' : static_cast<char>('a' + (x >> 24) % 26);
    }
    return out;
}

void BM_LineInputKeystrokeLong(benchmark::State& state) {
    App& app = application().app();
    auto view = std::make_shared<InputView>();
    view->input = TextInput::make(app, long_value(static_cast<std::size_t>(state.range(0))));
    Window& w = app.open_window({640, 120}, [&](Window&, App&) { return view; });
    QImage image(640, 120, QImage::Format_ARGB32_Premultiplied);
    auto frame = [&] {
        QPainter p(&image);
        tovik_ui_qt::detail::QtPainter painter(p, application().assets());
        w.draw(&painter);
    };
    w.focus(view->input->focus_handle());
    frame();
    // Each keystroke brings a text never seen before (typing at the end while
    // the first character goes, so the length stays): no frame is served
    // whole from the text system's cache.
    TextSystem& ts = app.text_system();
    std::uint32_t x = 1;
    for (auto _ : state) {
        state.PauseTiming();
        TextInput::edit(app, view->input, [&](EditBuffer& b) {
            b.select(ts, {0, 1});
            b.delete_forward(ts, Instant{});
            b.move(ts, Motion::TextEnd, false);
        });
        x = x * 1664525u + 1013904223u;
        const std::string typed(1, static_cast<char>('a' + (x >> 24) % 26));
        state.ResumeTiming();
        w.key_down({*Keystroke::parse(typed), typed});
        frame();
    }
    app.close_window(w);
}
BENCHMARK(BM_LineInputKeystrokeLong)
    ->Apply(fixed_iterations)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMicrosecond);

void BM_LineInputPaste(benchmark::State& state) {
    App& app = application().app();
    const std::string value = long_value(static_cast<std::size_t>(state.range(0)));
    auto view = std::make_shared<InputView>();
    view->input = TextInput::make(app, "");
    Window& w = app.open_window({640, 120}, [&](Window&, App&) { return view; });
    QImage image(640, 120, QImage::Format_ARGB32_Premultiplied);
    auto frame = [&] {
        QPainter p(&image);
        tovik_ui_qt::detail::QtPainter painter(p, application().assets());
        w.draw(&painter);
    };
    w.focus(view->input->focus_handle());
    frame();
    const KeyEvent paste{*Keystroke::parse("ctrl-v"), ""};
    std::uint32_t round = 0;
    for (auto _ : state) {
        // A value the text system has not shaped before, as a new paste is.
        state.PauseTiming();
        TextInput::set_text(app, view->input, "");
        app.platform().write_clipboard(fresh_value(value.size(), round++));
        frame();
        state.ResumeTiming();
        w.key_down(paste);
        frame();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    app.close_window(w);
}
BENCHMARK(BM_LineInputPaste)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_QLineEditKeystroke(benchmark::State& state) {
    application();
    QLineEdit edit;
    edit.resize(600, 32);
    edit.setText(QString::fromStdString(TEXT));
    QImage image(640, 120, QImage::Format_ARGB32_Premultiplied);
    edit.render(&image);
    bool add = true;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, add ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                        add ? QStringLiteral("x") : QString());
        QApplication::sendEvent(&edit, &press);
        add = !add;
        edit.render(&image);
    }
}
BENCHMARK(BM_QLineEditKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
