// The anchor of the start benchmark: a bare QRasterWindow of the same size
// that reports its first painted frame the same way the program does.

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

#include <unistd.h>
#include <cstdlib>

namespace {
class Bare final : public QRasterWindow {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(0, 0, width(), height()), Qt::black);
        if (reported_) return;
        reported_ = true;
        if (const char* fd = std::getenv("TOVIK_FIRST_FRAME_FD")) {
            const char done = '1';
            if (::write(std::atoi(fd), &done, 1) < 0) return;
        }
    }

  private:
    bool reported_ = false;
};
}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    Bare window;
    window.resize(1100, 760);
    window.setTitle("MORVEL");
    window.show();
    return app.exec();
}
