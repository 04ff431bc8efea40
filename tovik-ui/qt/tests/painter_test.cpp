// The Qt painter on an image, offscreen.

#include "../src/internal.hpp"
#include "offscreen_application.hpp"

#include <QImage>

#include <gtest/gtest.h>

// Qt paints what lies between a push and a pop of opacity at the product of
// the opacities in force, and at full strength again after the pops.
TEST(QtPainting, OpacityMultipliesAndIsRestored) {
    tovik_ui_qt::testing::offscreen_application();
    QImage image(30, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter qp(&image);
        tovik_ui_qt::AssetSource none = [](std::string_view) -> std::optional<std::string_view> {
            return std::nullopt;
        };
        tovik_ui_qt::detail::QtPainter painter(qp, none);
        const tovik_ui::Hsla black = tovik_ui::black();
        auto square = [&](float x) { painter.quad({{{x, 0}, {10, 10}}, {}, black, {}, {}}); };
        painter.push_opacity(0.5f);
        square(0);
        painter.push_opacity(0.5f);
        square(10);
        painter.pop_opacity();
        painter.pop_opacity();
        square(20);
    }
    auto grey = [&](int x) { return qGray(image.pixel(x, 5)); };
    EXPECT_NEAR(grey(5), 128, 3);   // half of the white shows through
    EXPECT_NEAR(grey(15), 191, 3);  // a quarter of the black
    EXPECT_EQ(grey(25), 0);         // full strength after the pops
}
