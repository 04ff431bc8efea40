// A keystroke in the XML view of a 2 MB invoice to its painted 1440×900 frame
// (the key through the window, the edit, the re-parse of the element typed
// into, the layout of the lines in view, the paint into an image), beside Qt's
// own text widget taking the same keystroke on the same text and painting it.
// QtWidgets appear here only as the anchor of the comparison.

#include <tovik_document_view_xml/grammar.hpp>
#include <tovik_document_view_xml/xml.hpp>

#include <tovik_ui_qt/qt.hpp>

#include "internal.hpp"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using tovik_ui::App;
constexpr tovik_ui::Size FRAME{1440, 900};

// The sample invoice with its invoice lines repeated until the text has `size` bytes.
std::string invoice_of(std::size_t size) {
    std::ifstream in(TOVIK_ARTEFACTS_DIR
                     "/samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string one = ss.str();
    const auto from = one.find("<cac:InvoiceLine>");
    const auto to = one.rfind("</cac:InvoiceLine>") + std::string("</cac:InvoiceLine>").size();
    std::string out = one.substr(0, from);
    while (out.size() < size) out += one.substr(from, to - from);
    out += one.substr(to);
    return out;
}

const std::string& text_2mb() {
    static const std::string t = invoice_of(2'000'000);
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

QImage frame_image() {
    return QImage(static_cast<int>(FRAME.width), static_cast<int>(FRAME.height),
                  QImage::Format_ARGB32_Premultiplied);
}

void paint(tovik_ui::Window& window, QImage& image) {
    QPainter p(&image);
    const tovik_ui_qt::AssetSource assets;
    tovik_ui_qt::detail::QtPainter painter(p, assets);
    window.draw(&painter);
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
    QPlainTextEdit edit;
    edit.resize(static_cast<int>(FRAME.width), static_cast<int>(FRAME.height));
    edit.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    edit.setPlainText(QString::fromStdString(text_2mb()));
    QTextCursor c(edit.document()->findBlockByNumber(edit.document()->blockCount() / 2));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 8);
    edit.setTextCursor(c);
    edit.ensureCursorVisible();
    QImage image = frame_image();
    edit.render(&image);
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(&edit, &press);
        edit.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QPlainTextEditKeystroke2MB)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
