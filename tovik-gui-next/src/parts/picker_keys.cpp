#include <tovik_gui_next/parts/picker_keys.hpp>

namespace tovik_gui_next::parts::picker {

std::optional<Key> key_of(std::string_view name, bool control) {
    if (name == "up" || (name == "p" && control)) return Key::Up;
    if (name == "down" || (name == "n" && control)) return Key::Down;
    if (name == "enter") return Key::Enter;
    if (name == "escape") return Key::Escape;
    if (name == "backspace") return Key::Backspace;
    return std::nullopt;
}

}  // namespace tovik_gui_next::parts::picker
