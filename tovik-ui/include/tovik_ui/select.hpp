#pragma once

// The searchable select: a field showing the chosen entry's title (or a
// placeholder) that opens a list below it with a search input on top. Typing
// filters the entries: an entry stays when its title, lower-cased, contains
// the query, lower-cased. The arrow keys move the highlight, Enter or a click
// confirms an entry, which is reported as a `SelectEvent`; Escape closes. A
// search typed into the open list is taken as Enter takes it when the field
// is left (Tab, a press beside): the highlighted entry is confirmed; a search
// that nothing answers closes the list unchanged. A `TypingEvent` tells of a
// search typed and of its going.

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/input.hpp>
#include <tovik_ui/typing.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik_ui {

struct SelectItem {
    std::string value;  // what the entry stands for
    std::string title;  // what is shown and searched
};

// A select's entries with their lower-cased titles, made once and shared by
// every select over the same list.
struct SelectItems {
    std::vector<SelectItem> items;

    // Each title, lower-cased: worked out on the list's first search (from any
    // thread), since most selects of a form are never searched.
    const std::vector<std::string>& lowered() const;

    static std::shared_ptr<const SelectItems> make(std::vector<SelectItem> items);

  private:
    mutable std::once_flag lowered_once_;
    mutable std::vector<std::string> lowered_;
};

struct SelectEvent {
    std::size_t confirmed = 0;  // the index of the entry chosen by the user
};

struct SelectOptions {
    std::string placeholder;
    std::string search_placeholder;
};

// Simple lower-casing of every code point (Unicode's default case mapping of
// single characters).
std::string lower_case(std::string_view text);

class Select {
  public:
    static Entity<Select> make(App& app, std::vector<SelectItem> items, SelectOptions options = {});
    static Entity<Select> make(App& app, std::shared_ptr<const SelectItems> items,
                               SelectOptions options = {});

    const std::vector<SelectItem>& items() const { return list_->items; }
    const std::optional<std::size_t>& chosen() const { return chosen_; }
    const SelectItem* chosen_item() const { return chosen_ ? &list_->items[*chosen_] : nullptr; }
    bool is_open() const { return open_; }
    const std::string& query() const { return query_; }
    // The indices of the entries that answer the query, in list order. A
    // closed select keeps none (a form holds hundreds of selects over lists
    // of thousands of entries); they are worked out when asked for.
    const std::vector<std::size_t>& matches() const;
    // The highlighted position among the matches.
    std::size_t highlight() const { return highlight_; }
    const Entity<TextInput>& search() const { return search_; }
    // The focus handle that stands for the select: the search input's while
    // the list is open, the select's own while it is closed.
    const FocusHandle& focus_handle() const { return open_ ? search_->focus_handle() : focus_; }

    // From the program: no event. Chooses the first entry with this value, or
    // nothing when none has it.
    static void choose_value(App& app, const Entity<Select>& select, std::string_view value);
    static void clear(App& app, const Entity<Select>& select);
    // What the user does.
    static void set_open(App& app, Window& window, const Entity<Select>& select, bool open);
    static void confirm(App& app, Window& window, const Entity<Select>& select, std::size_t index);
    static void move_highlight(App& app, const Entity<Select>& select, int by);
    static bool key(App& app, Window& window, const Entity<Select>& select, const KeyEvent& ev);
    // A search typed into the open list since it opened (not one kept from
    // an earlier opening) that some entry answers.
    bool holds_typed() const { return open_ && searched_ && !matches().empty(); }
    // Confirms the highlighted entry of such a search, as Enter does.
    static void take_typed(App& app, Window& window, const Entity<Select>& select);

  private:
    void filter();
    // Leaves the matches to be worked out on the next ask.
    void forget_matches();
    void find_matches() const;
    std::shared_ptr<const SelectItems> list_;
    SelectOptions options_;
    std::optional<std::size_t> chosen_;
    bool open_ = false;
    std::string query_;
    mutable std::vector<std::size_t> matches_;
    mutable bool matched_ = false;
    std::size_t highlight_ = 0;
    Entity<TextInput> search_;
    Subscription search_events_;
    bool searched_ = false;
    FocusHandle focus_;
    ScrollHandle scroll_;
    friend Element select(const Entity<Select>& select, Window& window, App& app);
};

// The select's element (id "select-" and the entity id); the open list's rows
// have the ids "select-{entity}-{index}" by the entry's index.
Element select(const Entity<Select>& select, Window& window, App& app);

}  // namespace tovik_ui
