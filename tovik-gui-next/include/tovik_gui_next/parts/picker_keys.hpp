#pragma once

// The keys that steer a list picked from by typing (the command palette, the
// command console): up and down, taking the selection, closing, and erasing
// the query.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tovik_gui_next::parts::picker {

enum class Key : std::uint8_t { Up, Down, Enter, Escape, Backspace };

// The steering key of a key press by its name and the control modifier
// (Ctrl-P and Ctrl-N move as up and down do); nothing for any other press.
std::optional<Key> key_of(std::string_view name, bool control);

}  // namespace tovik_gui_next::parts::picker
