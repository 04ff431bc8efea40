// The program: the platform application, the start-up sequence and the run.

#include <tovik_app/detach.hpp>
#include <tovik_app/start.hpp>
#include <tovik_common/large.hpp>
#include <tovik_common/priority.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_designsystem/start.hpp>
#include <tovik_document/file.hpp>
#include <tovik_document_fields/fields.hpp>
#include <tovik_document_view_commands/catalogue.hpp>
#include <tovik_document_view_xml/xml.hpp>
#include <tovik_mcp/http.hpp>
#include <tovik_validation/pool.hpp>
#include <tovik_validation/prepare.hpp>
#include <tovik_validation_verify/verify.hpp>

#include <pdf_render/render.hpp>

#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

#include <malloc.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <thread>

namespace tovik_app::start {

namespace {

// The main window's root: the application object's frame; after the first
// frame that shows the documents the program was started on (a frame drawn
// while one is still being read does not count) it tells a waiting benchmark,
// when one handed a descriptor over.
class MainRoot final : public tovik_ui::View {
  public:
    explicit MainRoot(Entity<TovikApp> object) : root_(std::move(object)) {}
    tovik_ui::Element render(Window& window, App& app) override {
        const auto& tabs = root_.object()->tabs;
        const bool read =
            std::ranges::all_of(tabs, [](const Tab& t) { return t.document->loaded; });
        if (!reported_ && read) {
            reported_ = true;
            if (const char* fd = std::getenv("TOVIK_FIRST_FRAME_FD")) {
                const int out = std::atoi(fd);
                app.spawn([out](App&) {
                    const char done = '1';
                    if (::write(out, &done, 1) < 0) return;
                    ::close(out);
                });
            }
        }
        return root_.render(window, app);
    }

  private:
    Root root_;
    bool reported_ = false;
};

// The program's own mark as the window icon: a ring and an open stroke.
QIcon mark() {
    QPixmap picture(128, 128);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x15, 0x1a, 0x24));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 4, 120, 120), 28, 28);
    QPen ink(QColor(0x4f, 0xd1, 0xc5), 10, Qt::SolidLine, Qt::RoundCap);
    p.setPen(ink);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(28, 28, 72, 72));
    p.drawLine(QPointF(44, 80), QPointF(64, 48));
    p.drawLine(QPointF(64, 48), QPointF(84, 80));
    return QIcon(picture);
}

tovik_document::file::Dialogs platform_dialogs() {
    tovik_document::file::Dialogs d;
    d.open = [](bool more, const std::filesystem::path& start) {
        std::vector<std::filesystem::path> out;
        const QString dir = QString::fromStdString(start.string());
        if (more) {
            for (const QString& f : QFileDialog::getOpenFileNames(nullptr, QString(), dir))
                out.emplace_back(f.toStdString());
        } else if (QString f = QFileDialog::getOpenFileName(nullptr, QString(), dir);
                   !f.isEmpty()) {
            out.emplace_back(f.toStdString());
        }
        return out;
    };
    d.save = [](const std::filesystem::path& dir,
                const std::string& name) -> std::optional<std::filesystem::path> {
        const QString f = QFileDialog::getSaveFileName(
            nullptr, QString(), QString::fromStdString((dir / name).string()));
        if (f.isEmpty()) return std::nullopt;
        return std::filesystem::path(f.toStdString());
    };
    return d;
}

// The size of the text a check reads.
std::size_t size_of(const tovik_validation::pool::Work& work) {
    if (const auto* xml = std::get_if<tovik_validation_core::XmlText>(&work.input))
        return xml->text->size();
    if (const auto* document = std::get_if<tovik_validation_core::Document>(&work.input))
        return std::max(document->bytes.size(), document->xml ? document->xml->size() : 0);
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::get<std::filesystem::path>(work.input), ec);
    return ec ? 0 : static_cast<std::size_t>(size);
}

}  // namespace

int main(int argc, char** argv) {
    // Every background task runs on a thread of its own, and each thread that
    // allocates would otherwise get an arena of its own that keeps what it
    // freed. A few arenas, not one per thread, but not so few that background
    // threads share the window thread's arena: a thread building a large
    // invoice's model there holds its lock for most of every frame, and the
    // frame waits on it (with two arenas, frames waited hundreds of
    // milliseconds while a large invoice opened).
    mallopt(M_ARENA_MAX, 16);
    // Page rasters of the print and PDF views reuse freed bitmap memory.
    pdf_render::keep_freed_bitmaps();
    // Every thread that applies an edit checks it against the validation
    // front: the window's own and the MCP server's.
    tovik_validation_verify::install();
    // The UBL invoice's schema and rule sets compile while the window comes
    // up; another format's are compiled by its first check.
    const auto preparing = tovik_validation::prepare::Preparation::start();
    // So do the commands catalogue every tab's commands view shows and the
    // entries of the form's code inputs.
    std::jthread catalogue([] { tovik_document_view_commands::catalogue::Catalogue::shared(); });
    std::jthread code_lists([] { tovik_document_fields::prepare_code_lists(); });
    auto platform = tovik_designsystem::start::app(argc, argv);
    App& app = platform->app();
    QGuiApplication::setWindowIcon(mark());
    // The window's mark is the program's own; the platform's title bar and
    // decorations stay as they are.
    tovik_designsystem::init(app);
    tovik_document_view_xml::init(app);
    keys(app);
    // Once the background work of opening, checking and typesetting is over,
    // the freed memory its threads' arenas keep goes back to the system (a
    // little later, so that a burst of work trims once).
    app.when_background_settles([pending = std::optional<tovik_ui::TimerId>()](App& app) mutable {
        if (pending) app.cancel(*pending);
        pending = app.after(std::chrono::seconds(2), [](App&) { pdf_render::give_back_freed(); });
    });
    // Work on a large text hands back what it freed before the next one starts.
    tovik_common::large::after_each_turn(&pdf_render::give_back_freed);
    // The checks give way to the window as the views' background work does.
    auto object = TovikApp::make(
        app, std::make_shared<tovik_validation::pool::ValidatorPool>(
                 tovik_validation::pool::ValidatorPool::with_workers(
                     tovik_validation::pool::default_workers(std::thread::hardware_concurrency()),
                     [](tovik_validation::SchemaValidator& validator,
                        const tovik_validation::pool::Work& work) {
                         tovik_common::priority::lower_this_thread();
                         // A check of a large text waits for the other
                         // work on large texts: its trees are the largest.
                         return tovik_common::large::in_turn(size_of(work), [&] {
                             return tovik_validation::pool::run(validator, work);
                         });
                     })));
    actions::register_main(object, app);
    tovik_document::file::set_dialogs(app, platform_dialogs());
    detach::set_windows(app, {[&platform](tovik_ui::Size size, std::string title, auto root) {
                                  return &platform->open_window(size, std::move(title),
                                                                std::move(root));
                              },
                              [&platform](Window& w) { platform->close_window(w); }});
    serve_mcp(object, app, tovik_mcp::http::PORT);
    object->start_sweeps(app);
    Window& window = platform->open_window({1100, 760}, "MORVEL", [object](Window&, App&) {
        return std::make_shared<MainRoot>(object);
    });
    guard_close(object, window);
    // The window goes at once; background work still running ends after it.
    app.update(object, [&platform, &window](TovikApp& o, App&) {
        o.quit = [&platform, &window](App&) {
            platform->close_window(window);
            QCoreApplication::quit();
        };
    });
    const auto paths = tovik_document::file::opened_with(argc, argv);
    if (!paths.empty())
        app.update(object,
                   [&paths, &window](TovikApp& o, App& app) { o.open_paths(paths, window, app); });
    const int code = platform->run();
    // A save still running ends before the program does.
    app.wait_background();
    app.run_until_idle();
    return code;
}

}  // namespace tovik_app::start

int main(int argc, char** argv) { return tovik_app::start::main(argc, argv); }
