// The brand sweep's ink and the commands pink.

#include <tovik_app/brand.hpp>

#include <tovik_gui_next/tokens/contrast.hpp>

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

TEST(Brand, CommandsPink) {
    using tovik_gui_next::tokens::contrast::hsl;
    EXPECT_EQ(tovik_app::commands::pink(Tokens::of(0, true)), hsl(0xC2005F));
    EXPECT_EQ(tovik_app::commands::pink(Tokens::of(0, false)), hsl(0xFF4FB0));
}

}  // namespace
