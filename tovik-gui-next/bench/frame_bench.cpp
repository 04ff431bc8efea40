// One frame of a form of 200 labelled fields (400 text lines) in a 1440 x 900
// window: build, lay out and paint into an image; beside it the same 400 lines
// drawn directly with QPainter, and the layout alone.

#include "gallery.hpp"

#include "../../tovik-ui/qt/src/internal.hpp"

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_designsystem/start.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <tovik_ui/layout.hpp>

#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstdlib>

using namespace tovik_ui;

namespace {

constexpr int FIELDS = 200;

tovik_ui_qt::Application& application() {
    static std::unique_ptr<tovik_ui_qt::Application> app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "tovik_gui_next_bench";
        static char* argv[] = {name, nullptr};
        auto a = tovik_designsystem::start::app(argc, argv);
        tovik_designsystem::init(a->app());
        return a;
    }();
    return *app;
}

struct Form final : View {
    Element render(Window&, App& a) override { return tovik_gui_next::gallery::form(a, FIELDS); }
};

void BM_FormFrame(benchmark::State& state) {
    auto& application_ = application();
    auto view = std::make_shared<Form>();
    Window& w = application_.app().open_window({1440, 900}, [&](Window&, App&) { return view; });
    QImage image(1440, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        tovik_ui_qt::detail::QtPainter painter(p, application_.assets());
        w.draw(&painter);
    }
    application_.app().close_window(w);
}

void BM_FormLayoutOnly(benchmark::State& state) {
    auto& a = application().app();
    auto ts = tovik_ui_qt::text_system();
    for (auto _ : state) {
        Element tree = tovik_gui_next::gallery::form(a, FIELDS);
        layout_tree(tree, {1440, 900}, *ts, TextStyle{});
        benchmark::DoNotOptimize(tree.bounds);
    }
}

// The anchor: the same 400 texts drawn straight with QPainter at the same places.
void BM_Direct400TextLines(benchmark::State& state) {
    application();
    QImage image(1440, 900, QImage::Format_ARGB32_Premultiplied);
    QFont small("Inter"), big("Inter");
    small.setPixelSize(11);
    big.setPixelSize(12);
    std::vector<QString> labels, values;
    for (int i = 0; i < FIELDS; ++i) {
        labels.push_back(QStringLiteral("BT-%1 Field").arg(i + 1));
        values.push_back(QStringLiteral("Value %1").arg(i * 37 % 1000));
    }
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(8, 9, 13));
        p.setPen(QColor(200, 200, 210));
        for (int i = 0; i < FIELDS; ++i) {
            const int col = i / 50, row = i % 50;
            const int x = 16 + col * 354, y = 16 + row * 18 + 12;
            p.setFont(small);
            p.drawText(x, y, labels[static_cast<std::size_t>(i)]);
            p.setFont(big);
            p.drawText(x + 118, y, values[static_cast<std::size_t>(i)]);
        }
    }
}

}  // namespace

BENCHMARK(BM_FormFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormLayoutOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Direct400TextLines)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
