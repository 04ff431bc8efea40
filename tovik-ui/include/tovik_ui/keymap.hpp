#pragma once

// Keystrokes, key bindings and actions. A binding is written as modifiers and a
// key joined by "-" ("secondary-k", "ctrl-shift-p"); "secondary" is the
// platform's primary modifier, Ctrl here.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_ui {

// Modifier keys held during a pointer event.
struct Modifiers {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool meta = false;
    // The platform's primary modifier ("secondary" in bindings): Ctrl here.
    bool secondary() const { return control; }
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct Keystroke {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool meta = false;
    std::string key;  // lower-case key name: "a", "enter", "up", "backspace", ...

    static std::optional<Keystroke> parse(std::string_view text);
    std::string to_string() const;
    friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// Whether a focused input keeps the keystroke even where a binding names it:
// what it takes as text and its own keys (arrows, Enter, Escape, Tab, the
// editing keys such as Ctrl-A, C, V, X, Z, Y, Backspace, Delete, Home, End).
// Every other keystroke is matched against the bindings first, and so are the
// function keys F1 to F35 with any modifier.
bool stays_with_input(const Keystroke& k);

struct KeyEvent {
    Keystroke keystroke;
    std::string text;  // the characters the key yields, empty for none
};

struct KeyBinding {
    Keystroke keystroke;
    std::string action;  // "tovik::OpenFile"
    std::string
        context;  // empty: everywhere; else only while an element of that key context is focused
};

class Keymap {
  public:
    // False when the keystroke text does not parse.
    bool bind(std::string_view keystroke, std::string action, std::string context = {});
    // The action bound to the keystroke in the innermost of the given contexts
    // (innermost first), falling back to bindings without context; later
    // bindings win over earlier ones.
    std::optional<std::string> lookup(const Keystroke& k,
                                      const std::vector<std::string>& contexts) const;
    const std::vector<KeyBinding>& bindings() const { return bindings_; }

  private:
    std::vector<KeyBinding> bindings_;
};

}  // namespace tovik_ui
