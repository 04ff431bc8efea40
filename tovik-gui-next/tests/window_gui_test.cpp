// One real window on an X server (run under xvfb-run): a click through the X
// server reaches a button, whose handler copies a text to the clipboard.

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_designsystem/start.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/tooltip.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace tovik_ui;
using tovik_gui_next::parts::button::Button;

namespace {

struct CopyView final : View {
    int* clicks;
    explicit CopyView(int* c) : clicks(c) {}
    Element render(Window&, App&) override {
        return div()
            .size(percent(100))
            .centred()
            .child(Button::make("copy", "Copy the number")
                       .on_click([this](const ClickEvent&, Window&, App& app) {
                           ++*clicks;
                           app.platform().write_clipboard("BT-1 2024-001");
                       })
                       .tooltip(tovik_gui_next::parts::tooltip::Tip::text_builder("Copy (Ctrl+C)"))
                       .into_element());
    }
};

}  // namespace

TEST(RealWindow, ClickOnAButtonCopiesToTheClipboard) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: run under xvfb-run";
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    int argc = 1;
    char name[] = "window_test";
    char* argv[] = {name, nullptr};
    auto application = tovik_designsystem::start::app(argc, argv);
    tovik_designsystem::init(application->app());
    int clicks = 0;
    auto view = std::make_shared<CopyView>(&clicks);
    Window& window =
        application->open_window({400, 200}, "Tovik test", [&](Window&, App&) { return view; });
    for (int i = 0; i < 50 && (!application->exposed(window) || window.frame_count() == 0); ++i)
        application->process_events(100);
    ASSERT_TRUE(application->exposed(window));
    ASSERT_GT(window.frame_count(), 0u);
    const Element* button = window.tree().find("copy");
    ASSERT_NE(button, nullptr);
    const int x = static_cast<int>(button->bounds.left() + button->bounds.size.width / 2);
    const int y = static_cast<int>(button->bounds.top() + button->bounds.size.height / 2);
    const std::string cmd = "xdotool mousemove --window " +
                            std::to_string(application->native_id(window)) + " " +
                            std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 click 1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (int i = 0; i < 50 && clicks == 0; ++i) application->process_events(100);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(window.is_hovered("copy"));
    EXPECT_EQ(application->app().platform().read_clipboard(), "BT-1 2024-001");
    // Resting on the button: the timer set by the hover shows the tooltip.
    for (int i = 0; i < 30 && !window.has_tooltip(); ++i) application->process_events(100);
    EXPECT_TRUE(window.has_tooltip());
}
