// Watches the X screen for the real-window test: takes pictures of the whole
// screen through Qt and answers one line per command read from stdin.
//
//   act MS N BOXES CMD...
//                   take a picture, run CMD, then poll until a pixel of each of
//                   the N boxes (X0 Y0 X1 Y1 each) differs or MS milliseconds
//                   have passed since CMD was started: "changed F/L... D S C"
//                   (for each box the ms from the start of CMD to its first and
//                   its latest change, D
//                   the ms since CMD ended, S its exit status, C the ms CMD
//                   took) or "unchanged ..."
//   after MS N BOXES CMD...
//                   the same with the deadline counted from the end of CMD
//   wait MS N BOXES the same against the last picture, without a command
//   mark            takes the picture later commands compare with: "marked"
//   save PATH       writes the current screen as PNG: "saved"
//   pixel X Y       "R G B" of the current screen
//   moving MS X0 Y0 X1 Y1
//                   watches the box for MS milliseconds: "X0 Y0 X1 Y1", the
//                   bounds of the pixels that changed meanwhile, or "none"
//   edge X Y        how far down from (X, Y) column X stands out from column
//                   X - 5 (the length of a box's left edge)
//   quit

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

QImage grab() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

bool differs(const QImage& a, const QImage& b, const Box& box) {
    if (a.size() != b.size()) return true;
    const int x0 = std::max(0, box.x0), x1 = std::min(a.width() - 1, box.x1);
    const int y0 = std::max(0, box.y0), y1 = std::min(a.height() - 1, box.y1);
    for (int y = y0; y <= y1; ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = x0; x <= x1; ++x)
            if (la[x] != lb[x]) return true;
    }
    return false;
}

// Polls, while `run` (if any) runs and after, until every box differs from
// `before` or `ms` have passed since `since` (or, with `deadline_from_end`,
// since the command ended). Answers "changed" when all changed, else
// "unchanged", then for each box the times of its first and its latest change
// since `since` as "FIRST/LATEST" (-1: none), the time since the command ended,
// its exit status and how long it took.
std::string poll(const QImage& before, const std::vector<Box>& boxes, QProcess* run,
                 bool deadline_from_end, int ms) {
    QElapsedTimer since, ended;
    since.start();
    qint64 took = 0;
    int status = 0;
    std::vector<qint64> first(boxes.size(), -1), latest(boxes.size(), -1);
    QImage previous = before;
    while (true) {
        if (!ended.isValid() &&
            (!run || run->waitForFinished(0) || run->state() == QProcess::NotRunning)) {
            ended.start();
            took = since.elapsed();
            if (run) status = run->exitStatus() == QProcess::NormalExit ? run->exitCode() : -1;
        }
        const QImage now = grab();
        const auto t = since.elapsed();
        bool all = true;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (first[i] < 0 && differs(before, now, boxes[i])) first[i] = t;
            if (differs(previous, now, boxes[i])) latest[i] = t;
            all = all && first[i] >= 0;
        }
        previous = now;
        const bool done = ended.isValid();
        const auto d = done ? ended.elapsed() : 0;
        if (done && (all || (deadline_from_end ? d : t) > ms)) {
            std::string out = all ? "changed" : "unchanged";
            for (std::size_t i = 0; i < boxes.size(); ++i)
                out += ' ' + std::to_string(first[i]) + '/' + std::to_string(latest[i]);
            return out + ' ' + std::to_string(d) + ' ' + std::to_string(status) + ' ' +
                   std::to_string(took);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication qt(argc, argv);
    QImage last = grab();
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        std::string answer;
        if (command == "act" || command == "after" || command == "wait") {
            int ms = 0;
            std::size_t count = 0;
            in >> ms >> count;
            std::vector<Box> boxes(count);
            for (Box& box : boxes) in >> box.x0 >> box.y0 >> box.x1 >> box.y1;
            std::string rest;
            std::getline(in, rest);
            QProcess run;
            if (command != "wait") {
                last = grab();
                QStringList args = QProcess::splitCommand(QString::fromStdString(rest));
                const QString program = args.isEmpty() ? QString() : args.takeFirst();
                // The command's output would mix with the answers: only its
                // errors pass through.
                run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                run.setStandardOutputFile(QProcess::nullDevice());
                run.start(program, args);
                run.waitForStarted(-1);
            }
            answer = poll(last, boxes, command != "wait" ? &run : nullptr, command == "after", ms);
            last = grab();
        } else if (command == "mark") {
            last = grab();
            answer = "marked";
        } else if (command == "save") {
            std::string path;
            in >> path;
            last = grab();
            answer = last.save(QString::fromStdString(path), "PNG") ? "saved" : "not saved";
        } else if (command == "pixel") {
            int x = 0, y = 0;
            in >> x >> y;
            last = grab();
            const QRgb p = last.pixel(x, y);
            answer = std::to_string(qRed(p)) + ' ' + std::to_string(qGreen(p)) + ' ' +
                     std::to_string(qBlue(p));
        } else if (command == "moving") {
            int ms = 0;
            Box box;
            in >> ms >> box.x0 >> box.y0 >> box.x1 >> box.y1;
            QElapsedTimer since;
            since.start();
            QImage previous = grab();
            Box moved{box.x1 + 1, box.y1 + 1, box.x0 - 1, box.y0 - 1};
            while (since.elapsed() < ms) {
                const QImage now = grab();
                for (int y = std::max(0, box.y0); y <= std::min(now.height() - 1, box.y1); ++y)
                    for (int x = std::max(0, box.x0); x <= std::min(now.width() - 1, box.x1); ++x)
                        if (now.pixel(x, y) != previous.pixel(x, y)) {
                            moved.x0 = std::min(moved.x0, x);
                            moved.y0 = std::min(moved.y0, y);
                            moved.x1 = std::max(moved.x1, x);
                            moved.y1 = std::max(moved.y1, y);
                        }
                previous = now;
            }
            last = previous;
            answer = moved.x0 > moved.x1
                         ? "none"
                         : std::to_string(moved.x0) + ' ' + std::to_string(moved.y0) + ' ' +
                               std::to_string(moved.x1) + ' ' + std::to_string(moved.y1);
        } else if (command == "edge") {
            int x = 0, y = 0;
            in >> x >> y;
            last = grab();
            int bottom = y;
            auto on_edge = [&](int yy) {
                return x >= 5 && !near(last.pixel(x, yy), last.pixel(x - 5, yy), 2);
            };
            while (bottom + 1 < last.height() && on_edge(bottom + 1)) ++bottom;
            answer = std::to_string(bottom - y);
        } else if (command == "quit") {
            break;
        } else {
            answer = "unknown command";
        }
        std::cout << answer << std::endl;
    }
    return 0;
}
