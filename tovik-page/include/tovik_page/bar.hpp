#pragma once

// The find bar of a paged view: the query input, the hit counter, previous,
// next and close. It searches its lines on every change of the query and tells
// its view about the current hit and about being closed. Beside it, the
// controls every paged view puts into its status bar.

#include <tovik_page/search.hpp>
#include <tovik_page/strip.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/input.hpp>
#include <tovik_ui/window.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tovik_page::bar {

namespace event {
// The current hit changed (new hits were found, or the user stepped).
struct Current {
    search::Hit hit;
};
// The bar was closed; query, hits and current hit are cleared.
struct Closed {};
}  // namespace event
using SearchEvent = std::variant<event::Current, event::Closed>;

class SearchBar final : public tovik_ui::View {
  public:
    static tovik_ui::Entity<SearchBar> make(tovik_ui::Window& window, tovik_ui::App& app);

    static void focus(const tovik_ui::Entity<SearchBar>& bar, tovik_ui::Window& window);
    // Replaces the lines and searches the stored query again over them, keeping
    // the current hit within range; emits nothing.
    static void set_lines(const tovik_ui::Entity<SearchBar>& bar, std::vector<search::Line> lines,
                          tovik_ui::App& app);
    // Clears the query and the hits and emits Closed; the input keeps its text.
    static void close(const tovik_ui::Entity<SearchBar>& bar, tovik_ui::App& app);
    // Steps to the next or previous hit with wrapping and emits Current.
    static void step(const tovik_ui::Entity<SearchBar>& bar, bool forward, tovik_ui::App& app);

    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) override {
        return std::as_const(*this).render(window, app);
    }
    // The bar in the tree of the view that shows it.
    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) const;

    const search::Search& search() const { return search_; }
    const std::vector<search::Line>& lines() const { return lines_; }
    const tovik_ui::Entity<tovik_ui::TextInput>& input() const { return input_; }
    // "{} / {}", "no hit", or empty without a query.
    std::string counter() const;

  private:
    // Searches the lines for the input's new text and emits the first hit.
    static void changed(const tovik_ui::Entity<SearchBar>& bar, tovik_ui::App& app);

    search::Search search_;
    std::vector<search::Line> lines_;
    tovik_ui::Entity<tovik_ui::TextInput> input_;
    tovik_ui::Subscription subscription_;
    tovik_ui::WeakEntity<SearchBar> self_;
};

// Opens the find bar and focuses its query, or closes the open bar.
using Toggle = std::function<void(tovik_ui::Window&, tovik_ui::App&)>;

// How much of its room a status bar gives its controls, from the most to the
// least. The page arrows keep their room to the last: before them the zoom
// label and the view's long notes go (Compact), then the view's own labels,
// and the page label shortens to "{} / {}" (Narrow), then find and the zoom
// steps shrink to small buttons closer together (Tight).
enum class Room : unsigned char { Full, Compact, Narrow, Tight };
inline constexpr Room ROOMS[] = {Room::Full, Room::Compact, Room::Narrow, Room::Tight};

// The items of one status bar at a room.
using Items = std::function<std::vector<tovik_ui::Element>(Room)>;
// A paged view's status bar content: a row of the items at each room, widest
// first, of which the first that fits the bar is shown.
tovik_ui::Element fitting(const Items& items);

// The status bar's controls of a paged view, after the view's own leading
// items and before its trailing ones: the find button (selected while the find
// bar is open), then the zoom strip and the page strip, each after a flexible
// gap, and a last flexible gap. The ids are "{prefix}-find" and the strips'.
std::vector<tovik_ui::Element> controls(std::string_view prefix, bool searching, Toggle toggle,
                                        std::optional<strip::PagePosition> position, float zoom,
                                        strip::Act act, tovik_ui::App& app, Room room = Room::Full);

// The same for a view entity that is `strip::Paged` and tells `searching()`
// and its `search()` bar.
template <class V>
std::vector<tovik_ui::Element> controls(std::string_view prefix, const tovik_ui::Entity<V>& view,
                                        tovik_ui::App& app, Room room = Room::Full) {
    const V& v = view.get();
    Toggle toggle = [weak = view.downgrade()](tovik_ui::Window& w, tovik_ui::App& a) {
        auto self = weak.upgrade();
        if (!self) return;
        if ((*self)->searching())
            SearchBar::close((*self)->search(), a);
        else
            a.update(*self, [&w](V& v, tovik_ui::App& app) { v.find(w, app); });
    };
    return controls(prefix, v.searching(), std::move(toggle), v.page_position(), v.zoom(),
                    strip::act_on(view), app, room);
}

}  // namespace tovik_page::bar
