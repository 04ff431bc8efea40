#include <tovik_gui_next/scroll.hpp>

namespace tovik_gui_next::scroll {

Lists& lists() {
    thread_local Lists l;
    return l;
}

ListEntry& touched(Lists& l, std::string_view id) {
    auto it = l.entries.find(std::string(id));
    if (it == l.entries.end()) {
        ListEntry e;
        e.last_frame = l.frame;
        return l.entries.emplace(std::string(id), std::move(e)).first->second;
    }
    ListEntry& e = it->second;
    if (e.last_frame != l.frame) {
        e.reappeared = e.last_frame + 1 < l.frame;
        e.last_frame = l.frame;
    }
    return e;
}

void reveal(ListEntry& e, std::size_t row, std::size_t count) {
    if (e.reappeared || !e.revealed || e.revealed->first != row || e.revealed->second != count) {
        e.revealed = std::pair{row, count};
        e.reappeared = false;
        e.handle.scroll_to_item(row);
    }
}

}  // namespace tovik_gui_next::scroll
