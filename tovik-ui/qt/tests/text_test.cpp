// Text through Qt, offscreen: the faces the design system names draw every
// digit from a face of text at the text's size.

#include "../src/internal.hpp"
#include "offscreen_application.hpp"

#include <QPainterPath>
#include <QRawFont>

#include <gtest/gtest.h>

TEST(QtText, EveryDigitOfEveryFaceIsDrawnAtTheTextsSize) {
    tovik_ui_qt::testing::offscreen_application();
    tovik_ui_qt::detail::QtTextSystem ts;
    // The default text face, the chips' face, the code blocks' generic family
    // and the hover cards' family of another platform.
    for (const char* family : {"Inter", "DejaVu Sans Mono", "monospace", "Menlo"}) {
        for (float size : {11.f, 12.f, 13.f}) {
            const auto shaped = ts.shape_line("0123456789", {family, size, 400});
            const auto& line = static_cast<const tovik_ui_qt::detail::QtShapedLine&>(*shaped);
            ASSERT_EQ(line.glyphs.size(), 10u) << family;
            for (std::size_t i = 0; i < line.glyphs.size(); ++i) {
                const auto [run, index] = line.where[i];
                const QRawFont font = line.runs[run].rawFont();
                // The outline: a picture glyph (colour emoji) has none.
                const QRectF box =
                    font.pathForGlyph(line.runs[run].glyphIndexes()[index]).boundingRect();
                EXPECT_FALSE(line.glyphs[i].emoji) << family << " digit " << i;
                EXPECT_FALSE(font.familyName().contains("Emoji")) << family << " digit " << i;
                EXPECT_FLOAT_EQ(static_cast<float>(font.pixelSize()), size) << family;
                // Digits stand about as high as capitals: 0.7 of the size.
                EXPECT_NEAR(box.height() / size, 0.73, 0.05)
                    << family << " at " << size << " digit " << i;
            }
        }
    }
}

TEST(QtText, MonospacedFamiliesShareOneAdvance) {
    tovik_ui_qt::testing::offscreen_application();
    tovik_ui_qt::detail::QtTextSystem ts;
    for (const char* family : {"DejaVu Sans Mono", "monospace", "Menlo"}) {
        const auto shaped = ts.shape_line("  {\"il\": 127}", {family, 11, 400});
        for (const auto& g : shaped->glyphs)
            EXPECT_FLOAT_EQ(g.advance, shaped->glyphs[0].advance) << family;
    }
}
