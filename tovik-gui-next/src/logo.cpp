#include <tovik_gui_next/logo.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace tovik_gui_next::logo {

using tovik_ui::Point;

namespace {

struct Segment {
    Point c1, c2, to;
};

// The circle: radius 0.48675 about the centre from its top point, clockwise on
// screen, as four quarter arcs with control points 0.26882458 along the tangent.
constexpr float R = 0.48675f, K = 0.26882458f;
constexpr Point START_1{0.5f, 0.5f - R};
constexpr Segment SEGMENTS_1[] = {
    {{0.5f + K, 0.5f - R}, {0.5f + R, 0.5f - K}, {0.5f + R, 0.5f}},
    {{0.5f + R, 0.5f + K}, {0.5f + K, 0.5f + R}, {0.5f, 0.5f + R}},
    {{0.5f - K, 0.5f + R}, {0.5f - R, 0.5f + K}, {0.5f - R, 0.5f}},
    {{0.5f - R, 0.5f - K}, {0.5f - K, 0.5f - R}, {0.5f, 0.5f - R}},
};

// stroke 2: 6 segments, length 0.95739
constexpr Point START_2{0.220000f, 0.330000f};
constexpr Segment SEGMENTS_2[] = {
    {{0.251111f, 0.394423f}, {0.282222f, 0.453038f}, {0.313333f, 0.453038f}},
    {{0.344444f, 0.453038f}, {0.375556f, 0.394423f}, {0.406667f, 0.330000f}},
    {{0.437778f, 0.265577f}, {0.468889f, 0.206962f}, {0.500000f, 0.206962f}},
    {{0.531111f, 0.206962f}, {0.562222f, 0.265577f}, {0.593333f, 0.330000f}},
    {{0.624444f, 0.394423f}, {0.655556f, 0.453038f}, {0.686667f, 0.453038f}},
    {{0.717778f, 0.453038f}, {0.748889f, 0.394423f}, {0.780000f, 0.330000f}},
};
// stroke 3: 13 segments, length 1.95904
constexpr Point START_3{0.500000f, 0.380000f};
constexpr Segment SEGMENTS_3[] = {
    {{0.575813f, 0.391282f}, {0.650571f, 0.402564f}, {0.693638f, 0.413846f}},
    {{0.736704f, 0.425128f}, {0.746881f, 0.436410f}, {0.719997f, 0.447692f}},
    {{0.693114f, 0.458974f}, {0.629918f, 0.470256f}, {0.556308f, 0.481538f}},
    {{0.482698f, 0.492821f}, {0.400723f, 0.504103f}, {0.343976f, 0.515385f}},
    {{0.287229f, 0.526667f}, {0.257290f, 0.537949f}, {0.266428f, 0.549231f}},
    {{0.275567f, 0.560513f}, {0.323528f, 0.571795f}, {0.390657f, 0.583077f}},
    {{0.457786f, 0.594359f}, {0.542214f, 0.605641f}, {0.609343f, 0.616923f}},
    {{0.676472f, 0.628205f}, {0.724433f, 0.639487f}, {0.733572f, 0.650769f}},
    {{0.742710f, 0.662051f}, {0.712771f, 0.673333f}, {0.656024f, 0.684615f}},
    {{0.599277f, 0.695897f}, {0.517302f, 0.707179f}, {0.443692f, 0.718462f}},
    {{0.370082f, 0.729744f}, {0.306886f, 0.741026f}, {0.280003f, 0.752308f}},
    {{0.253119f, 0.763590f}, {0.263296f, 0.774872f}, {0.306362f, 0.786154f}},
    {{0.349429f, 0.797436f}, {0.424187f, 0.808718f}, {0.500000f, 0.820000f}},
};
// stroke 4: 9 segments, length 0.84137
constexpr Point START_4{0.320000f, 0.780000f};
constexpr Segment SEGMENTS_4[] = {
    {{0.333333f, 0.737349f}, {0.346667f, 0.694862f}, {0.360000f, 0.662190f}},
    {{0.373333f, 0.629517f}, {0.386667f, 0.606910f}, {0.400000f, 0.599504f}},
    {{0.413333f, 0.592098f}, {0.426667f, 0.599949f}, {0.440000f, 0.621275f}},
    {{0.453333f, 0.642600f}, {0.466667f, 0.677235f}, {0.480000f, 0.717314f}},
    {{0.493333f, 0.757394f}, {0.506667f, 0.802606f}, {0.520000f, 0.842686f}},
    {{0.533333f, 0.882765f}, {0.546667f, 0.917400f}, {0.560000f, 0.938725f}},
    {{0.573333f, 0.960051f}, {0.586667f, 0.967902f}, {0.600000f, 0.960496f}},
    {{0.613333f, 0.953090f}, {0.626667f, 0.930483f}, {0.640000f, 0.897810f}},
    {{0.653333f, 0.865138f}, {0.666667f, 0.822651f}, {0.680000f, 0.780000f}},
};

struct Stroke {
    Point start;
    std::span<const Segment> segments;
};
const Stroke STROKES[4] = {
    {START_1, SEGMENTS_1}, {START_2, SEGMENTS_2}, {START_3, SEGMENTS_3}, {START_4, SEGMENTS_4}};

}  // namespace

Logo Logo::with_drawn(float value) const {
    Logo l = *this;
    l.drawn = std::clamp(value, 0.f, 1.f);
    return l;
}

float stroke_progress(std::size_t k, float drawn) {
    float before = 0;
    for (std::size_t i = 0; i < k; ++i) before += LENGTHS[i];
    const float start = before / TOTAL * 0.936631f;
    const float span = LENGTHS[k] / TOTAL * 1.45f;
    return std::clamp((drawn - start) / span, 0.f, 1.f);
}

void paint(tovik_ui::Rect bounds, const Logo& logo, tovik_ui::Painter& painter) {
    if (logo.drawn <= 0) return;
    const float s = logo.size;
    const float w = 0.02649f * s * logo.weight;
    if (w <= 0 || s <= 0) return;
    const float a = logo.turn * 2 * std::numbers::pi_v<float>;
    const float ca = std::cos(a), sa = std::sin(a);
    auto map = [&](Point p) {
        const float dx = p.x - 0.5f, dy = p.y - 0.5f;
        return Point{bounds.left() + s * (0.5f + ca * dx - sa * dy),
                     bounds.top() + s * (0.5f + sa * dx + ca * dy)};
    };
    for (std::size_t k = 0; k < 4; ++k) {
        const float q = stroke_progress(k, logo.drawn);
        const float visible = s * LENGTHS[k] * q;
        if (visible < 0.4f) continue;
        tovik_ui::Path path;
        path.move_to(map(STROKES[k].start));
        for (const auto& seg : STROKES[k].segments)
            path.cubic_to(map(seg.c1), map(seg.c2), map(seg.to));
        tovik_ui::Stroke stroke{w, {}};
        if (q < 1) stroke.dashes = {visible, s * LENGTHS[k]};
        painter.stroke(path, stroke, logo.colour);
    }
}

tovik_ui::Element Logo::render(tovik_ui::Window&, tovik_ui::App&) && {
    const Logo self = *this;
    return tovik_ui::canvas(
               [self](tovik_ui::Rect b, tovik_ui::PaintCx& cx) { paint(b, self, cx.painter); })
        .fixed()
        .w(tovik_ui::px(size))
        .h(tovik_ui::px(size));
}

}  // namespace tovik_gui_next::logo
