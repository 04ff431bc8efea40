// A line input in a real window on an X server (run under xvfb-run): keys typed
// through the X server arrive as the exact text, Ctrl-Z takes the typing back,
// and Ctrl-V pastes what the clipboard holds.

#include <tovik_ui/input.hpp>
#include <tovik_ui_qt/qt.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace tovik_ui;

// Puts the euro sign on a spare key code of the X server (x11_keys.cpp).
bool map_spare_key_to_euro();

namespace {

struct InputView final : View {
    Entity<TextInput> input;
    Element render(Window& w, App& app) override {
        return div()
            .size(percent(100))
            .padding(Edges::all(20))
            .flex_col()
            .child(text_input(input, w, app));
    }
};

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace

TEST(RealWindow, TypingUndoAndPasteInALineInput) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: run under xvfb-run";
    if (!run("command -v xdotool > /dev/null 2>&1")) GTEST_SKIP() << "xdotool is not installed";
    // The euro sign on a key of its own, as a keyboard with it has: otherwise
    // xdotool maps a spare key code just for the moment of the press, and the
    // key arrives before Qt has read the changed map.
    ASSERT_TRUE(map_spare_key_to_euro());
    int argc = 1;
    char name[] = "input_gui_test";
    char* argv[] = {name, nullptr};
    tovik_ui_qt::Application application(argc, argv, [](std::string_view) { return std::nullopt; });
    App& app = application.app();
    auto view = std::make_shared<InputView>();
    InputOptions options;
    options.placeholder = "Invoice number";
    view->input = TextInput::make(app, {}, std::move(options));
    Window& window =
        application.open_window({420, 120}, "Tovik input", [&](Window&, App&) { return view; });
    for (int i = 0; i < 50 && (!application.exposed(window) || window.frame_count() == 0); ++i)
        application.process_events(100);
    ASSERT_TRUE(application.exposed(window));
    const std::string id = "input-" + std::to_string(view->input.id());
    const Element* box = window.tree().find(id);
    ASSERT_NE(box, nullptr);
    const std::string win = std::to_string(application.native_id(window));
    const int x = static_cast<int>(box->bounds.left() + 20);
    const int y = static_cast<int>(box->bounds.top() + box->bounds.size.height / 2);
    ASSERT_TRUE(run("xdotool mousemove --window " + win + " " + std::to_string(x) + " " +
                    std::to_string(y) + " sleep 0.2 click 1"));
    for (int i = 0; i < 20 && !window.is_focused(view->input->focus_handle()); ++i)
        application.process_events(100);
    ASSERT_TRUE(window.is_focused(view->input->focus_handle()));

    ASSERT_TRUE(run("xdotool type --delay 40 'Rechnung 42 €'"));
    for (int i = 0; i < 30 && view->input->text() != "Rechnung 42 €"; ++i)
        application.process_events(100);
    EXPECT_EQ(view->input->text(), "Rechnung 42 €");

    ASSERT_TRUE(run("xdotool key ctrl+z"));
    for (int i = 0; i < 20 && !view->input->text().empty(); ++i) application.process_events(100);
    EXPECT_EQ(view->input->text(), "");

    app.platform().write_clipboard("DE 1234 5678");
    ASSERT_TRUE(run("xdotool key ctrl+v"));
    for (int i = 0; i < 20 && view->input->text().empty(); ++i) application.process_events(100);
    EXPECT_EQ(view->input->text(), "DE 1234 5678");
    const char* artefacts = std::getenv("TOVIK_UI_ARTEFACTS");
    if (artefacts) {
        const auto picture = tovik_ui_qt::render(window, application.assets());
        picture.save_png(std::string(artefacts) + "/line-input.png");
    }
}
