#pragma once

// The command console of the commands view: entries matched fuzzily by label,
// keywords and business terms, ranked, and drawn with the search line, the list,
// the aim line, the check line and the compose row.

#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/parts/part.hpp>
#include <tovik_gui_next/parts/picker_keys.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tovik_gui_next::parts::console {

namespace action {

struct Term {
    std::string id;  // "BT-1", "BG-25"
    std::string name;
    std::optional<std::string> alt_name;
};

struct Action {
    std::string label;
    std::optional<std::string> hint_;
    std::optional<icon::Icon> icon;
    std::optional<std::string> group;
    std::vector<std::string> keywords_;
    std::vector<Term> terms_;
    std::vector<std::string> keys;
    std::optional<std::string> reason_;
    std::int32_t boost = 0;

    Action&& hint(std::string_view s) && {
        hint_ = std::string(s);
        return std::move(*this);
    }
    Action&& reason(std::string_view s) && {
        reason_ = std::string(s);
        return std::move(*this);
    }
    Action&& terms(std::vector<Term> t) && {
        terms_ = std::move(t);
        return std::move(*this);
    }
    Action&& keywords(std::vector<std::string> k) && {
        keywords_ = std::move(k);
        return std::move(*this);
    }
};

using picker::Key;
using picker::key_of;

}  // namespace action

namespace fuzzy {

struct Match {
    std::vector<std::size_t> positions;  // byte offsets, ascending
    std::int32_t score = 0;
};

// The character compared: umlauts and ß to their base letter, else the lower
// case when it is one character.
char32_t fold(char32_t c);
std::optional<Match> find(std::string_view query, std::string_view text);

}  // namespace fuzzy

namespace filter {

struct Hit {
    enum class Source : std::uint8_t { Label, Keyword, Term };
    Source source = Source::Label;
    std::string text;  // the keyword, or the term's "{id} · {name}"
    std::vector<std::size_t> positions;
    std::int32_t score = 0;
};

std::optional<Hit> rank(std::string_view query, const action::Action& a);
std::optional<Hit> by_identifier(std::string_view key, const action::Term& term);
std::vector<std::pair<std::size_t, Hit>> found(std::string_view query,
                                               const std::vector<action::Action>& actions);
std::vector<std::size_t> matches(std::string_view query,
                                 const std::vector<action::Action>& actions);
std::size_t step(std::size_t current, std::size_t count, long delta);

}  // namespace filter

// The state of the check line.
struct Preflight {
    struct Note {
        std::string text;
    };
    struct Checking {};
    struct Warning {
        std::string text;
    };
    struct Counts {
        std::size_t fixed = 0, broken = 0, still_open = 0;
    };
    std::variant<Note, Checking, Warning, Counts> state;
};

using IndexHandler = std::function<void(std::size_t, Window&, App&)>;

struct Hands {
    std::shared_ptr<IndexHandler> pick;
    std::shared_ptr<IndexHandler> aim;
};

struct Console {
    std::string id;
    std::vector<action::Action> actions;
    std::string query_;
    std::string placeholder = "Search a command or a field…";
    std::string empty = "Nothing answers to that";
    std::size_t selected = 0;
    std::optional<action::Action> picked_;
    std::optional<std::string> sentence_;
    std::optional<Element> arguments_;
    // Where the arguments stand scrolled when the console is too low for them;
    // without one the console keeps a position of its own per id.
    std::optional<tovik_ui::ScrollHandle> arguments_scroll_;
    std::optional<Element> run_;
    std::optional<Preflight> preflight_;
    bool focused = false;
    bool open = false;
    bool floating = false;
    std::shared_ptr<IndexHandler> on_pick_;
    std::shared_ptr<IndexHandler> on_aim_;
    ClickHandler on_open_;

    static Console make(std::string_view id, std::vector<action::Action> actions) {
        Console c;
        c.id = std::string(id);
        c.actions = std::move(actions);
        return c;
    }
    Console&& query(std::string_view q) && {
        query_ = std::string(q);
        return std::move(*this);
    }
    Console&& sentence(std::string_view s) && {
        sentence_ = std::string(s);
        return std::move(*this);
    }
    Console&& picked(std::optional<action::Action> a) && {
        picked_ = std::move(a);
        return std::move(*this);
    }
    Console&& preflight(std::optional<Preflight> p) && {
        preflight_ = std::move(p);
        return std::move(*this);
    }
    Console&& arguments(Element e) && {
        arguments_ = std::move(e);
        return std::move(*this);
    }
    Console&& arguments_scroll(tovik_ui::ScrollHandle h) && {
        arguments_scroll_ = std::move(h);
        return std::move(*this);
    }
    Console&& run(Element e) && {
        run_ = std::move(e);
        return std::move(*this);
    }
    Console&& on_pick(IndexHandler h) && {
        on_pick_ = std::make_shared<IndexHandler>(std::move(h));
        return std::move(*this);
    }
    Console&& on_aim(IndexHandler h) && {
        on_aim_ = std::make_shared<IndexHandler>(std::move(h));
        return std::move(*this);
    }
    Console&& on_open(ClickHandler h) && {
        on_open_ = std::move(h);
        return std::move(*this);
    }
    Element render(Window&, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

namespace chrome {
Element search(const tokens::Tokens& t, std::string_view query, std::string_view placeholder,
               const action::Action* picked, bool focused, Hsla ring, std::size_t matches,
               std::size_t total);
Element row(const tokens::Tokens& t, std::string_view console_id, std::size_t position,
            std::size_t index, const action::Action& a, const filter::Hit& hit, bool selected,
            const Hands& hands, App& app);
Element heading(const tokens::Tokens& t, std::string_view text, std::optional<Hsla> colour);
}  // namespace chrome

// One count of the check line, nothing for 0.
std::optional<Element> count(std::size_t n, std::string_view word, Hsla colour, icon::Icon icon);

}  // namespace tovik_gui_next::parts::console
