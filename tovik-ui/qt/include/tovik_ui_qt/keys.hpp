#pragma once

// Qt's key events as the runtime's key events. A pure function of what a Qt key
// event carries, so the translation is testable without a window.

#include <tovik_ui/keymap.hpp>

#include <string_view>

namespace tovik_ui_qt {

// `key` is Qt's key code (Qt::Key), `modifiers` the bits of Qt's keyboard
// modifiers, `text` the event's text in UTF-8. The key name comes from the key
// code; the text is taken only for a printable key with no modifier other than
// Shift (with Ctrl held, X11 hands over control characters: Ctrl-\ is 0x1C).
// A character that Shift makes ("+", "?") carries the Shift in itself, so the
// keystroke names the character without it; letters and named keys keep it.
tovik_ui::KeyEvent key_event(int key, unsigned modifiers, std::string_view text);

}  // namespace tovik_ui_qt
