// Painting with Qt offscreen: gallery pictures of every scheme and mode with
// pixel samples against the tokens, text shaped by QTextLayout, colour emoji,
// icons and the logo.

#include "gallery.hpp"

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_designsystem/start.hpp>
#include <tovik_gui_next/glyphs.hpp>
#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/logo.hpp>
#include <tovik_gui_next/tokens.hpp>
#include <tovik_gui_next/tokens/current.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace tovik_ui;
using tovik_gui_next::tokens::Tokens;

namespace {

tovik_ui_qt::Application& application() {
    static std::unique_ptr<tovik_ui_qt::Application> app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "tovik_gui_next_paint_tests";
        static char* argv[] = {name, nullptr};
        return tovik_designsystem::start::app(argc, argv);
    }();
    return *app;
}

struct Scene final : View {
    std::function<Element(Window&, App&)> build;
    Element render(Window& w, App& a) override { return build(w, a); }
};

struct Canvas {
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    Window& window;
    explicit Canvas(Size size)
        : window(application().app().open_window(size, [this](Window&, App&) { return scene; })) {}
    ~Canvas() { application().app().close_window(window); }
    tovik_ui_qt::Image draw(std::function<Element(Window&, App&)> build, float scale = 1) {
        scene->build = std::move(build);
        return tovik_ui_qt::render(window, application().assets(), scale);
    }
};

std::uint32_t rgb(std::uint32_t argb) { return argb & 0xFFFFFF; }
std::uint32_t packed(Hsla c) {
    const auto v = to_rgba8(c);
    return (std::uint32_t{v.r} << 16) | (std::uint32_t{v.g} << 8) | v.b;
}
int channel_distance(std::uint32_t a, std::uint32_t b) {
    int d = 0;
    for (int s : {0, 8, 16})
        d = std::max(
            d, std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)));
    return d;
}

}  // namespace

TEST(Gallery, EverySchemeAndModeMatchesItsTokens) {
    App& app = application().app();
    tovik_designsystem::init(app);
    Canvas canvas(tovik_gui_next::gallery::SIZE);
    std::filesystem::create_directories(TOVIK_GALLERY_DIR);
    for (std::uint8_t scheme = 0; scheme < 4; ++scheme) {
        for (bool light : {false, true}) {
            tovik_gui_next::tokens::current::set_scheme(app, scheme);
            tovik_designsystem::set_mode(light, app);
            const Tokens t = Tokens::current(app);
            const auto image = canvas.draw(
                [](Window& w, App& a) { return tovik_gui_next::gallery::gallery(w, a); });
            const std::string name =
                "scheme" + std::to_string(scheme) + (light ? "-light" : "-dark");
            EXPECT_TRUE(
                image.save_png(std::string(TOVIK_GALLERY_DIR) + "/gallery-" + name + ".png"));
            const auto bg = tovik_gui_next::gallery::BACKGROUND;
            EXPECT_EQ(rgb(image.pixel(static_cast<int>(bg.x), static_cast<int>(bg.y))),
                      packed(t.surface[2]))
                << name;
            if (scheme == 0 && !light) {
                EXPECT_EQ(rgb(image.pixel(1750, 990)), 0x08090Du);
            }
            // The primary button's fill, just inside its left padding.
            const Rect primary = canvas.window.tree().find("g-primary")->bounds;
            const auto px_primary = image.pixel(static_cast<int>(primary.left() + 5),
                                                static_cast<int>(primary.top() + 14));
            EXPECT_LE(channel_distance(rgb(px_primary), packed(t.accent)), 1) << name;
            const Rect danger = canvas.window.tree().find("g-danger")->bounds;
            const auto px_danger = image.pixel(static_cast<int>(danger.left() + 5),
                                               static_cast<int>(danger.top() + 14));
            EXPECT_LE(channel_distance(rgb(px_danger), packed(t.danger)), 1) << name;
            // The sidebar's surface 1.
            const Rect side = canvas.window.tree().find("sidebar")->bounds;
            EXPECT_EQ(rgb(image.pixel(static_cast<int>(side.left() + 5),
                                      static_cast<int>(side.bottom() - 5))),
                      packed(t.surface[1]))
                << name;
        }
    }
    tovik_gui_next::tokens::current::set_scheme(app, 0);
    tovik_designsystem::set_mode(false, app);
}

TEST(QtText, ShapesOneLineWithGlyphPositions) {
    application();
    auto ts = tovik_ui_qt::text_system();
    const auto line = ts->shape_line("Invoice number", Font{"Inter", 13, 400});
    ASSERT_EQ(line->glyphs.size(), 14u);
    EXPECT_GT(line->width, 60);
    EXPECT_LT(line->width, 120);
    EXPECT_GT(line->ascent, 8);
    for (std::size_t i = 1; i < line->glyphs.size(); ++i) {
        EXPECT_GT(line->glyphs[i].x, line->glyphs[i - 1].x);
        EXPECT_EQ(line->glyphs[i].byte, i);
    }
    EXPECT_EQ(ts->shape_line("Invoice number", Font{"Inter", 13, 400}),
              line);  // cached between frames
    const auto wider = ts->shape_line("Invoice number", Font{"Inter", 26, 400});
    EXPECT_NEAR(wider->width, 2 * line->width, line->width * 0.1);
    const auto mixed = ts->shape_line("Größe ✓", Font{"Inter", 13, 400});
    EXPECT_EQ(mixed->glyphs.back().byte, std::string("Größe ").size());
}

TEST(QtText, ColourEmojiKeepTheirColours) {
    Canvas canvas({120, 80});
    const auto image = canvas.draw([](Window&, App&) {
        return div()
            .size(percent(100))
            .bg(black())
            .text_colour(white())
            .text_size(40)
            .padding(Edges::all(10))
            .child(tovik_gui_next::glyphs::Line{"\U0001F600", {}, 0, 0}.into_element());
    });
    const auto shaped =
        tovik_ui_qt::text_system()->shape_line("\U0001F600", Font{"Inter", 40, 400});
    ASSERT_FALSE(shaped->glyphs.empty());
    if (!shaped->glyphs[0].emoji) GTEST_SKIP() << "no colour emoji font (fonts-noto-color-emoji)";
    int coloured = 0;
    for (auto p : image.argb) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (std::max({r, g, b}) - std::min({r, g, b}) > 60) ++coloured;
    }
    EXPECT_GT(coloured, 100);
}

TEST(QtPaint, IconsAndTheLogoTakeTheirColour) {
    Canvas canvas({200, 100});
    const Hsla accent = Tokens::of(0, false).accent;
    const auto image = canvas.draw([&](Window&, App&) {
        return div()
            .size(percent(100))
            .bg(black())
            .flex_row()
            .gap(10)
            .padding(Edges::all(10))
            .child(tovik_gui_next::icon::at(tovik_gui_next::icon::Icon::Menu, accent, 48))
            .child(tovik_gui_next::logo::Logo{accent, 64, 1, 0, 2}.into_element());
    });
    auto count_accent = [&](int x0, int x1) {
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = x0; x < x1; ++x)
                if (channel_distance(rgb(image.pixel(x, y)), packed(accent)) <= 8) ++n;
        return n;
    };
    EXPECT_GT(count_accent(10, 58), 100);   // the three bars of the menu icon
    EXPECT_GT(count_accent(68, 132), 100);  // the logo's strokes
    EXPECT_EQ(count_accent(150, 200), 0);
}
