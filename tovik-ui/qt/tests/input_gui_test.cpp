// A line input in a real window on an X server (run under xvfb-run): keys typed
// through the X server arrive as the exact text, Ctrl-Z takes the typing back,
// and Ctrl-V pastes what the clipboard holds. A code editor takes a paste from
// another program that is slow to send it while its window goes on.

#include <tovik_ui/editor/code_editor.hpp>
#include <tovik_ui/input.hpp>
#include <tovik_ui_qt/qt.hpp>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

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

// Waits for the window on screen, clicks into the element `id` (`dx` from its
// left, `share` of its height from its top) and waits until `focus` has the
// keyboard.
::testing::AssertionResult clicked_into(tovik_ui_qt::Application& application, Window& window,
                                        const std::string& id, float dx, float share,
                                        const FocusHandle& focus) {
    for (int i = 0; i < 50 && (!application.exposed(window) || window.frame_count() == 0); ++i)
        application.process_events(100);
    if (!application.exposed(window)) return ::testing::AssertionFailure() << "never shown";
    const Element* box = window.tree().find(id);
    if (!box) return ::testing::AssertionFailure() << "no element " << id;
    const std::string win = std::to_string(application.native_id(window));
    const int x = static_cast<int>(box->bounds.left() + dx);
    const int y = static_cast<int>(box->bounds.top() + box->bounds.size.height * share);
    if (!run("xdotool mousemove --window " + win + " " + std::to_string(x) + " " +
             std::to_string(y) + " sleep 0.2 click 1"))
        return ::testing::AssertionFailure() << "xdotool failed";
    for (int i = 0; i < 20 && !window.is_focused(focus); ++i) application.process_events(100);
    if (!window.is_focused(focus)) return ::testing::AssertionFailure() << id << " took no focus";
    return ::testing::AssertionSuccess();
}

struct EditorView final : View {
    Entity<editor::CodeEditor> editor;
    Element render(Window&, App& app) override {
        return div().size(percent(100)).flex_col().child(editor::code_editor(editor, app));
    }
};

// Another program that holds the clipboard, ended with the test.
class ClipboardOwner {
  public:
    ClipboardOwner(const std::string& text, int delay_ms) {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string delay = std::to_string(delay_ms);
        char* argv[] = {const_cast<char*>(TOVIK_SLOW_CLIPBOARD_OWNER),
                        const_cast<char*>(text.c_str()), const_cast<char*>(delay.c_str()), nullptr};
        if (::posix_spawn(&pid_, TOVIK_SLOW_CLIPBOARD_OWNER, &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // "ready" once it holds the clipboard.
        char line[16] = {};
        ready_ = pid_ > 0 && ::read(out[0], line, sizeof line - 1) > 0 &&
                 std::string(line).starts_with("ready");
        ::close(out[0]);
    }
    ~ClipboardOwner() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool ready() const { return ready_; }

  private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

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
    ASSERT_TRUE(clicked_into(application, window, "input-" + std::to_string(view->input.id()), 20,
                             0.5f, view->input->focus_handle()));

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

TEST(RealWindow, APasteFromAProgramSlowToSendItLeavesTheWindowGoingOn) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: run under xvfb-run";
    if (!run("command -v xdotool > /dev/null 2>&1")) GTEST_SKIP() << "xdotool is not installed";
    ::setenv("TOVIK_CLIPBOARD_READER", TOVIK_CLIPBOARD_READER_FILE, 1);
    // It answers a request for its text three seconds after it came.
    ClipboardOwner owner("<cbc:Note>aus dem anderen Programm</cbc:Note>", 3000);
    ASSERT_TRUE(owner.ready());
    int argc = 1;
    char name[] = "input_gui_test";
    char* argv[] = {name, nullptr};
    tovik_ui_qt::Application application(argc, argv, [](std::string_view) { return std::nullopt; });
    App& app = application.app();
    auto view = std::make_shared<EditorView>();
    view->editor = app.insert(editor::CodeEditor("xml", ""));
    Window& window =
        application.open_window({640, 240}, "Tovik editor", [&](Window&, App&) { return view; });
    ASSERT_TRUE(
        clicked_into(application, window, "code-editor", 60, 0.1f, view->editor->focus_handle()));

    // A key typed right after the paste is taken while the other program
    // still keeps its text back (a window that waited for it would take the
    // key after the paste); the paste follows where the cursor then is.
    ASSERT_TRUE(run("xdotool key ctrl+v"));
    ASSERT_TRUE(run("xdotool type x"));
    for (int i = 0; i < 25 && view->editor->text() != "x"; ++i) application.process_events(100);
    EXPECT_EQ(view->editor->text(), "x");
    const std::string want = "x<cbc:Note>aus dem anderen Programm</cbc:Note>";
    for (int i = 0; i < 150 && view->editor->text() != want; ++i) application.process_events(100);
    EXPECT_EQ(view->editor->text(), want);
}
