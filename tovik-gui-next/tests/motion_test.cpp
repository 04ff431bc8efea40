#include <tovik_gui_next/hover.hpp>
#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/motion/pulse.hpp>
#include <tovik_gui_next/motion/tween.hpp>
#include <tovik_gui_next/popup.hpp>
#include <tovik_gui_next/scroll.hpp>

#include "motion_internal.hpp"

#include <gtest/gtest.h>

using namespace tovik_gui_next;
using namespace tovik_gui_next::motion;
using namespace std::chrono_literals;
using tovik_ui::App;
using tovik_ui::FakeClock;

namespace {

struct Speed {
    explicit Speed(float f) { detail::speed_override = f; }
    ~Speed() { detail::speed_override = 0; }
};

struct FakeApp {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    App app{clock};
    void at(std::chrono::milliseconds t) { clock->set(start + t); }
    tovik_ui::Instant start = clock->now();
};

}  // namespace

TEST(Motion, SpeedFactorFromTheEnvironmentValue) {
    struct Case {
        std::optional<std::string_view> value;
        float factor;
    };
    const Case cases[] = {{std::nullopt, 1}, {"2", 2},      {"0", 0.05f}, {"100", 50},
                          {"fast", 1},       {"", 1},       {"NaN", 1},   {"inf", 50},
                          {"-inf", 0.05f},   {"0.5", 0.5f}, {" 2", 1},    {"1e1", 10},
                          {"+3", 3},         {"-2", 0.05f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(speed_from(c.value), c.factor)
            << (c.value ? std::string(*c.value) : "unset");
}

TEST(Motion, ReducedMotionFromTheVariableElseTheDesktopsAnimationSetting) {
    struct Case {
        std::optional<std::string_view> variable;
        std::optional<std::string_view> gtk;
        bool reduced;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, false},
        {"1", std::nullopt, true},
        {"On", std::nullopt, true},
        {"0", "[Settings]\ngtk-enable-animations=false\n", false},
        {"maybe", "[Settings]\ngtk-enable-animations=false\n", true},
        {std::nullopt, "[Settings]\ngtk-enable-animations = 0\r\n", true},
        {std::nullopt, "[Settings]\ngtk-enable-animations=true\n", false},
        {std::nullopt, "gtk-enable-animations=false\ngtk-enable-animations=1", false},
        {std::nullopt, "[Settings]\ngtk-theme-name=Adwaita\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reduced_from(c.variable, c.gtk), c.reduced)
            << (c.variable ? std::string(*c.variable) : "unset") << " / "
            << (c.gtk ? std::string(*c.gtk) : "no settings");
}

TEST(Motion, SpeedFactorIsReadOnceFromTheEnvironment) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing read yet
    EXPECT_EXIT(
        {
            ::setenv("TOVIK_MOTION_SCALE", "2", 1);
            detail::speed_override = 0;
            const float first = speed_scale();
            ::setenv("TOVIK_MOTION_SCALE", "3", 1);
            const auto off = (spec::POPUP_EXIT.period() - 200ms).count();
            std::exit(first == 2 && speed_scale() == 2 && off > -100 && off < 100 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Motion, CurveEdgesAndSpecProgress) {
    const curve::CubicBezier linear{0, 0, 1, 1};
    for (float x : {0.1f, 0.25f, 0.5f, 0.9f}) EXPECT_NEAR(linear.eval(x), x, 1e-6);
    EXPECT_EQ(spec::HOVER.curve.eval(-0.5f), 0);
    EXPECT_EQ(spec::HOVER.curve.eval(1.5f), 1);
    const Speed one(1);
    const spec::MotionSpec instant{{0.4f, 0, 0.2f, 1}, 0, 0};
    EXPECT_EQ(instant.eased(0), 1);
    const spec::MotionSpec delayed{{0.25f, 0.1f, 0.25f, 1}, 100, 100};
    // Periods are computed in 32-bit seconds, so they land within a few ns.
    EXPECT_NEAR(delayed.period().count(), 200'000'000, 100);
    EXPECT_EQ(delayed.eased(0.25f), 0);
    EXPECT_EQ(delayed.eased(0.5f), 0);
    EXPECT_FLOAT_EQ(delayed.eased(0.75f), delayed.curve.eval(0.5f));
    EXPECT_FLOAT_EQ(delayed.animation().easing(0.75f), delayed.curve.eval(0.5f));
    EXPECT_EQ(delayed.animation().duration, delayed.period());
    const Speed twice(2);
    EXPECT_NEAR(spec::SIDEBAR.period().count(), 360'000'000, 100);
}

TEST(Motion, TweenRetargetsFromWhereItIs) {
    const Speed one(1);
    FakeApp f;
    auto t = tween::Tweened::make(spec::SIDEBAR, 0, f.app);
    EXPECT_EQ(t.read(f.app).value, 0);
    t.set(256, f.app);
    f.at(90ms);
    const float mid = t.read(f.app).value;
    EXPECT_FLOAT_EQ(mid, 256 * spec::SIDEBAR.eased(0.5f));
    const auto started = t.start;
    t.set(256, f.app);  // already heading there: no restart
    EXPECT_EQ(t.start, started);
    t.set(0, f.app);  // reversed mid-flight: from the value read now
    EXPECT_FLOAT_EQ(t.from, mid);
    f.at(90ms + 181ms);
    EXPECT_EQ(t.read(f.app).value, 0);
    EXPECT_FALSE(t.read(f.app).moving);
    t.jump(52, f.app);
    EXPECT_EQ(t.read(f.app).value, 52);
}

TEST(Motion, FramesKeepComingWhileATweenMoves) {
    const Speed one(1);
    FakeApp f;
    auto& w =
        f.app.open_window({100, 100}, [](tovik_ui::Window&, App&) { return tovik_ui::AnyView{}; });
    auto t = tween::Tweened::make(spec::SIDEBAR, 0, f.app);
    t.set(100, f.app);
    w.draw();
    ASSERT_FALSE(w.needs_frame());
    auto frames = tween::Frames::begin_window(f.app);
    frames.read(t, f.app);
    frames.pump(w, f.app);
    EXPECT_TRUE(w.needs_frame());
    w.draw();
    f.at(500ms);
    frames = tween::Frames::begin_window(f.app);
    frames.read(t, f.app);
    frames.pump(w, f.app);
    EXPECT_FALSE(w.needs_frame());
}

TEST(Motion, PulseSharesOnePhaseAndStopsRedrawing) {
    const Speed one(1);
    FakeApp f;
    auto view = f.app.insert(0);
    int redraws = 0;
    auto obs = f.app.observe(view.id(), [&](App&) { ++redraws; });
    EXPECT_NEAR(pulse::pulse(spec::LOADER, view.id(), f.app), 0, 1e-6);
    f.clock->set(f.start + 800ms);
    EXPECT_NEAR(pulse::pulse(spec::LOADER, view.id(), f.app), 1, 1e-6);
    f.clock->set(f.start + 1600ms);
    EXPECT_NEAR(pulse::pulse(spec::LOADER, view.id(), f.app), 0, 1e-5);
    f.clock->set(f.start + 2000ms);
    EXPECT_NEAR(pulse::pulse(spec::LOADER, view.id(), f.app), spec::LOADER.curve.eval(0.5f), 1e-5);
    // The tick task was started at the first pulse; run it from here on.
    f.app.advance(300ms + 33ms);
    const int after = redraws;
    EXPECT_GT(after, 0);
    EXPECT_FALSE(f.app.global_or_default<pulse::PulseClock>().running);
    f.app.advance(1s);
    EXPECT_EQ(redraws, after);
    EXPECT_FALSE(f.app.next_deadline());
}

TEST(Hover, FadesFollowThePointer) {
    const Speed one(1);
    FakeApp f;
    hover::store().fades.clear();
    EXPECT_EQ(hover::value("never", f.app), 0);
    EXPECT_FALSE(hover::store().fades.contains("never"));
    auto& w =
        f.app.open_window({100, 100}, [](tovik_ui::Window&, App&) { return tovik_ui::AnyView{}; });
    hover::report("b", true, w, f.app);
    EXPECT_EQ(hover::value("b", f.app), 0);
    f.at(75ms);
    const float half = hover::value("b", f.app);
    EXPECT_FLOAT_EQ(half, spec::HOVER.curve.eval(0.5f));
    hover::report("b", true, w, f.app);  // same state: no restart
    f.at(150ms);
    EXPECT_EQ(hover::value("b", f.app), 1);
    hover::report("b", false, w, f.app);
    f.at(150ms + 75ms);
    hover::report("b", true, w, f.app);  // back before the fade ended
    EXPECT_FLOAT_EQ(hover::store().fades["b"].from, 1 - spec::HOVER.curve.eval(0.5f));
    // First toward() with the flag off starts at 1, with it on at 0.
    EXPECT_EQ(hover::toward("k:on", false, f.app), 1);
    EXPECT_EQ(hover::toward("j:on", true, f.app), 0);
    f.at(150ms + 75ms + 150ms);
    EXPECT_EQ(hover::toward("k:on", false, f.app), 0);
    const Speed twice(2);
    hover::report("c", true, w, f.app);
    f.at(150ms + 75ms + 150ms + 150ms);
    EXPECT_FLOAT_EQ(hover::value("c", f.app), spec::HOVER.curve.eval(0.5f));
}

TEST(Hover, FramesKeepComingWhileAFadeMoves) {
    const Speed one(1);
    FakeApp f;
    hover::store() = {};
    auto& w =
        f.app.open_window({100, 100}, [](tovik_ui::Window&, App&) { return tovik_ui::AnyView{}; });
    w.draw();
    hover::report("row", true, w, f.app);
    EXPECT_TRUE(w.needs_frame());
    w.draw();
    f.at(100ms);
    tween::Frames::begin_window(f.app).pump(w, f.app);
    EXPECT_TRUE(w.needs_frame());
    w.draw();
    f.at(151ms);
    tween::Frames::begin_window(f.app).pump(w, f.app);
    EXPECT_FALSE(w.needs_frame());
}

TEST(Hover, UnusedFadesArePrunedAfter240Frames) {
    FakeApp f;
    hover::store() = {};
    hover::toward("old", true, f.app);
    hover::toward("kept", true, f.app);
    for (int i = 1; i <= 300; ++i) {
        hover::begin_frame();
        if (i % 10 == 0) hover::value("kept", f.app);
        if (i == 239) {
            EXPECT_TRUE(hover::store().fades.contains("old"));
        }
    }
    EXPECT_FALSE(hover::store().fades.contains("old"));
    EXPECT_TRUE(hover::store().fades.contains("kept"));
    EXPECT_EQ(hover::value("old", f.app), 0);
}

namespace {
struct Owner {
    popup::Popup picker{spec::POPUP_EXIT};
};
}  // namespace

TEST(Popup, SpanAndReaping) {
    {
        const Speed one(1);
        EXPECT_NEAR(popup::span_of(spec::POPUP_EXIT).count(), 120'000'000, 100);
    }
    {
        const Speed slowest(0.05f);
        EXPECT_NEAR(popup::span_of(spec::POPUP_EXIT).count(), 25'000'000, 100);
    }
    const Speed one(1);
    FakeApp f;
    auto owner = f.app.insert(Owner{});
    auto find = [](Owner& o) { return &o.picker; };
    f.app.update(owner, [](Owner& o, App& app) { o.picker.close(app); });
    popup::reap(f.app, owner.downgrade(), find);
    f.app.advance(119ms);
    EXPECT_EQ(owner->picker.phase, popup::Popup::Phase::Closing);
    f.app.advance(2ms);
    EXPECT_EQ(owner->picker.phase, popup::Popup::Phase::Gone);
    // Reopened before the span passed: the earlier task leaves it alone.
    f.app.update(owner, [](Owner& o, App&) { o.picker.phase = popup::Popup::Phase::Open; });
    f.app.update(owner, [](Owner& o, App& app) { o.picker.close(app); });
    popup::reap(f.app, owner.downgrade(), find);
    f.app.advance(50ms);
    f.app.update(owner, [](Owner& o, App&) { o.picker.phase = popup::Popup::Phase::Open; });
    f.app.advance(100ms);
    EXPECT_EQ(owner->picker.phase, popup::Popup::Phase::Open);
    // A released view ends the task.
    f.app.update(owner, [](Owner& o, App& app) { o.picker.close(app); });
    popup::reap(f.app, owner.downgrade(), find);
    owner.reset();
    f.app.advance(200ms);
    EXPECT_FALSE(f.app.next_deadline());
}

TEST(ScrollLists, ReappearedListsRevealTheirSelectionAgain) {
    scroll::Lists lists;
    lists.frame = 5;
    auto& a = scroll::touched(lists, "a");
    scroll::reveal(a, 3, 10);
    EXPECT_EQ(a.handle.state()->reveal, 3u);
    a.handle.state()->reveal.reset();
    lists.frame = 6;
    scroll::touched(lists, "a");
    EXPECT_FALSE(a.reappeared);
    scroll::reveal(a, 3, 10);  // same row and count: the user's scroll stays
    EXPECT_FALSE(a.handle.state()->reveal);
    scroll::reveal(a, 3, 11);
    EXPECT_EQ(a.handle.state()->reveal, 3u);
    a.handle.state()->reveal.reset();
    lists.frame = 9;
    scroll::touched(lists, "a");
    scroll::touched(lists, "a");  // a second touch in the frame changes nothing
    EXPECT_TRUE(a.reappeared);
    scroll::reveal(a, 3, 11);
    EXPECT_EQ(a.handle.state()->reveal, 3u);
}
