#pragma once

// The command palette: a floating list of the window's commands filtered by a
// plain substring of their labels.

#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/parts/part.hpp>
#include <tovik_gui_next/parts/picker_keys.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik_gui_next::parts::palette {

namespace command {

struct Command {
    std::vector<std::string> keys_{};
    std::string label;
    std::optional<std::string> hint{};
    std::optional<std::string> group{};
    std::optional<icon::Icon> icon{};

    Command&& keys(std::vector<std::string> k) && {
        keys_ = std::move(k);
        return std::move(*this);
    }
};

using picker::Key;
using picker::key_of;

}  // namespace command

namespace filter {
// 0 when the trimmed, lower-cased query begins the label, 1 when it occurs in
// it (or is blank); nothing when it does not match.
std::optional<int> rank(std::string_view query, std::string_view text);
std::vector<std::size_t> matches(std::string_view query,
                                 const std::vector<command::Command>& commands);
// `delta` steps from `current` in `count` entries, wrapping at both ends.
std::size_t step(std::size_t current, std::size_t count, long delta);
}  // namespace filter

namespace chrome {
Element cap(const tokens::Tokens& t, std::string_view text);
Element footer(const tokens::Tokens& t);
}  // namespace chrome

using PickHandler = std::function<void(std::size_t, Window&, App&)>;

struct Palette {
    std::vector<command::Command> commands;
    std::string id;
    std::string query_;
    std::string placeholder = "Search a command…";
    std::string empty = "Nothing answers to that";
    std::size_t selected = 0;
    std::shared_ptr<PickHandler> on_pick_;

    static Palette make(std::string_view id, std::vector<command::Command> commands) {
        Palette p;
        p.id = std::string(id);
        p.commands = std::move(commands);
        return p;
    }
    Palette&& query(std::string_view q) && {
        query_ = std::string(q);
        return std::move(*this);
    }
    Palette&& on_pick(PickHandler h) && {
        on_pick_ = std::make_shared<PickHandler>(std::move(h));
        return std::move(*this);
    }
    Element render(Window&, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

}  // namespace tovik_gui_next::parts::palette
