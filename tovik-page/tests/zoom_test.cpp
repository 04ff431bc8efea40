#include <tovik_page/zoom.hpp>

#include <gtest/gtest.h>

namespace {

using tovik_page::zoom::Zoom;

TEST(Zoom, StepsAlongTheLadderAndStopsAtItsEnds) {
    struct Case {
        float from;
        bool up;
        float to;
    };
    const Case cases[] = {
        {0.3f, true, 0.5f},   {0.5f, true, 0.75f}, {1.0f, true, 1.25f},  {1.1f, true, 1.25f},
        {2.0f, true, 3.0f},   {3.0f, true, 4.0f},  {3.5f, true, 4.0f},   {4.0f, true, 4.0f},
        {1.25f, false, 1.0f}, {1.1f, false, 1.0f}, {1.0f, false, 0.75f}, {0.6f, false, 0.5f},
        {0.5f, false, 0.5f},  {6.0f, false, 4.0f}, {4.0f, false, 3.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Zoom::step(c.from, c.up), c.to) << c.from << (c.up ? " up" : " down");
        Zoom z{c.from};
        z.step(c.up);
        EXPECT_EQ(z.value, c.to);
    }
}

TEST(Zoom, RasterScaleIsTwiceTheZoomBetweenTwoAndFour) {
    const std::pair<float, float> cases[] = {{0.5f, 2}, {1, 2}, {1.1f, 2.2f}, {1.25f, 2.5f},
                                             {1.5f, 3}, {2, 4}, {3, 4},       {4, 4}};
    for (auto [zoom, raster] : cases) EXPECT_FLOAT_EQ(Zoom::raster(zoom), raster) << zoom;
}

TEST(Zoom, LabelIsTheRoundedPercentage) {
    const std::pair<float, const char*> cases[] = {
        {1, "100 %"}, {0.75f, "75 %"}, {1.334f, "133 %"}, {0.5f, "50 %"}, {4, "400 %"}};
    for (auto [zoom, label] : cases) EXPECT_EQ(Zoom::label(zoom), label);
}

TEST(Zoom, FittedWithinHalfAPercent) {
    EXPECT_TRUE(Zoom::fitted(1.0f));
    EXPECT_TRUE(Zoom::fitted(1.004f));
    EXPECT_TRUE(Zoom::fitted(0.996f));
    EXPECT_FALSE(Zoom::fitted(1.006f));
    EXPECT_FALSE(Zoom::fitted(0.75f));
}

TEST(Zoom, SwipeScalesExponentiallyWithinTheRangeAndGivesTheRatio) {
    struct Case {
        float from;
        float delta;
        float to;
        float ratio;
    };
    const Case cases[] = {
        {1, 0, 1, 1},
        {4, 50, 4, 1},                       // at the top any positive delta gives 1
        {0.5f, -50, 0.5f, 1},                // at the bottom any negative one too
        {1, 200, 2.7182817f, 2.7182817f},    // e^(200/200)
        {1, -200 * 0.6931472f, 0.5f, 0.5f},  // halved
        {2, 1000, 4, 2},                     // clamped to 4
        {1, 1e30f, 4, 4},                    // overflow saturates
        {1, -1e30f, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        Zoom z{c.from};
        const float ratio = z.swipe(c.delta);
        EXPECT_NEAR(z.value, c.to, 1e-5f) << c.from << " " << c.delta;
        EXPECT_NEAR(ratio, c.ratio, 1e-5f) << c.from << " " << c.delta;
    }
    Zoom z{1.0f};
    EXPECT_EQ(z.swipe(std::numeric_limits<float>::quiet_NaN()), 1.0f);
    EXPECT_EQ(z.value, 1.0f);
}

}  // namespace
