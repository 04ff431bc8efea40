// Qt's key events as X11 delivers them, translated into keystrokes: the key
// name comes from the key code, never from the control character that the
// event's text holds while Ctrl is down.

#include <tovik_ui_qt/keys.hpp>

#include <Qt>

#include <gtest/gtest.h>

namespace {

using tovik_ui::Keystroke;
using tovik_ui_qt::key_event;

constexpr unsigned CTRL = Qt::ControlModifier;
constexpr unsigned SHIFT = Qt::ShiftModifier;
constexpr unsigned ALT = Qt::AltModifier;

struct Case {
    int key;
    unsigned modifiers;
    const char* text;      // the event's text as X11 gives it
    const char* expected;  // the binding it must match
    const char* typed;     // the text the keystroke types
};

TEST(QtKeys, KeyEventsBecomeTheKeystrokesOfTheBindings) {
    const Case cases[] = {
        {Qt::Key_K, CTRL, "\x0b", "secondary-k", ""},
        {Qt::Key_K, CTRL | SHIFT, "\x0b", "secondary-shift-k", ""},
        {Qt::Key_N, CTRL, "\x0e", "secondary-n", ""},
        {Qt::Key_Backslash, CTRL, "\x1c", "secondary-\\", ""},
        {Qt::Key_O, CTRL, "\x0f", "secondary-o", ""},
        {Qt::Key_S, CTRL, "\x13", "secondary-s", ""},
        {Qt::Key_S, CTRL | SHIFT, "\x13", "secondary-shift-s", ""},
        {Qt::Key_W, CTRL, "\x17", "secondary-w", ""},
        {Qt::Key_1, CTRL, "1", "secondary-1", ""},
        {Qt::Key_4, CTRL, "4", "secondary-4", ""},
        {Qt::Key_7, CTRL, "7", "secondary-7", ""},
        {Qt::Key_F, CTRL, "\x06", "secondary-f", ""},
        // "+" is Shift and "=" on this layout: the character carries the Shift.
        {Qt::Key_Plus, CTRL | SHIFT, "+", "secondary-+", ""},
        {Qt::Key_Equal, CTRL, "=", "secondary-=", ""},
        {Qt::Key_Minus, CTRL, "\x1f", "secondary--", ""},
        {Qt::Key_0, CTRL, "0", "secondary-0", ""},
        {Qt::Key_J, CTRL | ALT, "\x0a", "secondary-alt-j", ""},
        // Typing: the text passes through, letters keep their Shift.
        {Qt::Key_A, 0, "a", "a", "a"},
        {Qt::Key_A, SHIFT, "A", "shift-a", "A"},
        {Qt::Key_Exclam, SHIFT, "!", "!", "!"},
        {Qt::Key_Adiaeresis, 0, "\xc3\xa4", "\xc3\xa4", "\xc3\xa4"},
        {Qt::Key_Space, 0, " ", "space", " "},
        {Qt::Key_Return, 0, "\r", "enter", ""},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", "enter", ""},
        {Qt::Key_Escape, 0, "\x1b", "escape", ""},
        {Qt::Key_Backtab, SHIFT, "", "shift-tab", ""},
        {Qt::Key_Backspace, 0, "\x08", "backspace", ""},
        // A key Qt has no code for still types its text.
        {0, 0, "\xe2\x82\xac", "\xe2\x82\xac", "\xe2\x82\xac"},
    };
    for (const Case& c : cases) {
        const auto ev = key_event(c.key, c.modifiers, c.text);
        const auto want = Keystroke::parse(c.expected);
        ASSERT_TRUE(want) << c.expected;
        EXPECT_EQ(ev.keystroke, *want) << c.expected << ": got " << ev.keystroke.to_string();
        EXPECT_EQ(ev.text, c.typed) << c.expected;
    }
}

}  // namespace
