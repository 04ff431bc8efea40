#include "support.hpp"

#include <tovik_page/page.hpp>

#include <gtest/gtest.h>

namespace {

using namespace tovik_page;

// A 200 × 100 page image in a page area of a 900 × 700 window.
struct Frame : page_test::Fixture {
    PageScroll scroll;
    float zoom = 1;
    std::shared_ptr<const tovik_ui::RenderImage> image =
        *tovik_ui::make_image(200, 100, std::vector<std::uint8_t>(200 * 100 * 4, 255));

    Frame() {
        scene->build = [this](tovik_ui::Window&, tovik_ui::App&) {
            return tovik_ui::div()
                .flex_col()
                .size(tovik_ui::percent(100))
                .child(scroll.area("page", zoom, page_frame(image, zoom)));
        };
        frame();
        frame();  // the second frame knows the area's width
    }
    tovik_ui::Rect sheet() { return frame().find("page")->children.front().bounds; }
};

TEST_F(Frame, IsZoomTimesTheAreaWideAndFollowsTheImagesAspect) {
    const float inner = 900 - 24;
    EXPECT_FLOAT_EQ(sheet().size.width, inner);
    EXPECT_FLOAT_EQ(sheet().size.height, inner / 2);
    zoom = 2;
    EXPECT_FLOAT_EQ(sheet().size.width, 2 * inner);
    EXPECT_FLOAT_EQ(sheet().size.height, inner);
    zoom = 0.5f;
    EXPECT_FLOAT_EQ(sheet().size.width, inner / 2);
    EXPECT_FLOAT_EQ(sheet().left(), 12 + inner / 4);  // centred while narrower
}

TEST_F(Frame, ScrollToPutsAHitAThirdIntoTheViewport) {
    zoom = 3;
    frame();
    scroll_to(scroll, {0, 0, 0, 0.1f, 0.1f});
    EXPECT_EQ(scroll.x(), 0);
    EXPECT_EQ(scroll.y(), 0);
    const auto page = *scroll.frame();
    const auto view = scroll.viewport();
    scroll_to(scroll, {0, 0.5f, 0.5f, 0.1f, 0.1f});
    EXPECT_NEAR(scroll.x(), 0.5f * page.size.width - view.width / 3, 0.01f);
    EXPECT_NEAR(scroll.y(), 0.5f * page.size.height - view.height / 3, 0.01f);
    scroll_to(scroll, {0, 1, 1, 0, 0});  // the far corner: as far as the content goes
    EXPECT_NEAR(scroll.x(), scroll.max_x(), 0.01f);
    EXPECT_NEAR(scroll.y(), scroll.max_y(), 0.01f);
    const auto moved = sheet();
    EXPECT_NEAR(moved.left(), 12 - scroll.x(), 0.01f);
    EXPECT_NEAR(moved.top(), 12 - scroll.y(), 0.01f);
}

TEST_F(Frame, ZoomAtKeepsThePointUnderThePointer) {
    zoom = 2;
    frame();
    scroll.set(100, 50);
    frame();
    const auto before = sheet();
    const tovik_ui::Point pointer{300, 200};  // in the viewport
    const float u = (pointer.x + 12 - before.left()) / before.size.width;
    const float v = (pointer.y + 12 - before.top()) / before.size.height;
    zoom = 3;
    zoom_at(scroll, pointer, 1.5f);
    const auto after = sheet();
    EXPECT_NEAR(after.left() + u * after.size.width, pointer.x + 12, 0.5f);
    EXPECT_NEAR(after.top() + v * after.size.height, pointer.y + 12, 0.5f);
}

TEST_F(Frame, WheelAcrossMovesTheHorizontalOffset) {
    zoom = 2;
    frame();
    tovik_ui::ScrollEvent ev;
    ev.position = {400, 300};
    ev.dx = 80;
    window->scroll(ev);
    EXPECT_EQ(scroll.x(), 80);
    ev.dx = 0;
    ev.dy = 40;
    window->scroll(ev);
    EXPECT_EQ(scroll.x(), 80);
    EXPECT_EQ(scroll.y(), 40);
}

}  // namespace
