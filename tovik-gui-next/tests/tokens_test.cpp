#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/tokens.hpp>
#include <tovik_gui_next/tokens/contrast.hpp>
#include <tovik_gui_next/tokens/current.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace tovik_gui_next;
using namespace tovik_gui_next::tokens;
using tovik_ui::Hsla;
using tovik_ui::to_rgba8;

namespace {

std::uint32_t packed(Hsla c) {
    const auto v = to_rgba8(c);
    return (std::uint32_t{v.r} << 16) | (std::uint32_t{v.g} << 8) | v.b;
}

void expect_colour(Hsla c, Hsla want, const char* what) {
    EXPECT_NEAR(c.h, want.h, 1e-5) << what;
    EXPECT_NEAR(c.s, want.s, 1e-5) << what;
    EXPECT_NEAR(c.l, want.l, 1e-5) << what;
    EXPECT_NEAR(c.a, want.a, 1e-5) << what;
}

}  // namespace

TEST(Tokens, RecordsCarryTheSchemeTablesInFieldOrder) {
    struct Case {
        std::uint8_t scheme;
        bool light;
        std::uint32_t surface2, text1, accent, counterpart, ground, danger, second, line0;
    };
    const Case cases[] = {
        {0, false, 0x08090D, 0xB4BECE, 0x00C2DE, 0x0C2464, 0x000000, 0xFF5C8A, 0xFF9F1C, 0x222833},
        {0, true, 0xF6F6F8, 0x3A4152, 0x006188, 0x4EC4E0, 0xFFFFFF, 0xB70000, 0xA23600, 0xD4D6DC},
        {1, false, 0x080808, 0xC0C0C0, 0x2596FF, 0x00256E, 0x000000, 0xFF585F, 0x00ECFE, 0x242424},
        {1, true, 0xF6F6F6, 0x3A3A3A, 0x004DD9, 0x6A9CFF, 0xFFFFFF, 0xB70000, 0x006375, 0xD0D0D0},
        {2, false, 0x080810, 0xBCBAD0, 0xAE78FF, 0x400076, 0x000000, 0xFF565D, 0x00ECFE, 0x242436},
        {2, true, 0xF6F6FA, 0x3A3A4C, 0x7A00E8, 0xC490FF, 0xFFFFFF, 0xB70000, 0x006375, 0xD0D0DC},
        {3, false, 0x0A0810, 0xC5B8C8, 0xFF00F7, 0x520051, 0x000000, 0xFF585F, 0x00ECFE, 0x2A2030},
        {3, true, 0xF7F6F8, 0x3E3842, 0x9C00B4, 0xF080E8, 0xFFFFFF, 0xB70000, 0x006375, 0xD4CED6},
    };
    for (const auto& c : cases) {
        const Tokens t = Tokens::of(c.scheme, c.light);
        const std::string at = std::to_string(c.scheme) + (c.light ? " light" : " dark");
        EXPECT_EQ(packed(t.surface[2]), c.surface2) << at;
        EXPECT_EQ(packed(t.text[1]), c.text1) << at;
        EXPECT_EQ(packed(t.accent), c.accent) << at;
        EXPECT_EQ(packed(t.counterpart), c.counterpart) << at;
        EXPECT_EQ(packed(t.ground), c.ground) << at;
        EXPECT_EQ(packed(t.danger), c.danger) << at;
        EXPECT_EQ(packed(t.second_accent), c.second) << at;
        EXPECT_EQ(packed(t.line[0]), c.line0) << at;
        EXPECT_EQ(packed(t.surface[5]), c.light ? 0xFFFFFFu : packed(t.surface[5])) << at;
        EXPECT_EQ(packed(t.text[0]), c.light ? 0x000000u : 0xFFFFFFu) << at;
        EXPECT_EQ(t.scheme, c.scheme);
        EXPECT_EQ(t.light, c.light);
        EXPECT_EQ(t.accent.a, 1.f);
    }
}

TEST(Tokens, AppearanceStartsDarkSchemeZeroAndKeepsTheOtherHalf) {
    tovik_ui::App app;
    EXPECT_EQ(packed(Tokens::current(app).surface[0]), 0x000000u);
    EXPECT_EQ(packed(Tokens::current(app).accent), 0x00C2DEu);
    EXPECT_FALSE(app.has_global<Appearance>());
    int seen = 0;
    auto sub = app.observe_global<Appearance>([&](tovik_ui::App&) { ++seen; });
    current::set_scheme(app, 2);
    EXPECT_EQ(current::current(app).scheme, 2);
    EXPECT_FALSE(current::current(app).light);
    current::set_mode(app, true);
    EXPECT_EQ(current::scheme(app), 2);
    EXPECT_TRUE(Tokens::current(app).light);
    EXPECT_EQ(packed(Tokens::current(app).accent), 0x7A00E8u);
    EXPECT_EQ(seen, 2);
}

TEST(Tokens, DerivedColours) {
    const Tokens dark = Tokens::of(0, false), light = Tokens::of(0, true);
    expect_colour(light.edge(0.4f), {0, 0, 0, 0.5f}, "edge light clamps at 0.5");
    expect_colour(light.edge(0.1f), {0, 0, 0, 0.135f}, "edge light 0.1");
    expect_colour(dark.edge(0.4f), {0, 0, 1, 0.4f}, "edge dark");
    expect_colour(light.ink(0.2f), {0, 0, 0, 0.2f}, "ink light");
    expect_colour(dark.ink(0.2f), {0, 0, 1, 0.2f}, "ink dark");
    expect_colour(light.wash(0.06f), {0, 0, 0.10f, 0.06f}, "wash light");
    expect_colour(dark.selected_fill(), {0, 0, 0.92f, 0.11f}, "selected fill dark");
    expect_colour(light.selected_fill(), {0, 0, 0.10f, 0.07f}, "selected fill light");
    EXPECT_FLOAT_EQ(dark.selected_accent().a, 0.09f);
    EXPECT_FLOAT_EQ(light.selected_accent().a, 0.05f);
    // Hovered is the wash grey laid over at 6 %, pressed at 10 %.
    const Hsla quiet_hover = dark.hovered(tovik_ui::transparent());
    expect_colour(quiet_hover, {0, 0, 0.92f, 0.06f}, "hovered transparent");
    const Hsla surf = dark.surface[2];
    const auto hv = dark.hovered(surf).to_rgba(), sv = surf.to_rgba();
    EXPECT_NEAR(hv.g, sv.g * 0.94f + 0.92f * 0.06f, 1e-5);
    const auto pv = dark.pressed(surf).to_rgba();
    EXPECT_NEAR(pv.g, sv.g * 0.90f + 0.92f * 0.10f, 1e-5);
}

TEST(Tokens, TextOnABackgroundPrefersNearBlackOnATie) {
    const Tokens t = Tokens::of(0, false);
    const Hsla near_black{0, 0, 0.07f, 1};
    expect_colour(t.on(t.accent), near_black, "on cyan accent");
    expect_colour(t.on(Tokens::of(2, true).accent), {0, 0, 1, 1}, "on violet");
    // The grey whose contrast with near-black equals that with white:
    // (Lg + 0.05)^2 = (1.05)(Lnb + 0.05).
    const float lnb = contrast::luminance(near_black);
    const float lg = std::sqrt(1.05f * (lnb + 0.05f)) - 0.05f;
    // Find the grey of that luminance by bisection on the lightness.
    float lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const float mid = (lo + hi) / 2;
        (contrast::luminance({0, 0, mid, 1}) < lg ? lo : hi) = mid;
    }
    const Hsla grey{0, 0, hi, 1};
    ASSERT_NEAR(contrast::contrast(grey, near_black), contrast::contrast(grey, {0, 0, 1, 1}), 1e-4);
    expect_colour(t.on({0, 0, hi + 0.01f, 1}), near_black, "just above the tie");
    expect_colour(t.on({0, 0, lo - 0.01f, 1}), {0, 0, 1, 1}, "just below the tie");
}

TEST(Colour, MixAndSpinEdgeCases) {
    const Hsla a{0.1f, 0.5f, 0.4f, 0.8f}, b{0.6f, 0.2f, 0.9f, 0.3f};
    EXPECT_EQ(motion::mix(a, b, 0), a);
    EXPECT_EQ(motion::mix(a, b, 1), b);
    EXPECT_EQ(motion::mix(a, b, 2), b);
    EXPECT_EQ(motion::mix(a, b, -1), a);
    const Hsla clear1{0.3f, 1, 0.5f, 0}, clear2{0.7f, 1, 0.5f, 0};
    EXPECT_EQ(motion::mix(clear1, clear2, 0.5f), clear1);
    // Premultiplied: mixing toward a transparent colour keeps the hue.
    const Hsla red{0, 1, 0.5f, 1};
    const Hsla half = motion::mix(red, tovik_ui::transparent(), 0.5f);
    EXPECT_NEAR(half.a, 0.5f, 1e-6);
    EXPECT_EQ(to_rgba8(half.with_alpha(1)), (tovik_ui::Rgba8{255, 0, 0, 255}));
    // Spin takes the short way: 0.9 to 0.1 passes 0.0.
    EXPECT_NEAR(motion::spin({0.9f, 1, 0.5f, 1}, {0.1f, 1, 0.5f, 1}, 0.5f).h, 0.0f, 1e-6);
    EXPECT_NEAR(motion::spin({0.1f, 1, 0.5f, 1}, {0.9f, 1, 0.5f, 1}, 0.25f).h, 0.05f, 1e-6);
    EXPECT_NEAR(motion::spin({0.2f, 0, 0, 0}, {0.4f, 1, 1, 1}, 0.5f).s, 0.5f, 1e-6);
}

TEST(Colour, ContrastExtremesAndActiveMarkInputs) {
    EXPECT_FLOAT_EQ(contrast::contrast(tovik_ui::black(), tovik_ui::white()), 21);
    EXPECT_FLOAT_EQ(contrast::contrast(contrast::hsl(0x00C2DE), contrast::hsl(0x00C2DE)), 1);
    // over() lays a translucent colour over an opaque base into an opaque colour.
    const Hsla o =
        contrast::over(contrast::hsl(0x08090D), contrast::hsl(0x0C2464).with_alpha(0.9f));
    EXPECT_FLOAT_EQ(o.a, 1);
    const auto v = to_rgba8(o);
    EXPECT_EQ(v.b, static_cast<std::uint8_t>(std::lround(0x64 * 0.9 + 0x0D * 0.1)));
}
