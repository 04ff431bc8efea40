#include <tovik_ui/select.hpp>
#include <tovik_ui/window.hpp>

#include <tovik_common/utf8.hpp>

#include "common.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <numeric>

namespace tovik_ui {

namespace {

constexpr float ROW_HEIGHT = 28;
constexpr std::size_t VISIBLE_ROWS = 8;

}  // namespace

std::string lower_case(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        // ASCII lowers by itself: of its letters only A to Z change.
        if (const auto b = static_cast<unsigned char>(text[pos]); b < 0x80) {
            out.push_back(static_cast<char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b));
            ++pos;
            continue;
        }
        const char32_t c = tovik_common::utf8::next_loose(text, pos);
        tovik_common::utf8::append(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
    }
    return out;
}

const std::vector<std::string>& SelectItems::lowered() const {
    std::call_once(lowered_once_, [this] {
        lowered_.reserve(items.size());
        for (const auto& item : items) lowered_.push_back(lower_case(item.title));
    });
    return lowered_;
}

std::shared_ptr<const SelectItems> SelectItems::make(std::vector<SelectItem> items) {
    auto list = std::make_shared<SelectItems>();
    list->items = std::move(items);
    return list;
}

Entity<Select> Select::make(App& app, std::vector<SelectItem> items, SelectOptions options) {
    return make(app, SelectItems::make(std::move(items)), std::move(options));
}

Entity<Select> Select::make(App& app, std::shared_ptr<const SelectItems> items,
                            SelectOptions options) {
    Select s;
    s.list_ = items ? std::move(items) : std::make_shared<SelectItems>();
    InputOptions search_options;
    search_options.placeholder = options.search_placeholder;
    s.search_ = TextInput::make(app, {}, std::move(search_options));
    s.options_ = std::move(options);
    Entity<TextInput> search = s.search_;
    return app.insert(std::move(s), [&](Select& select, const Entity<Select>& entity) {
        select.search_events_ = app.subscribe<InputEvent>(
            search, entity,
            std::function<void(Select&, const InputEvent&, App&)>(
                [weak = entity.downgrade()](Select& s, const InputEvent& ev, App& app) {
                    if (ev.kind != InputEvent::Kind::Change) return;
                    s.query_ = s.search_->text();
                    s.searched_ = s.open_ && !s.query_.empty();
                    s.filter();
                    s.scroll_.set_offset(0);
                    app.refresh_windows();
                    if (auto e = weak.upgrade()) app.emit(*e, TypingEvent{});
                }));
    });
}

const std::vector<std::size_t>& Select::matches() const {
    if (!matched_) find_matches();
    return matches_;
}

void Select::find_matches() const {
    matches_.clear();
    if (query_.empty()) {
        // Every entry answers an empty query.
        matches_.resize(list_->items.size());
        std::iota(matches_.begin(), matches_.end(), std::size_t{0});
    } else {
        const std::string q = lower_case(query_);
        const auto& lowered = list_->lowered();
        for (std::size_t i = 0; i < lowered.size(); ++i)
            if (lowered[i].find(q) != std::string::npos) matches_.push_back(i);
    }
    matched_ = true;
}

void Select::forget_matches() {
    std::vector<std::size_t>().swap(matches_);
    matched_ = false;
}

void Select::filter() {
    find_matches();
    highlight_ = 0;
    if (chosen_)
        if (auto it = std::find(matches_.begin(), matches_.end(), *chosen_); it != matches_.end())
            highlight_ = static_cast<std::size_t>(it - matches_.begin());
}

void Select::choose_value(App& app, const Entity<Select>& select, std::string_view value) {
    app.update(select, [&](Select& s, App&) {
        s.chosen_.reset();
        const auto& items = s.list_->items;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].value == value) {
                s.chosen_ = i;
                break;
            }
    });
}

void Select::clear(App& app, const Entity<Select>& select) {
    app.update(select, [](Select& s, App&) { s.chosen_.reset(); });
}

void Select::set_open(App& app, Window& window, const Entity<Select>& select, bool open) {
    if (select->open_ == open) return;
    // A search typed goes with the list.
    const bool searched = select->searched_;
    app.update(select, [&](Select& s, App&) {
        s.open_ = open;
        s.searched_ = false;
        if (open) {
            s.filter();
            s.scroll_.set_offset(static_cast<float>(s.highlight_) * ROW_HEIGHT);
        } else {
            s.forget_matches();
        }
    });
    window.focus(open ? select->search_->focus_handle() : select->focus_);
    if (searched) app.emit(select, TypingEvent{});
}

void Select::confirm(App& app, Window& window, const Entity<Select>& select, std::size_t index) {
    if (index >= select->list_->items.size()) return;
    app.update(select, [&](Select& s, App&) { s.chosen_ = index; });
    set_open(app, window, select, false);
    app.emit(select, SelectEvent{index});
}

void Select::take_typed(App& app, Window& window, const Entity<Select>& select) {
    if (!select->holds_typed()) return;
    confirm(app, window, select, select->matches()[select->highlight_]);
}

void Select::move_highlight(App& app, const Entity<Select>& select, int by) {
    app.update(select, [&](Select& s, App&) {
        if (s.matches().empty()) return;
        const auto last = static_cast<long>(s.matches().size()) - 1;
        s.highlight_ =
            static_cast<std::size_t>(std::clamp(static_cast<long>(s.highlight_) + by, 0L, last));
        // Keep the highlighted row inside the list's window.
        const float top = static_cast<float>(s.highlight_) * ROW_HEIGHT;
        const float view = static_cast<float>(VISIBLE_ROWS) * ROW_HEIGHT;
        if (top < s.scroll_.offset()) s.scroll_.set_offset(top);
        if (top + ROW_HEIGHT > s.scroll_.offset() + view)
            s.scroll_.set_offset(top + ROW_HEIGHT - view);
    });
}

bool Select::key(App& app, Window& window, const Entity<Select>& select, const KeyEvent& ev) {
    const Keystroke& k = ev.keystroke;
    if (k.control || k.alt || k.meta) return false;
    if (!select->open_) {
        if (k.key == "enter" || k.key == "space" || k.key == "down") {
            set_open(app, window, select, true);
            return true;
        }
        // Typing into the closed field opens the list on a new search.
        if (k.key != "space" && !ev.text.empty() &&
            static_cast<unsigned char>(ev.text.front()) >= 0x20 && ev.text.front() != 0x7F) {
            TextInput::edit(app, select->search_, [](EditBuffer& b) { b.select_all(); });
            set_open(app, window, select, true);
            return TextInput::key(app, select->search_, ev);
        }
        return false;
    }
    if (k.key == "escape") {
        set_open(app, window, select, false);
        return true;
    }
    // Tab takes a search typed as Enter does, else closes the list
    // unchanged, and goes on from the field.
    if (k.key == "tab") {
        if (select->holds_typed())
            take_typed(app, window, select);
        else
            set_open(app, window, select, false);
        return false;
    }
    if (k.key == "up" || k.key == "down") {
        move_highlight(app, select, k.key == "up" ? -1 : 1);
        return true;
    }
    if (k.key == "pageup" || k.key == "pagedown") {
        move_highlight(app, select, (k.key == "pageup" ? -1 : 1) * static_cast<int>(VISIBLE_ROWS));
        return true;
    }
    if (k.key == "enter") {
        const auto& matches = select->matches();
        if (!matches.empty()) confirm(app, window, select, matches[select->highlight_]);
        return true;
    }
    return false;
}

Element select(const Entity<Select>& entity, Window& window, App& app) {
    const Select& s = entity.get();
    const std::string id = "select-" + std::to_string(entity.id());
    const WeakEntity<Select> weak = entity.downgrade();
    const bool focused = window.is_focused(s.focus_);
    const SelectItem* chosen = s.chosen_item();
    Element field = widgets::control_frame(id, s.focus_, focused, app)
                        .child(text(chosen ? chosen->title : s.options_.placeholder)
                                   .truncate()
                                   .text_colour(widgets::colour(
                                       app, chosen ? "foreground" : "muted_foreground"))
                                   .grow(1))
                        .child(svg("icons/chevron-down.svg").w(px(14)).h(px(14)))
                        .on_click([weak](const ClickEvent&, Window& w, App& app) {
                            if (auto e = weak.upgrade()) Select::set_open(app, w, *e, !(*e)->open_);
                        });
    if (focused) widgets::focus_ring(field, app);
    // Keys reach the select from its own field and from the search input.
    auto keys = [weak](const KeyEvent& ev, Window& w, App& app) {
        auto e = weak.upgrade();
        return e && Select::key(app, w, *e, ev);
    };
    field.on_key_down(keys);
    if (!s.open_) return field;

    // Only the rows in view are made; spacers stand for the others.
    const float offset = s.scroll_.offset();
    const std::size_t count = s.matches().size();
    const std::size_t first = std::min(count, static_cast<std::size_t>(offset / ROW_HEIGHT));
    const std::size_t end = std::min(count, first + VISIBLE_ROWS + 1);
    Element list = div()
                       .with_id(id + "-list")
                       .flex_col()
                       .max_h(px(ROW_HEIGHT * static_cast<float>(VISIBLE_ROWS)))
                       .track_scroll(s.scroll_);
    list.child(div().fixed().h(px(ROW_HEIGHT * static_cast<float>(first))));
    // The keyboard's row is filled as a chosen one and edged, so that it can be
    // told from the list (and from the chosen row) without a pointer on it.
    const Hsla active = widgets::colour(app, "list_active");
    const Hsla edge = widgets::colour(app, "list_active_border");
    for (std::size_t i = first; i < end; ++i) {
        const std::size_t index = s.matches()[i];
        Element row = div()
                          .with_id(id + "-" + std::to_string(index))
                          .fixed()
                          .h(px(ROW_HEIGHT))
                          .flex_row()
                          .items(Align::Center)
                          .padding(Edges::xy(8, 0))
                          .rounded(4)
                          .cursor(Cursor::PointingHand)
                          .pressed_bg(active)
                          .child(text(s.list_->items[index].title).truncate())
                          .on_click([weak, index](const ClickEvent&, Window& w, App& app) {
                              if (auto e = weak.upgrade()) Select::confirm(app, w, *e, index);
                          });
        if (i == s.highlight_) row.bg(active).border(Edges::all(1), edge);
        if (s.chosen_ == index) row.bg(active);
        list.child(std::move(row));
    }
    list.child(div().fixed().h(px(ROW_HEIGHT * static_cast<float>(count - end))));
    // The search input's keys go to the list first (arrows, Enter, Escape).
    Element search = text_input(s.search_, window, app);
    search.tab_stop = false;  // Tab leaves the open list through its field
    search.on_key_down(
        [keys, typing = search.on().key_down](const KeyEvent& ev, Window& w, App& app) {
            return keys(ev, w, app) || (typing && typing(ev, w, app));
        });
    Element popup = widgets::popup_frame(id + "-popup", 4, 320, 4, app)
                        // A press inside keeps the focus in the search input.
                        .track_focus(s.search_->focus_handle())
                        .child(std::move(search))
                        .child(std::move(list));
    // A click beside the open list closes it, taking a search typed.
    return widgets::hang_below(std::move(field), std::move(popup), id, window,
                               [weak](Window& w, App& app) {
                                   auto e = weak.upgrade();
                                   if (!e) return;
                                   if ((*e)->holds_typed())
                                       Select::take_typed(app, w, *e);
                                   else
                                       Select::set_open(app, w, *e, false);
                               });
}

}  // namespace tovik_ui
