// Pictures of the window in the light and the dark appearance, painted with Qt
// offscreen and kept among the build's artefacts: the start screen and a tab.

#include <tovik_app/app.hpp>
#include <tovik_app/start.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_designsystem/start.hpp>
#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_validation/pool.hpp>

#include "qt_platform.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_app;
namespace fs = std::filesystem;

// The mean of the red, green and blue channels over every pixel, 0 to 255.
double brightness(const tovik_ui_qt::Image& image) {
    double sum = 0;
    for (std::uint32_t p : image.argb) sum += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
    return sum / (3.0 * static_cast<double>(image.argb.size()));
}

TEST(Pictures, StartScreenAndATabInBothAppearances) {
    auto* platform = &qt_test::platform();
    tovik_ui::App& app = platform->app();
    const fs::path out = TOVIK_SHELL_PICTURES;
    fs::create_directories(out);
    const fs::path sample =
        fs::path(TOVIK_ARTEFACTS_DIR) / "samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml";

    double start_brightness[2] = {0, 0};
    for (bool light : {true, false}) {
        tovik_designsystem::set_mode(light, app);
        auto object =
            TovikApp::make(app, std::make_shared<tovik_validation::pool::ValidatorPool>(
                                    tovik_validation::pool::ValidatorPool::inline_backend()));
        tovik_ui::Window& window = app.open_window(
            {1100, 760},
            [object](tovik_ui::Window&, tovik_ui::App&) { return std::make_shared<Root>(object); });
        const std::string mode = light ? "light" : "dark";
        auto start = tovik_ui_qt::render(window, platform->assets());
        ASSERT_EQ(start.width, 1100);
        ASSERT_TRUE(start.save_png((out / ("start-" + mode + ".png")).string()));
        start_brightness[light ? 0 : 1] = brightness(start);

        get_mut(object).open_paths({sample}, window, app);
        // The read, the first check and the sidebar's easing finish first.
        for (int i = 0; i < 4; ++i) {
            app.wait_background();
            app.run_until_idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        app.wait_background();
        app.run_until_idle();
        auto tab = tovik_ui_qt::render(window, platform->assets());
        ASSERT_TRUE(tab.save_png((out / ("tab-" + mode + ".png")).string()));
        // The tab's frame differs from the start screen it replaced.
        EXPECT_NE(tab.argb, start.argb) << mode;
        app.close_window(window);
    }
    EXPECT_GT(start_brightness[0], start_brightness[1] + 60)
        << "light " << start_brightness[0] << ", dark " << start_brightness[1];
}

}  // namespace
