#pragma once

// Logical-pixel geometry of the element tree.

#include <algorithm>
#include <limits>

namespace tovik_ui {

inline constexpr float INF = std::numeric_limits<float>::infinity();

struct Point {
    float x = 0;
    float y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    float width = 0;
    float height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    float left() const { return origin.x; }
    float top() const { return origin.y; }
    float right() const { return origin.x + size.width; }
    float bottom() const { return origin.y + size.height; }
    bool contains(Point p) const {
        return p.x >= left() && p.x < right() && p.y >= top() && p.y < bottom();
    }
    Rect intersect(const Rect& o) const {
        const float l = std::max(left(), o.left()), t = std::max(top(), o.top());
        const float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        return {{l, t}, {std::max(0.f, r - l), std::max(0.f, b - t)}};
    }
    // The smallest rectangle holding both.
    Rect union_with(const Rect& o) const {
        const float l = std::min(left(), o.left()), t = std::min(top(), o.top());
        const float r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
        return {{l, t}, {r - l, b - t}};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Top, right, bottom, left, as in CSS.
struct Edges {
    float top = 0;
    float right = 0;
    float bottom = 0;
    float left = 0;
    static Edges all(float v) { return {v, v, v, v}; }
    static Edges xy(float x, float y) { return {y, x, y, x}; }
    friend bool operator==(const Edges&, const Edges&) = default;
};

struct Corners {
    float top_left = 0;
    float top_right = 0;
    float bottom_right = 0;
    float bottom_left = 0;
    static Corners all(float v) { return {v, v, v, v}; }
    friend bool operator==(const Corners&, const Corners&) = default;
};

// A length of the box style: automatic, logical pixels or percent of the parent.
struct Length {
    enum class Kind : unsigned char { Auto, Px, Percent };
    Kind kind = Kind::Auto;
    float value = 0;

    bool is_auto() const { return kind == Kind::Auto; }
    // The length in pixels against a parent extent; nullopt-like -1 when it
    // cannot be resolved (automatic, or percent of an unknown extent).
    bool resolve(float parent, float& out) const {
        if (kind == Kind::Px) {
            out = value;
            return true;
        }
        if (kind == Kind::Percent && parent < INF) {
            out = parent * value / 100.f;
            return true;
        }
        return false;
    }
    friend bool operator==(const Length&, const Length&) = default;
};

inline Length px(float v) { return {Length::Kind::Px, v}; }
inline Length percent(float v) { return {Length::Kind::Percent, v}; }
inline Length auto_length() { return {}; }

}  // namespace tovik_ui
