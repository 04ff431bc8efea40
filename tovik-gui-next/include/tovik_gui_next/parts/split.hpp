#pragma once

// Split panes and the sidebar: areas resized by dragging. Neither stores a
// size: drags report the wanted size, already bounded, to the caller.

#include <tovik_gui_next/parts/part.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tovik_gui_next::parts {

namespace split {

using ResizeHandler = std::function<void(std::size_t, float, Window&, App&)>;

// The payload of a gap drag.
struct Drag {
    std::string id;
    std::size_t handle;
};

struct Split {
    struct Pane {
        std::optional<float> size;
        Element content;
    };
    std::vector<Pane> panes;
    std::string id;
    ResizeHandler on_resize_;
    float min = 0;
    bool horizontal = true;

    static Split make(std::string_view id, float min, bool horizontal) {
        Split s;
        s.id = std::string(id);
        s.min = min;
        s.horizontal = horizontal;
        return s;
    }
    Split&& pane(std::optional<float> size, Element content) && {
        panes.push_back({size, std::move(content)});
        return std::move(*this);
    }
    Split&& on_resize(ResizeHandler h) && {
        on_resize_ = std::move(h);
        return std::move(*this);
    }
    Element render(Window&, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

}  // namespace split

namespace sidebar {

using ResizeHandler = std::function<void(float, Window&, App&)>;

struct Drag {};

struct Sidebar {
    float width = 0;
    std::optional<Element> content;
    ResizeHandler on_resize_;

    static Sidebar make(float width);
    Sidebar&& on_resize(ResizeHandler h) && {
        on_resize_ = std::move(h);
        return std::move(*this);
    }
    Element render(Window&, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

}  // namespace sidebar

}  // namespace tovik_gui_next::parts
