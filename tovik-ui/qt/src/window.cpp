#include "internal.hpp"

#include <tovik_ui_qt/keys.hpp>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRasterWindow>
#include <QStyleHints>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <sys/prctl.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <thread>
#include <unordered_map>

namespace tovik_ui_qt {

using namespace tovik_ui;

namespace {

Qt::CursorShape qcursor(Cursor c) {
    switch (c) {
        case Cursor::PointingHand:
            return Qt::PointingHandCursor;
        case Cursor::ResizeColumn:
            return Qt::SplitHCursor;
        case Cursor::ResizeRow:
            return Qt::SplitVCursor;
        case Cursor::Text:
            return Qt::IBeamCursor;
        case Cursor::OpenHand:
            return Qt::OpenHandCursor;
        default:
            return Qt::ArrowCursor;
    }
}

// Frames: a frame request marks the whole window dirty and asks Qt to paint it
// (a bare requestUpdate() of a QRasterWindow paints nothing when nothing is
// dirty). A request made while a frame is being drawn (an animation that still
// moves) is answered once that frame is on screen, paced to the frame interval,
// so a running animation is drawn frame by frame and an idle window draws
// nothing.
class QtWindow final : public QRasterWindow {
  public:
    QtWindow(Application& owner, tovik_ui::Window& w, std::function<void()> schedule)
        : owner_(owner), window_(w), schedule_(std::move(schedule)) {
        next_frame_.setSingleShot(true);
        next_frame_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&next_frame_, &QTimer::timeout, [this] { update(); });
    }
    tovik_ui::Window& model() { return window_; }

    void frame_requested() {
        if (painting_ || next_frame_.isActive()) return;
        update();
    }

    // A part that moves by the clock alone is painted again from the tree on
    // screen; a frame on its way paints everything anyway.
    void repaint_requested(tovik_ui::Rect r) {
        if (window_.needs_frame()) return;
        const int left = static_cast<int>(std::floor(r.left())) - 1;
        const int top = static_cast<int>(std::floor(r.top())) - 1;
        const int right = static_cast<int>(std::ceil(r.right())) + 1;
        const int bottom = static_cast<int>(std::ceil(r.bottom())) + 1;
        region_pending_ = true;
        update(QRect(left, top, right - left, bottom - top));
    }

    // After an event: run what became due, arm the timer for the next deadline
    // and draw again when asked to.
    void pump() {
        schedule_();
        if (window_.needs_frame()) frame_requested();
        setCursor(QCursor(qcursor(window_.cursor())));
        // The input method follows the focused element: on or off, and its caret.
        const bool takes_text = window_.accepts_text_input();
        if (takes_text != takes_text_) {
            takes_text_ = takes_text;
            QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImCursorRectangle);
        } else if (takes_text) {
            QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
        }
    }

  protected:
    void paintEvent(QPaintEvent* e) override {
        if (region_pending_ && !window_.needs_frame()) {
            region_pending_ = false;
            painting_ = true;
            {
                QPainter p(this);
                detail::QtPainter painter(p, owner_.assets());
                const QRect r = e->rect();
                window_.paint_region(painter, {{static_cast<float>(r.x()), static_cast<float>(r.y())},
                                               {static_cast<float>(r.width()),
                                                static_cast<float>(r.height())}});
            }
            painting_ = false;
            schedule_();
            return;
        }
        region_pending_ = false;
        frame_clock_.start();
        painting_ = true;
        {
            QPainter p(this);
            window_.set_scale_factor(static_cast<float>(devicePixelRatio()));
            detail::QtPainter painter(p, owner_.assets());
            window_.draw(&painter);
        }
        schedule_();
        painting_ = false;
        // Something still moves, or changed meanwhile: the next frame follows
        // one interval after this one began.
        if (window_.needs_frame()) {
            const auto spent = static_cast<int>(frame_clock_.elapsed());
            next_frame_.start(std::max(0, FRAME_INTERVAL_MS - spent));
        }
    }
    void resizeEvent(QResizeEvent*) override {
        window_.resize({static_cast<float>(width()), static_cast<float>(height())});
        pump();
    }
    void mousePressEvent(QMouseEvent* e) override {
        window_.mouse_down(point(e), button(e), modifiers(e->modifiers()));
        pump();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        window_.mouse_up(point(e), button(e));
        pump();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        window_.mouse_move(point(e));
        pump();
    }
    void wheelEvent(QWheelEvent* e) override {
        ScrollEvent ev;
        ev.position = {static_cast<float>(e->position().x()),
                       static_cast<float>(e->position().y())};
        ev.modifiers = modifiers(e->modifiers());
        if (!e->pixelDelta().isNull()) {
            ev.dx = static_cast<float>(-e->pixelDelta().x());
            ev.dy = static_cast<float>(-e->pixelDelta().y());
        } else {
            // One notch is 120 eighths of a degree and scrolls the platform's lines.
            const float lines =
                static_cast<float>(QGuiApplication::styleHints()->wheelScrollLines());
            ev.in_lines = true;
            ev.dx = static_cast<float>(-e->angleDelta().x()) / 120.f * lines;
            ev.dy = static_cast<float>(-e->angleDelta().y()) / 120.f * lines;
        }
        window_.scroll(ev);
        pump();
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Leave) {
            window_.mouse_leave();
            pump();
        } else if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            // Entering, Qt sends the enter and then a move; both are answered.
            auto* d = static_cast<QDragMoveEvent*>(e);
            if (e->type() == QEvent::DragEnter) {
                auto files = local_files(d->mimeData());
                if (files.paths.empty()) {
                    d->ignore();
                    return true;
                }
                window_.files_enter(point(d), std::move(files));
            } else {
                if (!window_.drag_payload<ExternalFiles>()) {
                    d->ignore();
                    return true;
                }
                window_.files_move(point(d));
            }
            d->setDropAction(Qt::CopyAction);
            d->accept();
            pump();
            return true;
        } else if (e->type() == QEvent::DragLeave) {
            window_.files_leave();
            pump();
            e->accept();
            return true;
        } else if (e->type() == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(e);
            if (window_.files_drop(point(d))) {
                d->setDropAction(Qt::CopyAction);
                d->accept();
            } else {
                d->ignore();
            }
            pump();
            return true;
        } else if (e->type() == QEvent::InputMethodQuery) {
            auto* q = static_cast<QInputMethodQueryEvent*>(e);
            if (q->queries() & Qt::ImEnabled)
                q->setValue(Qt::ImEnabled, window_.accepts_text_input());
            if (q->queries() & Qt::ImCursorRectangle) {
                const auto r = window_.input_caret().value_or(tovik_ui::Rect{});
                q->setValue(Qt::ImCursorRectangle,
                            QRectF(r.left(), r.top(), r.size.width, r.size.height));
            }
            q->accept();
            return true;
        } else if (e->type() == QEvent::InputMethod) {
            auto* im = static_cast<QInputMethodEvent*>(e);
            InputMethodEvent ev;
            ev.commit = im->commitString().toStdString();
            ev.preedit = im->preeditString().toStdString();
            for (const auto& a : im->attributes())
                if (a.type == QInputMethodEvent::Cursor)
                    ev.preedit_cursor = im->preeditString().left(a.start).toUtf8().size();
            window_.input_method(ev);
            pump();
            e->accept();
            return true;
        }
        return QRasterWindow::event(e);
    }
    void closeEvent(QCloseEvent* e) override {
        if (window_.close_guard && !window_.close_guard(window_, window_.app())) {
            e->ignore();
            pump();
            return;
        }
        QRasterWindow::closeEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        window_.key_down(key_event(e->key(), static_cast<unsigned>(e->modifiers().toInt()),
                                   e->text().toStdString()));
        pump();
    }

  private:
    // About 60 frames a second while something moves.
    static constexpr int FRAME_INTERVAL_MS = 16;

    static Point point(QMouseEvent* e) {
        return {static_cast<float>(e->position().x()), static_cast<float>(e->position().y())};
    }
    static Point point(QDropEvent* e) {
        return {static_cast<float>(e->position().x()), static_cast<float>(e->position().y())};
    }
    // The local files of a drag's URL list ("text/uri-list"); other URLs are
    // left out.
    static ExternalFiles local_files(const QMimeData* data) {
        ExternalFiles files;
        if (!data || !data->hasUrls()) return files;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) files.paths.push_back(url.toLocalFile().toStdString());
        return files;
    }
    static Modifiers modifiers(Qt::KeyboardModifiers m) {
        return {m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier),
                m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::MetaModifier)};
    }
    static int button(QMouseEvent* e) {
        return e->button() == Qt::LeftButton ? 0 : e->button() == Qt::RightButton ? 1 : 2;
    }

    Application& owner_;
    tovik_ui::Window& window_;
    std::function<void()> schedule_;
    bool painting_ = false;
    bool region_pending_ = false;
    bool takes_text_ = false;
    QTimer next_frame_;
    QElapsedTimer frame_clock_;
};

// The program that reads the X clipboard for a paste: beside this program's
// own file, or where TOVIK_CLIPBOARD_READER names it. Empty when there is none.
QString clipboard_reader() {
    if (const char* chosen = std::getenv("TOVIK_CLIPBOARD_READER"); chosen && *chosen)
        return QString::fromLocal8Bit(chosen);
    const QString beside = QCoreApplication::applicationDirPath() + "/tovik-clipboard";
    return QFileInfo(beside).isExecutable() ? beside : QString();
}

class QtPlatform final : public Platform {
  public:
    std::unordered_map<const Window*, QtWindow*> windows;
    // Runs what became due after a paste was handed over.
    std::function<void()> after;

    ~QtPlatform() override { drop_reads(); }

    // Ends a read still under way; the pastes that wait for it are dropped.
    void drop_reads() {
        if (reading_) reading_->disconnect();
        reading_.reset();
        waiting_.clear();
    }

    void write_clipboard(std::string text) override {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    }
    std::string read_clipboard() override {
        return QGuiApplication::clipboard()->text().toStdString();
    }
    // The toolkit reads another program's X clipboard synchronously: the
    // window would stand still while that program sends its text (seconds for
    // megabytes from some programs, up to the toolkit's timeout from one that
    // does not answer). A separate small process reads it instead and the
    // text is taken when it exits. What this program holds itself, and every
    // platform but X, is read at once.
    void read_clipboard_then(std::function<void(std::string)> then) override {
        waiting_.push_back(std::move(then));
        if (!reading_) serve();
    }
    std::optional<std::string> pick_file(std::string_view title) override {
        const QString f = QFileDialog::getOpenFileName(
            nullptr, QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
        if (f.isEmpty()) return std::nullopt;
        return f.toStdString();
    }
    void start_window_move(Window& w) override {
        if (auto it = windows.find(&w); it != windows.end()) it->second->startSystemMove();
    }
    void request_frame(Window& w) override {
        if (auto it = windows.find(&w); it != windows.end()) it->second->frame_requested();
    }
    void request_repaint(Window& w, tovik_ui::Rect r) override {
        if (auto it = windows.find(&w); it != windows.end()) it->second->repaint_requested(r);
    }
    void raise_window(Window& w) override {
        auto it = windows.find(&w);
        if (it == windows.end()) return;
        it->second->raise();
        it->second->requestActivate();
    }

  private:
    // Hands the waiting pastes over in turn, each with the clipboard as it is
    // at its turn; stops at one that waits for the reading process.
    void serve() {
        while (!waiting_.empty() && !reading_) {
            const QString reader = clipboard_reader();
            if (QGuiApplication::platformName() != "xcb" ||
                QGuiApplication::clipboard()->ownsClipboard() || reader.isEmpty() || !start(reader))
                hand_over(read_clipboard());
        }
    }

    bool start(const QString& reader) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("TOVIK_CLIPBOARD_READER");
        process->setProcessEnvironment(env);
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        // It ends with this program, however this program ends.
        process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        QObject::connect(
            process.get(), &QProcess::finished, [this](int code, QProcess::ExitStatus status) {
                const bool read = status == QProcess::NormalExit && code == 0;
                QByteArray bytes = read ? reading_->readAllStandardOutput() : QByteArray();
                // Deleted once this signal has returned.
                reading_.release()->deleteLater();
                // A reader that failed leaves the paste to the toolkit's own read.
                hand_over(read ? bytes.toStdString() : read_clipboard());
                serve();
                if (after) after();
            });
        process->start(reader, {});
        if (!process->waitForStarted(2000)) return false;
        reading_ = std::move(process);
        return true;
    }

    void hand_over(std::string text) {
        auto then = std::move(waiting_.front());
        waiting_.pop_front();
        then(std::move(text));
    }

    std::deque<std::function<void(std::string)>> waiting_;
    std::unique_ptr<QProcess> reading_;
};

}  // namespace

struct Application::Impl {
    std::unique_ptr<QApplication> qt;
    // Reads the system's font list while the first frame is being prepared;
    // the first text shaped waits for it. Ends before the application does.
    std::jthread fonts;
    AssetSource assets;
    std::shared_ptr<QtPlatform> platform = std::make_shared<QtPlatform>();
    std::unique_ptr<App> app;
    std::vector<std::unique_ptr<QtWindow>> windows;
    QTimer timer;

    void schedule() {
        app->run_until_idle();
        for (auto& w : windows)
            if (w->model().needs_frame()) w->frame_requested();
        if (auto next = app->next_deadline()) {
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(*next - app->now()).count();
            timer.start(static_cast<int>(std::clamp<long long>(ms, 0, 1'000'000)));
        } else {
            timer.stop();
        }
    }
};

Application::Application(int& argc, char** argv, AssetSource assets)
    : impl_(std::make_unique<Impl>()) {
    impl_->qt = std::make_unique<QApplication>(argc, argv);
    impl_->fonts = std::jthread([] { QFontDatabase::families(); });
    impl_->assets = std::move(assets);
    impl_->app =
        std::make_unique<App>(std::make_shared<SystemClock>(), impl_->platform, text_system());
    impl_->platform->after = [this] { impl_->schedule(); };
    impl_->timer.setSingleShot(true);
    QObject::connect(&impl_->timer, &QTimer::timeout, [this] { impl_->schedule(); });
    // Background results wake the loop from their own thread.
    impl_->app->set_waker([this] {
        QMetaObject::invokeMethod(
            impl_->qt.get(), [this] { impl_->schedule(); }, Qt::QueuedConnection);
    });
    // After every event, run what became due and arm the timer again.
    QObject::connect(impl_->qt.get(), &QGuiApplication::focusWindowChanged,
                     [this] { impl_->schedule(); });
}

Application::~Application() {
    impl_->timer.stop();
    impl_->platform->drop_reads();
    impl_->windows.clear();
    impl_->app.reset();
}

App& Application::app() { return *impl_->app; }

const AssetSource& Application::assets() const { return impl_->assets; }

Window& Application::open_window(Size size, std::string title,
                                 std::function<AnyView(Window&, App&)> root) {
    Window& w = impl_->app->open_window(size, std::move(root));
    auto qw = std::make_unique<QtWindow>(*this, w, [this] { impl_->schedule(); });
    qw->setTitle(QString::fromStdString(title));
    qw->resize(static_cast<int>(size.width), static_cast<int>(size.height));
    impl_->platform->windows[&w] = qw.get();
    qw->show();
    impl_->windows.push_back(std::move(qw));
    impl_->schedule();
    return w;
}

void Application::close_window(Window& w) {
    auto it = impl_->platform->windows.find(&w);
    if (it == impl_->platform->windows.end()) return;
    it->second->hide();
    QMetaObject::invokeMethod(
        impl_->qt.get(),
        [this, target = &w] {
            auto found = impl_->platform->windows.find(target);
            if (found == impl_->platform->windows.end()) return;
            QtWindow* qw = found->second;
            impl_->platform->windows.erase(found);
            std::erase_if(impl_->windows, [qw](const auto& p) { return p.get() == qw; });
            impl_->app->close_window(*target);
        },
        Qt::QueuedConnection);
}

std::uint64_t Application::native_id(const Window& w) const {
    auto it = impl_->platform->windows.find(&w);
    return it == impl_->platform->windows.end() ? 0
                                                : static_cast<std::uint64_t>(it->second->winId());
}

bool Application::exposed(const Window& w) const {
    auto it = impl_->platform->windows.find(&w);
    return it != impl_->platform->windows.end() && it->second->isExposed();
}

int Application::run() {
    impl_->schedule();
    return QApplication::exec();
}

void Application::process_events(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        impl_->schedule();
    }
}

bool Image::save_png(const std::string& path) const {
    QImage img(reinterpret_cast<const uchar*>(argb.data()), width, height, width * 4,
               QImage::Format_ARGB32);
    return img.save(QString::fromStdString(path), "PNG");
}

Image render(Window& window, const AssetSource& assets, float scale) {
    const int w = static_cast<int>(std::lround(window.size().width * scale));
    const int h = static_cast<int>(std::lround(window.size().height * scale));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        detail::QtPainter painter(p, assets);
        window.set_scale_factor(scale);
        window.draw(&painter);
    }
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    Image out{
        w, h,
        std::vector<std::uint32_t>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h))};
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(plain.constScanLine(y));
        std::copy(line, line + w, out.argb.begin() + static_cast<std::ptrdiff_t>(y) * w);
    }
    return out;
}

}  // namespace tovik_ui_qt
