#include <tovik_page/bar.hpp>

#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/status_bar.hpp>
#include <tovik_gui_next/parts/tooltip.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace tovik_page::bar {

using tovik_gui_next::icon::Icon;
using tovik_gui_next::parts::button::IconButton;
using tovik_gui_next::parts::button::Variant;
using tovik_gui_next::parts::tooltip::Tip;
using tovik_ui::App;
using tovik_ui::Entity;

tovik_ui::Entity<SearchBar> SearchBar::make(tovik_ui::Window&, App& app) {
    SearchBar value;
    tovik_ui::InputOptions options;
    options.placeholder = "Search on the page";
    value.input_ = tovik_ui::TextInput::make(app, "", std::move(options));
    return app.insert(std::move(value), [&](SearchBar& fresh, const Entity<SearchBar>& bar) {
        fresh.self_ = bar.downgrade();
        fresh.subscription_ = app.subscribe<tovik_ui::InputEvent>(
            fresh.input_, std::function<void(const tovik_ui::InputEvent&, App&)>(
                              [weak = bar.downgrade()](const tovik_ui::InputEvent& ev, App& app) {
                                  auto self = weak.upgrade();
                                  if (!self) return;
                                  switch (ev.kind) {
                                      case tovik_ui::InputEvent::Kind::Change:
                                          changed(*self, app);
                                          break;
                                      case tovik_ui::InputEvent::Kind::PressEnter:
                                          step(*self, !ev.shift, app);
                                          break;
                                      default:
                                          break;
                                  }
                              }));
    });
}

void SearchBar::focus(const Entity<SearchBar>& bar, tovik_ui::Window& window) {
    window.focus(bar->input_->focus_handle());
}

void SearchBar::changed(const Entity<SearchBar>& bar, App& app) {
    app.update(bar, [&](SearchBar& s, App& app) {
        s.search_.find(s.input_->text(), s.lines_);
        if (!s.search_.hits.empty())
            app.emit(bar, SearchEvent{event::Current{s.search_.hits.front()}});
    });
}

void SearchBar::set_lines(const Entity<SearchBar>& bar, std::vector<search::Line> lines, App& app) {
    app.update(bar, [&](SearchBar& s, App&) {
        s.lines_ = std::move(lines);
        if (s.search_.query.empty()) return;
        const std::size_t current = s.search_.current;
        s.search_.hits = search::hits(s.search_.query, s.lines_);
        s.search_.current =
            s.search_.hits.empty() ? 0 : std::min(current, s.search_.hits.size() - 1);
    });
}

void SearchBar::close(const Entity<SearchBar>& bar, App& app) {
    app.update(bar, [&](SearchBar& s, App& app) {
        s.search_.query.clear();
        s.search_.hits.clear();
        s.search_.current = 0;
        app.emit(bar, SearchEvent{event::Closed{}});
    });
}

void SearchBar::step(const Entity<SearchBar>& bar, bool forward, App& app) {
    app.update(bar, [&](SearchBar& value, App& app) {
        auto& s = value.search_;
        if (forward ? s.next() : s.previous())
            app.emit(bar, SearchEvent{event::Current{s.hits[s.current]}});
    });
}

std::string SearchBar::counter() const {
    if (!search_.hits.empty())
        return fmt::format("{} / {}", search_.current + 1, search_.hits.size());
    return search_.query.empty() ? std::string() : std::string("no hit");
}

tovik_ui::Element SearchBar::render(tovik_ui::Window& window, App& app) const {
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    const bool none = search_.hits.empty();
    auto weak = self_;
    auto on = [weak](auto f) {
        return [weak, f](const tovik_ui::ClickEvent&, tovik_ui::Window&, App& app) {
            if (auto bar = weak.upgrade()) f(*bar, app);
        };
    };
    auto button = [&](const char* id, Icon icon, const char* tip, auto f) {
        IconButton b{.id = id, .icon = icon, .variant = Variant::Quiet};
        b.disabled = none && std::string_view(id) != "search-close";
        b.small = true;
        return std::move(b).tooltip(Tip::text_builder(tip)).on_click(on(f)).into_element();
    };
    return tovik_ui::div()
        .with_id("search-bar")
        .flex_row()
        .items(tovik_ui::Align::Center)
        .gap(6)
        .padding(tovik_ui::Edges::xy(8, 6))
        .border(tovik_ui::Edges{0, 0, 1, 0}, t.line[0])
        .on_key_down([weak](const tovik_ui::KeyEvent& ev, tovik_ui::Window&, App& app) {
            if (ev.keystroke.key != "escape") return false;
            if (auto bar = weak.upgrade()) close(*bar, app);
            return true;
        })
        .child(tovik_ui::div()
                   .grow(1)
                   .shrink(1)
                   .basis(tovik_ui::px(0))
                   .child(tovik_ui::text_input(input_, window, app)))
        .child(tovik_ui::div()
                   .with_id("search-counter")
                   .text_size(12)
                   .text_colour(t.text[1])
                   .child(counter()))
        .child(button("search-prev", Icon::ChevronUp, "Previous hit (⇧⏎)",
                      [](const Entity<SearchBar>& b, App& a) { step(b, false, a); }))
        .child(button("search-next", Icon::ChevronDown, "Next hit (⏎)",
                      [](const Entity<SearchBar>& b, App& a) { step(b, true, a); }))
        .child(button("search-close", Icon::Close, "Close the search (Esc)",
                      [](const Entity<SearchBar>& b, App& a) { close(b, a); }));
}

std::vector<tovik_ui::Element> controls(std::string_view prefix, bool searching, Toggle toggle,
                                        std::optional<strip::PagePosition> position, float zoom,
                                        strip::Act act, App& app, Room room) {
    std::vector<tovik_ui::Element> out;
    auto gap = [] { return tovik_ui::div().flexible(); };
    const bool tight = room == Room::Tight;
    const std::string find_id = strip::id(prefix, "find");
    IconButton find{
        .id = find_id, .icon = Icon::Search, .variant = Variant::Quiet, .selected = searching};
    find.small = tight;
    out.push_back(
        std::move(find)
            .tooltip(Tip::text_builder("Search on the page (⌘F)"))
            .on_click([toggle = std::move(toggle)](const tovik_ui::ClickEvent&, tovik_ui::Window& w,
                                                   App& a) { toggle(w, a); })
            .into_element());
    out.push_back(gap());
    if (room == Room::Full) {
        for (auto& e : strip::zoom_strip(prefix, zoom, act, app)) out.push_back(std::move(e));
    } else {
        // The fit button goes with its label; ⌘0 still fits the width.
        out.push_back(strip::step_button(prefix, "zoom-out", Icon::Minus, zoom, "Smaller (⌘−)",
                                         false, act, tight));
        out.push_back(strip::step_button(prefix, "zoom-in", Icon::Plus, zoom, "Bigger (⌘+)", true,
                                         act, tight));
    }
    out.push_back(gap());
    auto pages = strip::page_strip(prefix, position, act, app);
    if (position && pages.size() == 3 && (room == Room::Narrow || tight))
        pages[1] = tovik_gui_next::parts::status_bar::status_item(
            tovik_gui_next::tokens::Tokens::current(app),
            fmt::format("{} / {}", position->page + 1, position->pages));
    for (auto& e : pages) out.push_back(std::move(e));
    out.push_back(gap());
    return out;
}

tovik_ui::Element fitting(const Items& items) {
    auto box = tovik_ui::div()
                   .with_id("status-controls")
                   .flex_row()
                   .flexible()
                   .min_w(tovik_ui::px(0))
                   .items(tovik_ui::Align::Center)
                   .first_that_fits();
    for (Room room : ROOMS) {
        auto row = tovik_ui::div()
                       .flex_row()
                       .grow(1)
                       .items(tovik_ui::Align::Center)
                       .gap(room == Room::Tight ? 4 : 8);
        for (auto& e : items(room)) row.child(std::move(e));
        box.child(std::move(row));
    }
    return box;
}

}  // namespace tovik_page::bar
