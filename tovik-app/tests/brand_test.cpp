// The brand sweep's ink and the commands pink.

#include <tovik_app/brand.hpp>

#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/tokens/contrast.hpp>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using tovik_app::brand::sweep_ink;
using tovik_gui_next::tokens::Tokens;

TEST(Brand, SweepInk) {
    for (bool light : {true, false}) {
        const Tokens t = Tokens::of(0, light);
        const tovik_ui::Hsla base{0.6f, 0.2f, 0.5f, 1.0f};
        EXPECT_EQ(sweep_ink(t, base, std::nullopt, 0.3f), base);
        // At progress 0.5 the front stands at 0.5: that point gets the pure ink,
        // the points at 0 and 1 keep the base colour.
        const tovik_ui::Hsla ink = sweep_ink(t, base, 0.5f, 0.5f);
        EXPECT_NEAR(ink.h, 0.5f, 1e-4);
        EXPECT_NEAR(ink.s, 0.9f, 1e-4);
        EXPECT_NEAR(tovik_gui_next::tokens::contrast::luminance(ink), light ? 0.14f : 0.21f, 1e-3);
        EXPECT_EQ(sweep_ink(t, base, 0.5f, 0.0f), base);
        EXPECT_EQ(sweep_ink(t, base, 0.5f, 1.0f), base);
        // The hue repeats with the position's whole part.
        const Tokens dark = Tokens::of(0, false);
        EXPECT_NEAR(sweep_ink(dark, base, 0.875f, 1.25f).h, sweep_ink(dark, base, 0.375f, 0.25f).h,
                    1e-4);
    }
}

TEST(Brand, SdkLineInk) {
    using tovik_app::brand::sdk_ink;
    using tovik_app::commands::pink;
    for (bool light : {true, false}) {
        const Tokens t = Tokens::of(0, light);
        // At phase 0 the spots of pink sit on the first, the middle and the
        // last character, the accent half-way between them.
        for (float place : {0.0f, 0.5f, 1.0f}) {
            const auto c = sdk_ink(t, place, 0);
            EXPECT_NEAR(c.h, pink(t).h, 1e-4) << place;
            EXPECT_NEAR(c.l, pink(t).l, 1e-4) << place;
        }
        const auto accent = sdk_ink(t, 0.25f, 0);
        EXPECT_NEAR(accent.h, t.accent.h, 1e-4);
        EXPECT_NEAR(accent.l, t.accent.l, 1e-4);
        // Half-way between pink and accent the lightness moves by 0.22:
        // darker in the light appearance, lighter in the dark one.
        const auto half = tovik_gui_next::motion::spin(pink(t), t.accent, 0.5f);
        EXPECT_NEAR(sdk_ink(t, 0.125f, 0).l,
                    std::clamp(half.l + (light ? -0.22f : 0.22f), 0.0f, 1.0f), 1e-4);
        // A cycle moves the spots towards the end by half the line.
        EXPECT_EQ(sdk_ink(t, 0.625f, 0.5f), sdk_ink(t, 0.375f, 0));
    }
}

TEST(Brand, CommandsPink) {
    using tovik_gui_next::tokens::contrast::hsl;
    EXPECT_EQ(tovik_app::commands::pink(Tokens::of(0, true)), hsl(0xC2005F));
    EXPECT_EQ(tovik_app::commands::pink(Tokens::of(0, false)), hsl(0xFF4FB0));
}

}  // namespace
