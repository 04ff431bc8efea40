#pragma once

// What the keystroke benchmarks over Qt painting share: the invoice text of a
// given size, the 1440×900 frame painted as the real window paints it, and Qt's
// own text widget taking a keystroke on the same text, the anchor of the
// comparison. QtWidgets appear here only for that anchor.

#include <tovik_ui/window.hpp>
#include <tovik_ui_qt/qt.hpp>

#include "internal.hpp"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

namespace tovik_ui_bench {

inline constexpr tovik_ui::Size FRAME{1440, 900};

// The sample invoice with its invoice lines repeated until the text has `size` bytes.
inline std::string invoice_of_size(std::size_t size) {
    std::ifstream in(TOVIK_ARTEFACTS_DIR
                     "/samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string one = ss.str();
    const auto from = one.find("<cac:InvoiceLine>");
    const auto to = one.rfind("</cac:InvoiceLine>") + std::string("</cac:InvoiceLine>").size();
    if (from == std::string::npos || to < from) return one;
    std::string out = one.substr(0, from);
    while (out.size() < size) out += one.substr(from, to - from);
    out += one.substr(to);
    return out;
}

inline QImage frame_image() {
    return QImage(static_cast<int>(FRAME.width), static_cast<int>(FRAME.height),
                  QImage::Format_ARGB32_Premultiplied);
}

// Paints one frame of the window into the image, as the real window does.
inline void paint(tovik_ui::Window& window, QImage& image) {
    QPainter p(&image);
    const tovik_ui_qt::AssetSource assets;
    tovik_ui_qt::detail::QtPainter painter(p, assets);
    window.draw(&painter);
}

// Qt's text widget over the text, the cursor in the middle line, taking an "x"
// and painting the frame on every iteration. The Qt application must exist.
inline void qt_text_widget_keystroke(benchmark::State& state, const std::string& text) {
    QPlainTextEdit edit;
    edit.resize(static_cast<int>(FRAME.width), static_cast<int>(FRAME.height));
    edit.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    edit.setPlainText(QString::fromStdString(text));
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

}  // namespace tovik_ui_bench
