#pragma once

// The find bar of a paged view: the query input, the hit counter, previous,
// next and close. It searches its lines on every change of the query and tells
// its view about the current hit and about being closed.

#include <tovik_page/search.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/input.hpp>
#include <tovik_ui/window.hpp>

#include <string>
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

    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) override;

    const search::Search& search() const { return search_; }
    const std::vector<search::Line>& lines() const { return lines_; }
    const tovik_ui::Entity<tovik_ui::TextInput>& input() const { return input_; }
    // "{} / {}", "no hit", or empty without a query.
    std::string counter() const;

  private:
    void changed(const tovik_ui::Entity<SearchBar>& bar, tovik_ui::App& app);

    search::Search search_;
    std::vector<search::Line> lines_;
    tovik_ui::Entity<tovik_ui::TextInput> input_;
    tovik_ui::Subscription subscription_;
    tovik_ui::WeakEntity<SearchBar> self_;
};

}  // namespace tovik_page::bar
