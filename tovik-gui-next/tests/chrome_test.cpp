#include <tovik_gui_next/glyphs.hpp>
#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/logo.hpp>
#include <tovik_gui_next/parts/chrome.hpp>
#include <tovik_gui_next/parts/loader.hpp>

#include <tovik_common/embed.hpp>

#include "fixture.hpp"

#include <tovik_ui/layout.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace ui_test;
using namespace tovik_gui_next;
using namespace tovik_gui_next::parts;

namespace {

// Paints a glyph line of the fake text system (7 px per character at 14 px) in
// a box of the given width and gives the glyphs drawn.
std::vector<RecordingPainter::GlyphOp> paint_line(glyphs::Line line, float width, float size = 14) {
    FakeTextSystem ts;
    Element root = div()
                       .flex_row()
                       .items(Align::Start)
                       .text_size(size)
                       .child(div().w(px(width)).child(std::move(line).into_element()));
    layout_tree(root, {800, 100}, ts, {});
    RecordingPainter p;
    paint_tree(root, p, ts, nullptr, nullptr);
    return p.all<RecordingPainter::GlyphOp>();
}

}  // namespace

TEST(GlyphLine, TrackedHeadingsSpreadCapitals) {
    EXPECT_EQ(glyphs::tracked("straße").text, "STRASSE");
    const auto ops = paint_line(glyphs::tracked("fields"), 200, 10);
    ASSERT_EQ(ops.size(), 6u);
    EXPECT_EQ(ops[0].glyph, U'F');
    EXPECT_FLOAT_EQ(ops[5].origin.x - ops[0].origin.x,
                    5 * 5 + 4.0f);  // 5 advances of 5 px and 5 gaps of 0.8
}

TEST(GlyphLine, FitsWholeOrFadesAndDropsWhatOverflows) {
    // "abcdefgh" is 56 px wide at 14 px; within width + 0.5 it is drawn whole, unfaded.
    auto whole = paint_line(glyphs::Line{"abcdefgh", {}, 0, 22}, 55.5f);
    ASSERT_EQ(whole.size(), 8u);
    for (const auto& g : whole) EXPECT_FLOAT_EQ(g.colour.a, 1);
    // In 40 px: glyphs whose right edge passes 40.5 are not drawn; those ending
    // within the last 22 px fade toward the right edge.
    auto faded = paint_line(glyphs::Line{"abcdefgh", {}, 0, 22}, 40);
    ASSERT_EQ(faded.size(), 5u);  // right edges 7, 14, 21, 28, 35
    EXPECT_FLOAT_EQ(faded[0].colour.a, 1);
    EXPECT_FLOAT_EQ(faded[2].colour.a, (40 - 21) / 22.f);
    EXPECT_FLOAT_EQ(faded[4].colour.a, (40 - 35) / 22.f);
}

TEST(GlyphLine, InkIsCalledByPlaceAndEmojiKeepTheirColours) {
    std::vector<float> places;
    auto ink = [&](float t) {
        places.push_back(t);
        return Hsla{t, 1, 0.5f, 1};
    };
    paint_line(glyphs::Line{"a", ink, 0, 0}, 100);
    EXPECT_EQ(places, (std::vector<float>{0}));
    places.clear();
    paint_line(glyphs::Line{"ab", ink, 0, 0}, 100);
    EXPECT_EQ(places, (std::vector<float>{0, 1}));
    auto ops = paint_line(glyphs::Line{"ab\U0001F600cdefghij", {}, 0, 22}, 60);
    bool saw_emoji = false;
    for (const auto& g : ops) {
        if (!g.emoji) continue;
        saw_emoji = true;
        EXPECT_FLOAT_EQ(g.colour.a, 1);
    }
    EXPECT_TRUE(saw_emoji);
}

TEST(Chrome, InsetsDotsAndHeadings) {
    struct Case {
        float x, inset;
    };
    // The window's buttons lie in the window manager's frame, outside the bar.
    for (const auto& c : {Case{0, 0}, Case{30, 0}, Case{78, 0}, Case{200, 0}})
        EXPECT_FLOAT_EQ(title_bar::traffic_light_inset(c.x), c.inset);
    for (bool light : {false, true}) {
        Ui ui(light);
        const Tokens t = ui.tokens();
        ui.show([&](Window&, App&) {
            return div()
                .flex_row()
                .items(Align::Start)
                .child(dot::Dot{t.success, false}.into_element())
                .child(dot::Dot{t.success, true}.into_element());
        });
        const auto& plain = ui.window.tree().children[0];
        const auto& halo = ui.window.tree().children[1];
        EXPECT_EQ(plain.bounds.size, (Size{8, 8}));
        EXPECT_EQ(halo.bounds.size, (Size{16, 16}));
        EXPECT_EQ(halo.children[0].bounds.origin, (Point{8 + 4, 4}));
        EXPECT_TRUE(near(*halo.style.background, t.success.with_alpha(light ? 0.14f : 0.15f)));
        EXPECT_FALSE(plain.style.background);
    }
    Ui ui;
    int moves = 0;
    struct Counting final : Platform {
        int* n;
        explicit Counting(int* c) : n(c) {}
        void start_window_move(Window&) override { ++*n; }
    };
    App app(std::make_shared<FakeClock>(), std::make_shared<Counting>(&moves));
    auto scene = std::make_shared<Scene>();
    Window& w = app.open_window({400, 100}, [&](Window&, App&) { return scene; });
    const Tokens t = Tokens::current(app);
    scene->build = [&](Window&, App&) {
        return title_bar::title_bar(t)
            .child(div().with_id("title").w(px(50)).h(px(20)))
            .child(title_bar::title_bar_actions().child(div().with_id("act").w(px(20)).h(px(20))));
    };
    w.draw();
    const Rect title = w.tree().find("title")->bounds;
    EXPECT_FLOAT_EQ(title.left(), 8);
    w.mouse_down({title.left() + 5, title.top() + 5});
    w.mouse_up({title.left() + 5, title.top() + 5});
    const Rect act = w.tree().find("act")->bounds;
    w.mouse_down({act.left() + 5, act.top() + 5});
    w.mouse_up({act.left() + 5, act.top() + 5});
    EXPECT_EQ(moves, 1);
}

TEST(Icons, PathsInIndexOrderAndEmbeddedPictures) {
    EXPECT_EQ(icon::path(icon::Icon::ALargeSmall), "icons/a-large-small.svg");
    EXPECT_EQ(icon::path(icon::Icon::WindowRestore), "icons/window-restore.svg");
    EXPECT_EQ(static_cast<int>(icon::Icon::EllipsisVertical), 26);
    EXPECT_EQ(icon::path(icon::Icon::EllipsisVertical), "icons/ellipsis-vertical.svg");
    EXPECT_EQ(icon::path(icon::Icon::Ellipsis), "icons/ellipsis.svg");
    EXPECT_EQ(icon::assets().size(), icon::COUNT);
    for (std::size_t i = 0; i < icon::COUNT; ++i) {
        const auto p = icon::path(static_cast<icon::Icon>(i));
        const auto svg = tovik_common::find_embedded(icon::assets(), p);
        ASSERT_TRUE(svg) << p;
        EXPECT_NE(svg->find("currentColor"), std::string_view::npos) << p;
    }
    Element turned = icon::turned(icon::Icon::ChevronRight, white(), 12, 0.25f);
    EXPECT_FLOAT_EQ(turned.turns, 0.25f);
    EXPECT_EQ(turned.style.width, px(12));
    EXPECT_EQ(icon::svg(icon::Icon::Info, white()).style.shrink, 0);
}

TEST(Logo, DrawOnTimingAndStrokes) {
    const logo::Logo base{white(), 48, 1, 0, 1};
    EXPECT_EQ(base.with_drawn(1.7f).drawn, 1);
    EXPECT_EQ(base.with_drawn(-0.2f).drawn, 0);
    RecordingPainter none;
    logo::paint({{0, 0}, {48, 48}}, base.with_drawn(-0.2f), none);
    EXPECT_TRUE(none.ops.empty());
    EXPECT_NEAR(logo::stroke_progress(0, 0.5f), 0.7685f, 1e-4);
    EXPECT_NEAR(logo::stroke_progress(1, 0.5f), 0.39f, 0.005);
    EXPECT_EQ(logo::stroke_progress(2, 0.5f), 0);
    EXPECT_EQ(logo::stroke_progress(3, 0.5f), 0);
    EXPECT_NEAR(logo::stroke_progress(0, 0.6506f), 1, 1e-3);
    EXPECT_NEAR(logo::stroke_progress(3, 1.0f), 1, 1e-6);
    RecordingPainter half;
    logo::paint({{10, 10}, {48, 48}}, base.with_drawn(0.5f), half);
    const auto strokes = half.all<RecordingPainter::StrokeOp>();
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_NEAR(strokes[0].stroke.width, 1.27152f, 1e-5);
    ASSERT_EQ(strokes[0].stroke.dashes.size(), 2u);
    EXPECT_NEAR(strokes[0].stroke.dashes[0], 48 * 3.05836f * 0.7685f, 0.01);
    EXPECT_EQ(strokes[0].path.segments().size(), 5u);  // move and four quarter arcs
    RecordingPainter whole;
    logo::paint({{0, 0}, {48, 48}}, base, whole);
    const auto all = whole.all<RecordingPainter::StrokeOp>();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1].path.segments().size(), 7u);
    EXPECT_EQ(all[2].path.segments().size(), 14u);
    EXPECT_EQ(all[3].path.segments().size(), 10u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_TRUE(all[k].stroke.dashes.empty()) << k;
    // The last stroke ends at progress 1 within rounding: at most a hair is left undrawn.
    if (!all[3].stroke.dashes.empty()) {
        EXPECT_NEAR(all[3].stroke.dashes[0], 48 * 0.84137f, 0.01);
    }
}

TEST(Logo, StrokesHaveTheLengthsTheTimingRestsOn) {
    // Measured along the painted paths of a 1000-pixel mark.
    RecordingPainter p;
    logo::paint({{0, 0}, {1000, 1000}}, logo::Logo{white(), 1000, 1, 0, 1}, p);
    const auto strokes = p.all<RecordingPainter::StrokeOp>();
    ASSERT_EQ(strokes.size(), 4u);
    float total = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        double length = 0;
        Point at{};
        for (const auto& seg : strokes[k].path.segments()) {
            if (auto* m = std::get_if<Path::Move>(&seg)) {
                at = m->to;
            } else if (auto* c = std::get_if<Path::Cubic>(&seg)) {
                Point prev = at;
                for (int i = 1; i <= 400; ++i) {
                    const double t = i / 400.0, u = 1 - t;
                    const Point q{
                        static_cast<float>(u * u * u * at.x + 3 * u * u * t * c->c1.x +
                                           3 * u * t * t * c->c2.x + t * t * t * c->to.x),
                        static_cast<float>(u * u * u * at.y + 3 * u * u * t * c->c1.y +
                                           3 * u * t * t * c->c2.y + t * t * t * c->to.y)};
                    length += std::hypot(q.x - prev.x, q.y - prev.y);
                    prev = q;
                }
                at = c->to;
            }
        }
        EXPECT_NEAR(length / 1000, logo::LENGTHS[k], 2e-3) << "stroke " << k;
        total += logo::LENGTHS[k];
        for (const auto& seg : strokes[k].path.segments()) {
            const Point q = std::visit([](const auto& s) { return s.to; }, seg);
            EXPECT_GE(q.x, 0);
            EXPECT_LE(q.x, 1000);
            EXPECT_GE(q.y, 0);
            EXPECT_LE(q.y, 1000);
        }
    }
    EXPECT_NEAR(total, logo::TOTAL, 1e-4);
}

TEST(Spinner, WaveAlongTheDiagonal) {
    const loader::Spinner three{3, 3, std::nullopt, 0};
    const Hsla c{0.5f, 1, 0.5f, 1};
    Element grid = loader::at_phase(three, c, 0);
    ASSERT_EQ(grid.children.size(), 3u);
    auto dot = [&](std::size_t r, std::size_t col) -> const Element& {
        return grid.children[r].children[col].children[0];
    };
    EXPECT_EQ(dot(2, 0).style.width, px(10));
    EXPECT_FLOAT_EQ(dot(2, 0).style.background->a, 1.0f);
    EXPECT_FLOAT_EQ(dot(1, 0).style.width.value, (0.28f * 0.45f + 0.72f) * 10);
    EXPECT_FLOAT_EQ(dot(2, 1).style.width.value, (0.28f * 0.45f + 0.72f) * 10);
    EXPECT_FLOAT_EQ(dot(0, 2).style.width.value, 7.2f);
    EXPECT_FLOAT_EQ(dot(0, 2).style.background->a, 0.1f);
    const loader::Spinner one{1, 1, std::nullopt, 0};
    Element single = loader::at_phase(one, c, 0);
    EXPECT_EQ(single.children[0].children[0].children[0].style.width, px(10));
    Ui ui;
    Element rendered = ui.render(loader::Spinner{2, 3, std::nullopt, 7});
    EXPECT_EQ(rendered.children.size(), 3u);
    EXPECT_EQ(rendered.children[0].children.size(), 2u);
    EXPECT_TRUE(near(rendered.children[2].children[0].children[0].style.background->with_alpha(1),
                     ui.tokens().accent));
}
