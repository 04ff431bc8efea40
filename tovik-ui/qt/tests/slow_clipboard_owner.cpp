// Holds the X clipboard with the text of its first argument and answers each
// request for it only after the milliseconds of its second: a program that is
// slow to send what it holds. Prints "ready" once it holds the clipboard.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

class SlowText final : public QMimeData {
  public:
    SlowText(QString text, int delay_ms) : text_(std::move(text)), delay_ms_(delay_ms) {}
    QStringList formats() const override { return {"text/plain"}; }
    bool hasFormat(const QString& type) const override { return type == "text/plain"; }

  protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
        if (type != "text/plain") return {};
        QThread::msleep(static_cast<unsigned long>(delay_ms_));
        return text_;
    }

  private:
    QString text_;
    int delay_ms_;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) return 2;
    QGuiApplication::clipboard()->setMimeData(
        new SlowText(QString::fromUtf8(argv[1]), std::atoi(argv[2])));
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
