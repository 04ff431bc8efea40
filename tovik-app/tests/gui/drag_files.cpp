// A drag source for the window test: a small window titled "drag-files" that,
// when pressed, drags the files named on the command line as a URL list
// ("text/uri-list") until the button is released, then prints how the drop
// was taken ("copy", "move", "link" or "ignored") and ends. The drag goes
// through the platform's own protocol (XDND on X11), as from a file manager.
// Usage: drag_files FILE...

#include <QDrag>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

const char* said(Qt::DropAction action) {
    switch (action) {
        case Qt::CopyAction:
            return "copy";
        case Qt::MoveAction:
            return "move";
        case Qt::LinkAction:
            return "link";
        default:
            return "ignored";
    }
}

class Source final : public QRasterWindow {
  public:
    explicit Source(QList<QUrl> urls) : urls_(std::move(urls)) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(QPoint(0, 0), size()), QColor(0x30, 0x80, 0xd0));
    }
    void mousePressEvent(QMouseEvent*) override {
        if (started_) return;
        started_ = true;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(urls_);
        drag->setMimeData(data);
        const Qt::DropAction taken = drag->exec(Qt::CopyAction);
        std::printf("%s\n", said(taken));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QGuiApplication::quit);
    }

  private:
    QList<QUrl> urls_;
    bool started_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i)
        urls.push_back(
            QUrl::fromLocalFile(QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath()));
    Source source(urls);
    source.setTitle("drag-files");
    source.resize(80, 80);
    source.setPosition(0, 0);
    source.show();
    return QGuiApplication::exec();
}
