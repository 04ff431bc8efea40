// One keystroke in a line input: the key event, the edit, and the frame that
// follows it (render, layout, paint with Qt into an image) in a window of
// 640 x 120 holding one input of some 60 characters; beside it QLineEdit taking
// the same keystroke and painting itself into an image.

#include "../qt/src/internal.hpp"

#include <tovik_ui/input.hpp>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <cstdlib>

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
