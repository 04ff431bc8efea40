// Reads the X clipboard's text and writes it to standard output as UTF-8: the
// window runs it for a paste from another program, so that it does not stand
// still while that program sends a long text.

#include <QClipboard>
#include <QGuiApplication>

#include <unistd.h>

#include <cerrno>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
    const char* at = text.constData();
    auto left = static_cast<std::size_t>(text.size());
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 1;
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}
