// The program: the platform application, the start-up sequence and the run.

#include <tovik_app/detach.hpp>
#include <tovik_app/start.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_designsystem/start.hpp>
#include <tovik_document/file.hpp>
#include <tovik_document_view_xml/xml.hpp>
#include <tovik_mcp/http.hpp>
#include <tovik_validation/pool.hpp>

#include <QCoreApplication>
#include <QFileDialog>
#include <QStringList>

#include <unistd.h>
#include <cstdlib>

namespace tovik_app::start {

namespace {

// The main window's root: the application object's frame; after the first
// frame it tells a waiting benchmark, when one handed a descriptor over.
class MainRoot final : public tovik_ui::View {
  public:
    explicit MainRoot(Entity<TovikApp> object) : root_(std::move(object)) {}
    tovik_ui::Element render(Window& window, App& app) override {
        if (!reported_) {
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

}  // namespace

int main(int argc, char** argv) {
    auto platform = tovik_designsystem::start::app(argc, argv);
    App& app = platform->app();
    // The window's mark is the program's own; the platform's title bar and
    // decorations stay as they are.
    tovik_designsystem::init(app);
    tovik_document_view_xml::init(app);
    keys(app);
    auto object = TovikApp::make(app, std::make_shared<tovik_validation::pool::ValidatorPool>(
                                          tovik_validation::pool::ValidatorPool::with_defaults()));
    actions::register_main(object, app);
    tovik_document::file::set_dialogs(app, platform_dialogs());
    detach::set_windows(app, {[&platform](tovik_ui::Size size, std::string title, auto root) {
                                  return &platform->open_window(size, std::move(title),
                                                                std::move(root));
                              },
                              [](Window&) {}});
    serve_mcp(object, app, tovik_mcp::http::PORT);
    Window& window = platform->open_window({1100, 760}, "MORVEL", [object](Window&, App&) {
        return std::make_shared<MainRoot>(object);
    });
    // Closing the window with unsaved tabs asks first.
    window.close_guard = [object](Window&, App& app) { return object->may_quit(app); };
    object->quit = [](App&) { QCoreApplication::quit(); };
    const auto paths = tovik_document::file::opened_with(argc, argv);
    if (!paths.empty()) object->open_paths(paths, window, app);
    const int code = platform->run();
    // A save still running ends before the program does.
    app.wait_background();
    app.run_until_idle();
    return code;
}

}  // namespace tovik_app::start

int main(int argc, char** argv) { return tovik_app::start::main(argc, argv); }
