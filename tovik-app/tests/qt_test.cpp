// The window through Qt: the window's keys as X11 delivers them through Qt's
// key events, the scrims' pixels over the window, and files dragged onto it
// through Qt's drag events.

#include <tovik_app/app.hpp>
#include <tovik_app/start.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_designsystem/start.hpp>
#include <tovik_gui_next/tokens.hpp>
#include <tovik_page/page.hpp>
#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_ui_qt/keys.hpp>
#include <tovik_validation/pool.hpp>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <Qt>

#include "qt_platform.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <unistd.h>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_app;

constexpr unsigned CTRL = Qt::ControlModifier;
constexpr unsigned SHIFT = Qt::ShiftModifier;
constexpr unsigned ALT = Qt::AltModifier;

TEST(WindowKeys, EveryBindingIsReachedFromItsX11KeyEvent) {
    tovik_ui::App app;
    start::keys(app);
    struct Case {
        int key;
        unsigned modifiers;
        const char* text;  // as X11 gives it with Ctrl held
        const char* action;
    };
    const Case cases[] = {
        {Qt::Key_K, CTRL, "\x0b", "tovik::OpenPalette"},
        {Qt::Key_K, CTRL | SHIFT, "\x0b", "tovik::OpenCommands"},
        {Qt::Key_N, CTRL, "\x0e", "tovik::New"},
        {Qt::Key_Backslash, CTRL, "\x1c", "tovik::ToggleNavigation"},
        {Qt::Key_O, CTRL, "\x0f", "tovik::Open"},
        {Qt::Key_S, CTRL, "\x13", "tovik::Save"},
        {Qt::Key_S, CTRL | SHIFT, "\x13", "tovik::SaveAs"},
        {Qt::Key_1, CTRL, "1", "tovik::LayoutSource"},
        {Qt::Key_2, CTRL, "2", "tovik::LayoutFields"},
        {Qt::Key_3, CTRL, "3", "tovik::LayoutEdit"},
        {Qt::Key_4, CTRL, "4", "tovik::LayoutCheck"},
        {Qt::Key_5, CTRL, "5", "tovik::LayoutCommands"},
        {Qt::Key_6, CTRL, "6", "tovik::LayoutPrint"},
        {Qt::Key_7, CTRL, "7", "tovik::LayoutAll"},
        {Qt::Key_J, CTRL, "\x0a", "tovik::ToggleDock"},
        {Qt::Key_J, CTRL | SHIFT, "\x0a", "tovik::SwapDock"},
        {Qt::Key_J, CTRL | ALT, "\x0a", "tovik::ZoomDock"},
        {Qt::Key_F, CTRL, "\x06", tovik_page::FIND.data()},
        {Qt::Key_Plus, CTRL | SHIFT, "+", tovik_page::ZOOM_IN.data()},
        {Qt::Key_Equal, CTRL, "=", tovik_page::ZOOM_IN.data()},
        {Qt::Key_Minus, CTRL, "\x1f", tovik_page::ZOOM_OUT.data()},
        {Qt::Key_0, CTRL, "0", tovik_page::ZOOM_FIT.data()},
    };
    for (const auto& c : cases) {
        const auto ev = tovik_ui_qt::key_event(c.key, c.modifiers, c.text);
        EXPECT_EQ(app.keymap().lookup(ev.keystroke, {}), std::optional<std::string>(c.action))
            << ev.keystroke.to_string();
        EXPECT_EQ(ev.text, "") << c.action;
    }
}

// A pixel's channels, 0 to 255.
struct Rgb {
    int r, g, b;
};
Rgb rgb(std::uint32_t p) {
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
            static_cast<int>(p & 255)};
}

TEST(Scrims, DimTheWindowWithBlackAtTheirAlpha) {
    auto* platform = &qt_test::platform();
    tovik_ui::App& app = platform->app();
    for (bool light : {false, true}) {
        tovik_designsystem::set_mode(light, app);
        const auto t = tovik_gui_next::tokens::Tokens::current(app);
        auto object =
            TovikApp::make(app, std::make_shared<tovik_validation::pool::ValidatorPool>(
                                    tovik_validation::pool::ValidatorPool::inline_backend()));
        tovik_ui::Window& window = app.open_window(
            {1100, 760},
            [object](tovik_ui::Window&, tovik_ui::App&) { return std::make_shared<Root>(object); });
        // A plain patch of the window's base surface, left of the start screen.
        const int x = 12, y = 400;
        const Rgb bare = rgb(tovik_ui_qt::render(window, platform->assets()).pixel(x, y));
        const auto surface = t.surface[0].to_rgba();
        EXPECT_NEAR(bare.r, surface.r * 255, 1);
        EXPECT_NEAR(bare.g, surface.g * 255, 1);
        EXPECT_NEAR(bare.b, surface.b * 255, 1);
        // Black over it at 0.6 (dark) or 0.32 (light): each channel keeps
        // 40 % or 68 % of itself.
        const float keep = light ? 0.68f : 0.4f;
        auto dimmed = [&](const char* what) {
            const Rgb p = rgb(tovik_ui_qt::render(window, platform->assets()).pixel(x, y));
            EXPECT_NEAR(p.r, bare.r * keep, 1.01) << what << (light ? " light" : " dark");
            EXPECT_NEAR(p.g, bare.g * keep, 1.01) << what << (light ? " light" : " dark");
            EXPECT_NEAR(p.b, bare.b * keep, 1.01) << what << (light ? " light" : " dark");
        };
        get_mut(object).open_palette(window, app);
        app.run_until_idle();
        dimmed("palette");
        get_mut(object).prompt.reset();
        app.update(object->sdk_card, [](popup::SdkCard& card, tovik_ui::App&) { card.show(); });
        dimmed("SDK card");
        app.close_window(window);
    }
}

// The palette gives the focus back as it closes, by Escape or by a click on
// its scrim: keys typed after it go on to the field that had them.
TEST(Palette, ClosingItGivesTheFocusBack) {
    auto* platform = &qt_test::platform();
    tovik_ui::App& app = platform->app();
    auto object = TovikApp::make(app, std::make_shared<tovik_validation::pool::ValidatorPool>(
                                          tovik_validation::pool::ValidatorPool::inline_backend()));
    tovik_ui::Window& window = app.open_window(
        {1100, 760},
        [object](tovik_ui::Window&, tovik_ui::App&) { return std::make_shared<Root>(object); });
    const tovik_ui::FocusHandle field;
    for (const bool by_escape : {true, false}) {
        window.focus(field);
        get_mut(object).open_palette(window, app);
        app.run_until_idle();
        EXPECT_FALSE(window.is_focused(field));
        if (by_escape)
            get_mut(object).palette_key(
                tovik_ui::KeyEvent{*tovik_ui::Keystroke::parse("escape"), ""}, window, app);
        else
            get_mut(object).close_palette(window);
        EXPECT_FALSE(object->prompt);
        EXPECT_TRUE(window.is_focused(field)) << by_escape;
    }
    app.close_window(window);
}

// Qt's drag events on a real window: a URL list with local files is taken as
// a copy and is the window's drag while over it; one without local files is
// refused; the drop opens each file in a tab.
TEST(FileDrops, QtDragEventsOfLocalFilesOpenTabs) {
    namespace fs = std::filesystem;
    auto* platform = &qt_test::platform();
    tovik_ui::App& app = platform->app();
    const fs::path dir = fs::temp_directory_path() / ("tovik-drop-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path a = dir / "a.xml", notes = dir / "notes.txt";
    std::ofstream(a) << "<Invoice/>\n";
    std::ofstream(notes) << "not an invoice\n";
    auto object = TovikApp::make(app, std::make_shared<tovik_validation::pool::ValidatorPool>(
                                          tovik_validation::pool::ValidatorPool::inline_backend()));
    tovik_ui::Window& window = platform->open_window(
        {1100, 760}, "drop",
        [object](tovik_ui::Window&, tovik_ui::App&) { return std::make_shared<Root>(object); });
    QWindow* qt_window = nullptr;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (static_cast<std::uint64_t>(w->winId()) == platform->native_id(window)) qt_window = w;
    ASSERT_NE(qt_window, nullptr);
    window.draw();
    const QPoint at(60, 400);

    QMimeData web;
    web.setUrls({QUrl("https://example.org/a.xml")});
    QDragEnterEvent refused(at, Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(qt_window, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_FALSE(window.dragging());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(a.string())),
                   QUrl("https://example.org/b.xml"),
                   QUrl::fromLocalFile(QString::fromStdString(notes.string()))});
    auto enter = [&] {
        QDragEnterEvent e(at, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(qt_window, &e);
        EXPECT_TRUE(e.isAccepted());
        EXPECT_EQ(e.dropAction(), Qt::CopyAction);
    };
    enter();
    const auto* dragged = window.drag_payload<tovik_ui::ExternalFiles>();
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->paths, (std::vector<std::string>{a.string(), notes.string()}));
    QDragMoveEvent move(at + QPoint(5, 0), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(qt_window, &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(window.mouse_position().x, 65);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(qt_window, &leave);
    EXPECT_FALSE(window.dragging());
    EXPECT_TRUE(object->tabs.empty());

    enter();
    window.draw();
    QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(qt_window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(window.dragging());
    ASSERT_EQ(object->tabs.size(), 2u);
    EXPECT_EQ(object->tabs[0].document->source.path, a);
    EXPECT_EQ(object->tabs[1].document->source.path, notes);

    app.wait_background();
    app.run_until_idle();
    platform->close_window(window);
    platform->process_events(50);
    fs::remove_all(dir);
}

}  // namespace
