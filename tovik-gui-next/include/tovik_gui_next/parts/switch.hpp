#pragma once

// Switch, segmented control and key caps.

#include <tovik_gui_next/parts/part.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tovik_gui_next::parts {

namespace switch_ {

struct Switch {
    ClickHandler on_click_;
    std::optional<std::string> label_;
    std::string id;
    bool on = false;
    bool disabled_ = false;

    static Switch make(std::string_view id, bool on) {
        Switch s;
        s.id = std::string(id);
        s.on = on;
        return s;
    }
    Switch&& on_click(ClickHandler h) && {
        on_click_ = std::move(h);
        return std::move(*this);
    }
    Switch&& label(std::string_view s) && {
        label_ = std::string(s);
        return std::move(*this);
    }
    Switch&& disabled(bool v) && {
        disabled_ = v;
        return std::move(*this);
    }
    Element render(Window&, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

}  // namespace switch_

namespace segmented {

using SelectHandler = std::function<void(std::size_t, Window&, App&)>;

struct Segmented {
    std::vector<std::string> options;
    std::string id;
    std::size_t selected_ = 0;
    SelectHandler on_select_;
    bool compact_ = false;

    static Segmented make(std::string_view id) {
        Segmented s;
        s.id = std::string(id);
        return s;
    }
    Segmented&& option(std::string_view label) && {
        options.emplace_back(label);
        return std::move(*this);
    }
    Segmented&& on_select(SelectHandler h) && {
        on_select_ = std::move(h);
        return std::move(*this);
    }
    Segmented&& selected(std::size_t i) && {
        selected_ = i;
        return std::move(*this);
    }
    Segmented&& compact(bool v) && {
        compact_ = v;
        return std::move(*this);
    }
    Element render(Window&, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

}  // namespace segmented

namespace key_cap {

struct KeyCap {
    std::string key;
    std::optional<std::string> label_;

    static KeyCap make(std::string_view key) { return KeyCap{std::string(key), std::nullopt}; }
    KeyCap&& label(std::string_view s) && {
        label_ = std::string(s);
        return std::move(*this);
    }
    Element render(Window&, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

}  // namespace key_cap

}  // namespace tovik_gui_next::parts
