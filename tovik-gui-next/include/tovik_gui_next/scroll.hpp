#pragma once

// The scroll state of the lists that keep a selected row in view, per UI
// thread, keyed by list id.

#include <tovik_ui/element.hpp>

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace tovik_gui_next::scroll {

struct ListEntry {
    std::optional<std::pair<std::size_t, std::size_t>> revealed;  // (row, row count)
    tovik_ui::ScrollHandle handle;
    std::uint64_t last_frame = 0;
    bool reappeared = false;
};

struct Lists {
    std::unordered_map<std::string, ListEntry> entries;
    std::uint64_t frame = 0;
};

Lists& lists();  // this thread's LISTS

// The list's entry, made on first use; records the touch of this frame.
ListEntry& touched(Lists& lists, std::string_view id);
// Scrolls the selected row into view when the list reappeared, nothing was
// revealed yet, or the row or the row count changed.
void reveal(ListEntry& entry, std::size_t row, std::size_t count);

}  // namespace tovik_gui_next::scroll
