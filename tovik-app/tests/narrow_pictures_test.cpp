// Pictures of the views in narrow columns and short panes, light and dark,
// painted with Qt offscreen into the directory TOVIK_NARROW_PICTURES names
// (artefacts/views/room keeps a set): the Typeset column at
// 270 and 420 px while it typesets again, the template chooser of the
// "Typeset" preset, the invoice lines' table, the sidebar with three files,
// the MCP card, and a 270 px form after a term of the report was followed.

#include <tovik_app/app.hpp>
#include <tovik_app/start.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_designsystem/start.hpp>
#include <tovik_document/document.hpp>
#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_validation/pool.hpp>

#include "qt_platform.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_app;
namespace fs = std::filesystem;

fs::path sample(const char* name) {
    return fs::path(TOVIK_ARTEFACTS_DIR) / "samples/cen-en16931/ubl/examples" / name;
}

struct Shot {
    const char* name;
    tovik_ui::Size size;
    std::function<void(TovikApp&, tovik_ui::Window&, tovik_ui::App&)> set_up;
};

void settle(tovik_ui::App& app, int rounds = 6) {
    for (int i = 0; i < rounds; ++i) {
        app.wait_background();
        app.run_until_idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    app.wait_background();
    app.run_until_idle();
}

// The first tab waits for its print: a second write then shows it being
// typeset again.
void typeset_again(TovikApp& o, tovik_ui::App& app) {
    for (int i = 0; i < 60 && !o.tabs[0].print->shown(); ++i) settle(app, 1);
    auto doc = o.tabs[0].document;
    std::string text = doc->text();
    tovik_document::Document::set_xml(doc, app, text + "\n", 0);
    app.run_until_idle();
}

TEST(Pictures, NarrowColumnsAndShortPanes) {
    // Pictures on request only: they take half a minute of real time.
    const char* chosen = std::getenv("TOVIK_NARROW_PICTURES");
    if (!chosen || !*chosen) GTEST_SKIP() << "TOVIK_NARROW_PICTURES names no directory";
    auto* platform = &qt_test::platform();
    tovik_ui::App& app = platform->app();
    const fs::path out = chosen;
    fs::create_directories(out);

    const std::vector<Shot> shots = {
        {"typeset-270",
         {1280, 800},
         [](TovikApp& o, tovik_ui::Window&, tovik_ui::App& app) {
             o.apply_preset(1, app);
             o.resize_column(0, 270, app);
             typeset_again(o, app);
         }},
        {"typeset-420",
         {1280, 800},
         [](TovikApp& o, tovik_ui::Window&, tovik_ui::App& app) {
             o.apply_preset(1, app);
             o.resize_column(0, 420, app);
             typeset_again(o, app);
         }},
        {"template-chooser",
         {1280, 800},
         [](TovikApp& o, tovik_ui::Window&, tovik_ui::App& app) { o.apply_preset(5, app); }},
        {"line-table",
         {1280, 800},
         [](TovikApp& o, tovik_ui::Window&, tovik_ui::App& app) {
             o.apply_preset(2, app);
             get_mut(o.tabs[0].form).select_section(10, app);
         }},
        {"sidebar-three-files",
         {1280, 600},
         [](TovikApp& o, tovik_ui::Window& w, tovik_ui::App& app) {
             o.open_paths({sample("ubl-tc434-example2.xml"), sample("ubl-tc434-example3.xml")}, w,
                          app);
             settle(app);
             o.nav_sections = true;
             app.notify(o.id());
         }},
        {"mcp-card",
         {1280, 800},
         [](TovikApp& o, tovik_ui::Window&, tovik_ui::App& app) {
             o.mcp.phase = mcp::Mcp::Phase::Running;
             o.mcp.roots = {"/home/someone"};
             app.update(o.mcp_card, [](popup::McpCard& c, tovik_ui::App&) { c.popup.click(); });
         }},
        {"form-270",
         {1280, 800},
         [](TovikApp& o, tovik_ui::Window&, tovik_ui::App& app) {
             o.apply_preset(1, app);
             o.resize_column(0, 750, app);
         }},
        {"form-followed",
         {1280, 800},
         [](TovikApp& o, tovik_ui::Window&, tovik_ui::App& app) {
             // The report's chip brings the form in beside the typeset pages.
             o.apply_preset(5, app);
             settle(app, 2);
             tovik_document::Document::show_form(o.tabs[0].document, app, "BT-115");
         }},
    };
    for (bool light : {true, false}) {
        tovik_designsystem::set_mode(light, app);
        for (const auto& shot : shots) {
            SCOPED_TRACE(shot.name);
            auto object =
                TovikApp::make(app, std::make_shared<tovik_validation::pool::ValidatorPool>(
                                        tovik_validation::pool::ValidatorPool::inline_backend()));
            tovik_ui::Window& window =
                app.open_window(shot.size, [object](tovik_ui::Window&, tovik_ui::App&) {
                    return std::make_shared<Root>(object);
                });
            get_mut(object).open_paths({sample("ubl-tc434-example1.xml")}, window, app);
            settle(app);
            shot.set_up(get_mut(object), window, app);
            for (int i = 0; i < 3; ++i) {
                app.run_until_idle();
                window.draw();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            app.run_until_idle();
            auto picture = tovik_ui_qt::render(window, platform->assets());
            const std::string file = fmt::format("{}-{}.png", shot.name, light ? "light" : "dark");
            EXPECT_EQ(picture.width, static_cast<int>(shot.size.width));
            EXPECT_TRUE(picture.save_png((out / file).string()));
            app.close_window(window);
        }
    }
}

}  // namespace
