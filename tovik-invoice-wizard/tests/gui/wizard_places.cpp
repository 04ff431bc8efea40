// Where the wizard's controls stand in the main window: the window is laid
// out offscreen with the program's own text system and fonts, the wizard
// opened as Ctrl-N opens it, and one line "ID X Y WIDTH HEIGHT" is printed per
// element id asked for (its bounds in window coordinates; for a field, its
// control's), "ID none" when the
// frame has no such element. The window test clicks at these places.
// Usage: wizard_places WIDTH HEIGHT ID...

#include <tovik_app/app.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_designsystem/start.hpp>
#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_ui_qt/qt.hpp>
#include <tovik_validation/pool.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using tovik_ui::testing::get_mut;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: wizard_places WIDTH HEIGHT ID...\n");
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    auto platform = tovik_designsystem::start::app(qt_argc, qt_argv);
    tovik_designsystem::init(platform->app());
    tovik_ui::App& app = platform->app();

    auto object = tovik_app::TovikApp::make(
        app, std::make_shared<tovik_validation::pool::ValidatorPool>(
                 tovik_validation::pool::ValidatorPool::inline_backend()));
    const tovik_ui::Size size{std::stof(argv[1]), std::stof(argv[2])};
    tovik_ui::Window& window = app.open_window(size, [object](tovik_ui::Window&, tovik_ui::App&) {
        return std::make_shared<tovik_app::Root>(object);
    });
    get_mut(object).start_wizard(window, app);
    app.run_until_idle();
    (void)tovik_ui_qt::render(window, platform->assets());

    for (int i = 3; i < argc; ++i) {
        const tovik_ui::Element* e = window.tree().find(argv[i]);
        if (e == nullptr) {
            std::printf("%s none\n", argv[i]);
            continue;
        }
        // A field's place is its control's, below the label.
        const std::string id = argv[i];
        if (id.starts_with("field-") && e->children.size() > 1) e = &e->children[1];
        const auto& b = e->bounds;
        std::printf("%s %d %d %d %d\n", argv[i], static_cast<int>(b.origin.x),
                    static_cast<int>(b.origin.y), static_cast<int>(b.size.width),
                    static_cast<int>(b.size.height));
    }
    return 0;
}
