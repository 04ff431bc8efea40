#include <tovik_designsystem/designsystem.hpp>
#include <tovik_designsystem/theme.hpp>

#include <tovik_gui_next/tokens/contrast.hpp>
#include <tovik_gui_next/tokens/current.hpp>

#include <tovik_ui/layout.hpp>
#include <tovik_ui/select.hpp>
#include <tovik_ui/window.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

using namespace tovik_designsystem;
using tovik_gui_next::tokens::Tokens;
using tovik_ui::Hsla;

namespace {

std::string hex(Hsla c) {
    const auto v = tovik_ui::to_rgba8(c);
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", v.r, v.g, v.b);
    return buf;
}

}  // namespace

TEST(Appearance, OnlyTheExactWordLightSelectsLight) {
    struct Case {
        std::optional<std::string_view> value;
        bool light;
    };
    for (const auto& c :
         {Case{"light", true}, Case{"Light", false}, Case{"LIGHT", false}, Case{" light", false},
          Case{"dark", false}, Case{"", false}, Case{std::nullopt, false}})
        EXPECT_EQ(light_from(c.value), c.light) << (c.value ? std::string(*c.value) : "unset");
}

TEST(Appearance, InitReadsTheEnvironmentAndPaintsTheTheme) {
    ::setenv("TOVIK_APPEARANCE", "light", 1);
    tovik_ui::App app;
    init(app);
    ::unsetenv("TOVIK_APPEARANCE");
    EXPECT_TRUE(Tokens::current(app).light);
    EXPECT_EQ(tovik_gui_next::tokens::current::scheme(app), 0);
    const auto* theme = app.try_global<tovik_ui::Theme>();
    ASSERT_NE(theme, nullptr);
    EXPECT_TRUE(theme->light);
    EXPECT_EQ(hex(*theme->colour("background")), "#f6f6f8");
}

TEST(Appearance, SwitchingBackRepaintsEveryColourOfTheStartMode) {
    tovik_ui::App started, switched;
    init(started);
    init(switched);
    set_mode(true, switched);
    EXPECT_EQ(hex(*switched.try_global<tovik_ui::Theme>()->colour("background")), "#f6f6f8");
    set_mode(false, switched);
    const auto& a = started.try_global<tovik_ui::Theme>()->colours;
    const auto& b = switched.try_global<tovik_ui::Theme>()->colours;
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, colour] : a) EXPECT_EQ(colour, b.at(name)) << name;
    EXPECT_EQ(started.try_global<tovik_ui::Theme>()->highlight,
              switched.try_global<tovik_ui::Theme>()->highlight);
}

TEST(Theme, PaintedColoursAndHighlightTheme) {
    for (bool light : {false, true}) {
        tovik_ui::Theme theme = tovik_ui::Theme::builtin(light);
        const auto chart = theme.colour("chart_1");
        const Tokens t = Tokens::of(0, light);
        theme::paint(theme, t);
        EXPECT_EQ(theme.colour("chart_1"), chart) << "unpainted colours keep the built-in value";
        EXPECT_EQ(*theme.colour("scrollbar"), (Hsla{0, 0, 0, 0}));
        EXPECT_EQ(*theme.colour("scrollbar_thumb"), (Hsla{0, 0, light ? 0.f : 1.f, 0.2f}));
        EXPECT_EQ(*theme.colour("popover"), t.surface[5]);
        EXPECT_EQ(*theme.colour("primary_foreground"), t.on(t.accent));
        EXPECT_FLOAT_EQ(theme.colour("selection")->a, 0.3f);
        const auto j = nlohmann::ordered_json::parse(theme.highlight);
        EXPECT_EQ(j["name"], "tovik");
        EXPECT_EQ(j["appearance"], light ? "light" : "dark");
        if (!light) {
            EXPECT_EQ(j["style"]["editor.background"], "#08090d");
            EXPECT_EQ(j["style"]["syntax"]["tag"]["color"], "#00c2de");
            EXPECT_EQ(j["style"]["syntax"]["attribute"]["color"], "#ff9f1c");
        }
        std::vector<std::string> order;
        for (auto it = j["style"]["syntax"].begin(); it != j["style"]["syntax"].end(); ++it)
            order.push_back(it.key());
        EXPECT_EQ(order.front(), "tag");
        EXPECT_EQ(order.back(), "embedded");
        EXPECT_EQ(order.size(), 18u);
    }
}

TEST(Helpers, ActiveMarkAndNote) {
    const Tokens dark = Tokens::of(0, false);
    const Hsla mark = active_mark(dark);
    EXPECT_FLOAT_EQ(mark.a, 1);
    const auto v = tovik_ui::to_rgba8(mark);
    EXPECT_EQ(v.r, static_cast<std::uint8_t>(std::lround(0x0C * 0.9 + 0x08 * 0.1)));
    EXPECT_EQ(v.g, static_cast<std::uint8_t>(std::lround(0x24 * 0.9 + 0x09 * 0.1)));
    EXPECT_EQ(v.b, static_cast<std::uint8_t>(std::lround(0x64 * 0.9 + 0x0D * 0.1)));
    const Tokens light = Tokens::of(0, true);
    const auto lv = tovik_ui::to_rgba8(active_mark(light));
    EXPECT_EQ(lv.r, static_cast<std::uint8_t>(std::lround(0x4E * 0.38 + 0xF6 * 0.62)));

    tovik_ui::FakeTextSystem ts;
    tovik_ui::Element root = tovik_ui::div().flex_col().child(note("Opening…", dark.text[2]));
    tovik_ui::layout_tree(root, {300, 200}, ts, {});
    const auto& n = root.children[0];
    EXPECT_EQ(n.bounds.size, (tovik_ui::Size{300, 200}));
    const auto& label = n.children[0];
    EXPECT_EQ(label.text_style.colour, dark.text[2]);
    EXPECT_FLOAT_EQ(label.text_style.font_size, 13);
    EXPECT_FLOAT_EQ(label.bounds.left() + label.bounds.size.width / 2, 150);
    EXPECT_FLOAT_EQ(label.bounds.top() + label.bounds.size.height / 2, 100);
}

// The row the keyboard stands on in an open select stands out from the list
// as the palette's selected row does, in either appearance; the chosen row
// stays told apart from it.
TEST(Theme, SelectKeyboardRowCanBeSeen) {
    using tovik_gui_next::tokens::contrast::contrast;
    using tovik_gui_next::tokens::contrast::over;
    struct Empty final : tovik_ui::View {
        tovik_ui::Element render(tovik_ui::Window&, tovik_ui::App&) override {
            return tovik_ui::div();
        }
    };
    for (bool light : {false, true}) {
        tovik_ui::App app{std::make_shared<tovik_ui::FakeClock>(),
                          std::make_shared<tovik_ui::Platform>(),
                          std::make_shared<tovik_ui::FakeTextSystem>()};
        init(app);
        set_mode(light, app);
        auto& window = app.open_window({400, 300}, [](tovik_ui::Window&, tovik_ui::App&) {
            return std::make_shared<Empty>();
        });
        auto select = tovik_ui::Select::make(app, {{"a", "A"}, {"b", "B"}, {"c", "C"}});
        tovik_ui::Select::set_open(app, window, select, true);
        tovik_ui::Select::move_highlight(app, select, 1);
        const tovik_ui::Element drawn = tovik_ui::select(select, window, app);
        const std::string id = "select-" + std::to_string(select.id());
        const auto* row = drawn.find(id + "-1");
        const auto* other = drawn.find(id + "-2");
        ASSERT_NE(row, nullptr);
        ASSERT_NE(other, nullptr);
        const auto& theme = *app.try_global<tovik_ui::Theme>();
        const Hsla popover = *theme.colour("popover");
        const Hsla under = other->style.background.value_or(popover);
        // Filled as the palette fills its selected row, and marked by an edge
        // that stands out from the list at 3:1 at least.
        EXPECT_EQ(row->style.background, theme.colour("list_active"));
        EXPECT_GT(row->style.border.left, 0.f);
        EXPECT_GE(contrast(over(under, row->style.border_colour), under), 3.0f)
            << (light ? "light" : "dark");
    }
}
