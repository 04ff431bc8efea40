#include <tovik_ui/window.hpp>

#include <gtest/gtest.h>

using namespace tovik_ui;

namespace {

struct Drag {
    int handle;
};
struct OtherDrag {};

// A view whose tree the test sets.
struct Scene final : View {
    std::function<Element(Window&, App&)> build;
    Element render(Window& w, App& a) override { return build(w, a); }
};

struct Fixture {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    App app{clock};
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    Window& window = app.open_window({400, 300}, [this](Window&, App&) { return scene; });
};

}  // namespace

TEST(WindowEvents, HoverClickCountAndPressedState) {
    Fixture f;
    std::vector<std::string> log;
    f.scene->build = [&](Window&, App&) {
        return div()
            .size(percent(100))
            .child(
                div()
                    .with_id("button")
                    .w(px(100))
                    .h(px(30))
                    .pressed_bg(black())
                    .on_hover([&](bool h, Window&, App&) { log.push_back(h ? "enter" : "leave"); })
                    .on_click([&](const ClickEvent& e, Window&, App&) {
                        log.push_back("click" + std::to_string(e.click_count));
                    }));
    };
    f.window.draw();
    f.window.mouse_move({50, 15});
    EXPECT_TRUE(f.window.is_hovered("button"));
    f.window.mouse_down({50, 15});
    EXPECT_EQ(f.window.pressed_id(), "button");
    f.window.mouse_up({50, 15});
    EXPECT_FALSE(f.window.pressed_id());
    f.app.advance(100ms);
    f.window.click({50, 15});  // within the double-click time: count 2
    f.app.advance(2s);
    f.window.click({50, 15});
    // A press that ends outside is no click.
    f.window.mouse_down({50, 15});
    f.window.mouse_up({200, 200});
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "click1", "click2", "click1", "leave"}));
}

TEST(WindowEvents, BlockingBoxKeepsThePointerFromWhatLiesBeneath) {
    Fixture f;
    int clicks = 0;
    f.scene->build = [&](Window&, App&) {
        return div()
            .size(percent(100))
            .relative()
            .child(div()
                       .with_id("under")
                       .size(percent(100))
                       .on_click([&](const ClickEvent&, Window&, App&) { ++clicks; }))
            .child(div()
                       .with_id("scrim")
                       .absolute()
                       .top(px(0))
                       .left(px(0))
                       .w(px(200))
                       .h(px(300))
                       .block_mouse());
    };
    f.window.draw();
    f.window.click({100, 100});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(f.window.is_hovered("under"));
    f.window.click({300, 100});
    EXPECT_EQ(clicks, 1);
}

TEST(WindowEvents, DragMovesReachListenersOfThePayloadsType) {
    Fixture f;
    std::vector<float> seen;
    int other = 0;
    f.scene->build = [&](Window&, App&) {
        return div()
            .size(percent(100))
            .flex_row()
            .on_drag_move<Drag>([&](const DragMoveEvent& e, Window&, App&) {
                ASSERT_NE(e.as<Drag>(), nullptr);
                seen.push_back(e.pointer.x - e.bounds.left() +
                               static_cast<float>(e.as<Drag>()->handle) * 1000);
            })
            .on_drag_move<OtherDrag>([&](const DragMoveEvent&, Window&, App&) { ++other; })
            .child(div().with_id("gap").w(px(8)).h(px(300)).drag_source(Drag{2}).cursor(
                Cursor::ResizeColumn));
    };
    f.window.draw();
    f.window.mouse_move({4, 10});
    EXPECT_EQ(f.window.cursor(), Cursor::ResizeColumn);
    f.window.mouse_down({4, 10});
    f.window.mouse_move({5, 10});  // below the threshold
    f.window.mouse_move({40, 10});
    f.window.mouse_move({60, 10});
    EXPECT_TRUE(f.window.dragging());
    f.window.mouse_up({60, 10});
    f.window.mouse_move({90, 10});
    EXPECT_EQ(seen, (std::vector<float>{2040, 2060}));
    EXPECT_EQ(other, 0);
}

// Files dragged in from outside: the drag under way while over the window,
// heard by the drag-move listeners for them, dropped on the topmost drop
// handler for them under the pointer (a box that blocks the mouse keeps them
// from the ones below); a drag that leaves drops nothing.
TEST(WindowEvents, ExternalFilesAreTheDragUnderWayAndDropOnTheirHandler) {
    Fixture f;
    std::vector<std::string> dropped_on;
    std::vector<float> moves;
    int column_drops = 0;
    f.scene->build = [&](Window& w, App&) {
        const bool over = w.drag_payload<ExternalFiles>() != nullptr;
        return div()
            .with_id(over ? "root-over" : "root")
            .size(percent(100))
            .flex_row()
            .on_drag_move<ExternalFiles>(
                [&](const DragMoveEvent& e, Window&, App&) { moves.push_back(e.pointer.x); })
            .on_drop<ExternalFiles>([&](const ExternalFiles& files, Window&, App&) {
                for (const auto& p : files.paths) dropped_on.push_back("root " + p);
            })
            .on_drop<Drag>([&](const Drag&, Window&, App&) { ++column_drops; })
            .child(div().with_id("pane").w(px(100)).h(px(100)).on_drop<ExternalFiles>(
                [&](const ExternalFiles& files, Window&, App&) {
                    dropped_on.push_back("pane " + files.paths.front());
                }))
            .child(div().with_id("modal").w(px(100)).h(px(100)).block_mouse());
    };
    f.window.draw();
    EXPECT_FALSE(f.window.dragging());
    f.window.files_enter({300, 50}, ExternalFiles{{"/a.xml", "/b.pdf"}});
    EXPECT_TRUE(f.window.dragging());
    ASSERT_NE(f.window.drag_payload<ExternalFiles>(), nullptr);
    EXPECT_EQ(f.window.drag_payload<ExternalFiles>()->paths.size(), 2u);
    EXPECT_EQ(f.window.drag_payload<Drag>(), nullptr);
    EXPECT_TRUE(f.window.needs_frame());
    f.window.draw();
    EXPECT_NE(f.window.tree().find("root-over"), nullptr);
    f.window.files_move({310, 50});
    EXPECT_EQ(moves, (std::vector<float>{300, 310}));
    // Leaving ends the drag: nothing is dropped, the window draws without it.
    f.window.files_leave();
    EXPECT_FALSE(f.window.dragging());
    f.window.draw();
    EXPECT_NE(f.window.tree().find("root"), nullptr);
    EXPECT_FALSE(f.window.files_drop({300, 50}));
    EXPECT_TRUE(dropped_on.empty());

    struct Case {
        Point at;
        bool taken;
        std::vector<std::string> dropped_on;
    };
    const Case cases[] = {
        {{300, 50}, true, {"root /a.xml", "root /b.pdf"}},
        {{50, 50}, true, {"pane /a.xml"}},
        {{150, 50}, false, {}},  // on the blocking box
    };
    for (const Case& c : cases) {
        dropped_on.clear();
        f.window.files_enter(c.at, ExternalFiles{{"/a.xml", "/b.pdf"}});
        f.window.draw();
        EXPECT_EQ(f.window.files_drop(c.at), c.taken) << c.at.x;
        EXPECT_EQ(dropped_on, c.dropped_on) << c.at.x;
        EXPECT_FALSE(f.window.dragging()) << c.at.x;
        EXPECT_EQ(f.window.drag_payload<ExternalFiles>(), nullptr) << c.at.x;
    }
    EXPECT_EQ(column_drops, 0);
    // The mouse afterwards is a plain mouse again: a release drops nothing.
    f.window.mouse_up({300, 50});
    EXPECT_EQ(column_drops, 0);
}

TEST(WindowEvents, KeysGoToTheFocusedElementThenToBindings) {
    Fixture f;
    FocusHandle input, other;
    std::string typed;
    int saved = 0;
    f.app.on_action("tovik::Save", [&](Window*, App&) { ++saved; });
    f.app.keymap().bind("secondary-s", "tovik::Save");
    f.scene->build = [&](Window&, App&) {
        return div()
            .size(percent(100))
            .flex_col()
            .child(div().with_id("input").h(px(20)).track_focus(input).on_key_down(
                [&](const KeyEvent& e, Window&, App&) {
                    if (e.text.empty()) return false;
                    typed += e.text;
                    return true;
                }))
            .child(div().with_id("other").h(px(20)).track_focus(other));
    };
    f.window.draw();
    f.window.click({10, 10});  // a click focuses the element that tracks focus
    EXPECT_TRUE(f.window.is_focused(input));
    f.window.key_down({*Keystroke::parse("a"), "a"});
    f.window.key_down({*Keystroke::parse("secondary-s"), ""});
    f.window.focus(other);
    f.window.key_down({*Keystroke::parse("b"), "b"});
    EXPECT_EQ(typed, "a");
    EXPECT_EQ(saved, 1);
}

TEST(WindowEvents, TooltipShowsAfterTheDelayAndGoesWithThePointer) {
    Fixture f;
    struct Tip final : View {
        Element render(Window&, App&) override { return div().child("Open file"); }
    };
    f.scene->build = [&](Window&, App&) {
        return div()
            .size(percent(100))
            .child(div().with_id("open").w(px(50)).h(px(20)).tooltip(
                [](Window&, App&) -> AnyView { return std::make_shared<Tip>(); }));
    };
    f.window.draw();
    f.window.mouse_move({10, 10});
    f.app.advance(400ms);
    EXPECT_FALSE(f.window.has_tooltip());
    f.app.advance(200ms);
    ASSERT_TRUE(f.window.has_tooltip());
    f.window.draw();
    EXPECT_NE(f.window.tree().all_text().find("Open file"), std::string::npos);
    f.window.mouse_move({300, 200});
    EXPECT_FALSE(f.window.has_tooltip());
}

TEST(WindowEvents, WheelScrollsTheListUnderThePointer) {
    Fixture f;
    ScrollHandle h;
    f.scene->build = [&](Window&, App&) {
        Element list = div().flex_col().h(px(100)).track_scroll(h);
        for (int i = 0; i < 10; ++i) list.child(div().fixed().h(px(30)));
        return div().flex_col().size(percent(100)).child(std::move(list));
    };
    f.window.draw();
    f.window.scroll({10, 10}, 0, 50);
    EXPECT_FLOAT_EQ(h.offset(), 50);
    f.window.scroll({10, 10}, 0, 1000);
    EXPECT_FLOAT_EQ(h.offset(), 200);
    EXPECT_TRUE(f.window.needs_frame());
}

// In a scrolling list, rows lying further than 32 px outside its view draw
// neither their box nor their text; those within reach draw both, and rows
// come into sight as the list scrolls. A row's custom painting runs anyway, and
// a box with a shadow is drawn wherever it lies.
TEST(WindowEvents, RowsOutOfSightOfAScrollingListDrawNothing) {
    Fixture f;
    ScrollHandle h;
    int custom_paints = 0;
    f.scene->build = [&](Window&, App&) {
        Element list = div().flex_col().h(px(100)).track_scroll(h);
        for (int i = 0; i < 10; ++i)
            list.child(div()
                           .fixed()
                           .h(px(30))
                           .bg(Hsla{0.1f * static_cast<float>(i), 1, 0.5f, 1})
                           .child(text("row " + std::to_string(i))));
        list.child(div().fixed().h(px(30)).child(
            canvas([&custom_paints](Rect, PaintCx&) { ++custom_paints; }).w(px(10)).h(px(10))));
        list.child(div().fixed().h(px(30)).shadow({Shadow{{0, 2}, 4, 0, black()}}));
        return div().flex_col().size(percent(100)).child(std::move(list));
    };
    using R = RecordingPainter;
    auto rows = [](const R& p) {
        std::vector<std::string> out;
        for (const auto& t : p.all<R::TextOp>()) out.push_back(t.text);
        return out;
    };
    R top;
    f.window.draw(&top);
    // Rows 0 to 4 start above 100 + 32 px; row 5 starts at 150.
    EXPECT_EQ(rows(top), (std::vector<std::string>{"row 0", "row 1", "row 2", "row 3", "row 4"}));
    EXPECT_EQ(top.all<R::QuadOp>().size(), 5u);
    EXPECT_EQ(top.all<R::ShadowOp>().size(), 1u);
    EXPECT_EQ(custom_paints, 1);

    f.window.scroll({10, 10}, 0, 150);
    R scrolled;
    f.window.draw(&scrolled);
    // Rows 0 to 2 end 30 px or more above the view; rows 3 to 9 are within reach.
    EXPECT_EQ(rows(scrolled), (std::vector<std::string>{"row 3", "row 4", "row 5", "row 6", "row 7",
                                                        "row 8", "row 9"}));
    EXPECT_EQ(scrolled.all<R::ShadowOp>().size(), 1u);
    EXPECT_EQ(custom_paints, 2);
}

// A wide row that scrolls sideways inside a list that scrolls upright: the
// row takes sideways turns, upright turns over it move the list.
TEST(WindowEvents, UprightTurnsOverASidewaysBoxScrollTheBoxAroundIt) {
    Fixture f;
    ScrollHandle upright, across;
    f.scene->build = [&](Window&, App&) {
        Element list = div().flex_col().h(px(100)).track_scroll(upright);
        list.child(div().fixed().h(px(30)).track_scroll_x(across).child(
            div().flex_col().min_w(px(800)).h(px(30))));
        for (int i = 0; i < 10; ++i) list.child(div().fixed().h(px(30)));
        return div().flex_col().w(px(300)).h(percent(100)).child(std::move(list));
    };
    f.window.draw();
    f.window.scroll({10, 10}, 0, 40);
    EXPECT_FLOAT_EQ(upright.offset(), 40);
    EXPECT_FLOAT_EQ(across.x_offset(), 0);
    f.window.draw();
    upright.set_offset(0);
    f.window.draw();
    f.window.scroll({10, 10}, 60, 0);
    EXPECT_FLOAT_EQ(across.x_offset(), 60);
    EXPECT_FLOAT_EQ(upright.offset(), 0);
}

TEST(WindowEvents, AnimationsRunFromFirstAppearanceAndRestartWhenBack) {
    Fixture f;
    bool shown = true;
    std::vector<float> seen;
    const Animation linear{std::chrono::milliseconds(200), [](float u) { return u * u; }};
    f.scene->build = [&](Window&, App&) {
        Element root = div().size(percent(100));
        if (shown)
            root.child(animated("card", linear, [&](float v) {
                seen.push_back(v);
                return div().w(px(10)).h(px(10));
            }));
        return root;
    };
    f.window.draw();
    EXPECT_TRUE(f.window.needs_frame());
    f.app.advance(100ms);
    f.window.draw();
    f.app.advance(150ms);
    f.window.draw();
    EXPECT_FALSE(f.window.needs_frame());  // done: no more frames asked for
    shown = false;
    f.window.draw();
    shown = true;
    f.window.draw();  // back: starts again
    EXPECT_EQ(seen, (std::vector<float>{0, 0.25f, 1, 0}));
}

TEST(WindowEvents, HoverableTooltipStaysWhileThePointerIsOnIt) {
    Fixture f;
    struct Card final : View {
        Element render(Window&, App&) override {
            return div().with_id("card").w(px(120)).h(px(60));
        }
    };
    f.scene->build = [&](Window&, App&) {
        return div()
            .size(percent(100))
            .child(div().with_id("chip").w(px(40)).h(px(20)).hoverable_tooltip(
                [](Window&, App&) -> AnyView { return std::make_shared<Card>(); }));
    };
    f.window.draw();
    f.window.mouse_move({10, 10});
    f.app.advance(600ms);
    ASSERT_TRUE(f.window.has_tooltip());
    f.window.draw();
    const Rect card = f.window.tree().find("card")->bounds;
    EXPECT_EQ(card.origin, (Point{10, 28}));  // below the pointer
    f.window.mouse_move({card.left() + 50, card.top() + 30});
    EXPECT_TRUE(f.window.has_tooltip());
    f.window.mouse_move({300, 250});
    EXPECT_FALSE(f.window.has_tooltip());
}

TEST(WindowEvents, DeferredElementsPaintAndHitInPriorityOrder) {
    Fixture f;
    f.scene->build = [&](Window&, App&) {
        return div()
            .size(percent(100))
            .relative()
            .child(deferred(
                2, div().with_id("high").absolute().left(px(0)).top(px(0)).w(px(100)).h(px(100)).bg(
                       white())))
            .child(deferred(1, div()
                                   .with_id("low")
                                   .absolute()
                                   .left(px(0))
                                   .top(px(0))
                                   .w(px(100))
                                   .h(px(100))
                                   .bg(black())
                                   .block_mouse()))
            .child(div().with_id("base").w(px(200)).h(px(200)).bg(Hsla{0.5f, 1, 0.5f, 1}));
    };
    RecordingPainter p;
    f.window.draw(&p);
    const auto quads = p.all<RecordingPainter::QuadOp>();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(*quads[0].q.background, (Hsla{0.5f, 1, 0.5f, 1}));  // the tree first
    EXPECT_EQ(*quads[1].q.background, black());                   // then priority 1
    EXPECT_EQ(*quads[2].q.background, white());                   // then priority 2, on top
    f.window.mouse_move({50, 50});
    EXPECT_TRUE(f.window.is_hovered("high"));
    EXPECT_TRUE(f.window.is_hovered("low"));
    EXPECT_FALSE(f.window.is_hovered("base"));  // "low" blocks the mouse
}

// A box painted at an opacity wraps its own background and its children in
// one push and pop, nested inside an outer one and around its clip; a box at
// full opacity asks for none.
TEST(WindowEvents, OpacityWrapsABoxAndItsChildren) {
    Fixture f;
    f.scene->build = [&](Window&, App&) {
        return div()
            .size(percent(100))
            .opacity(0.5f)
            .child(div()
                       .with_id("inner")
                       .opacity(0.4f)
                       .overflow_hidden()
                       .w(px(100))
                       .h(px(50))
                       .bg(black())
                       .child(div().w(px(10)).h(px(10)).bg(white())));
    };
    RecordingPainter p;
    f.window.draw(&p);
    using R = RecordingPainter;
    std::vector<std::string> seen;
    for (const auto& op : p.ops) {
        if (const auto* o = std::get_if<R::OpacityOp>(&op))
            seen.push_back(o->push ? "push " + std::to_string(o->alpha).substr(0, 3) : "pop");
        else if (const auto* q = std::get_if<R::QuadOp>(&op))
            seen.push_back(*q->q.background == black() ? "inner" : "child");
        else if (const auto* c = std::get_if<R::ClipOp>(&op))
            seen.push_back(c->push ? "clip" : "unclip");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"push 0.5", "push 0.4", "inner", "clip", "child",
                                              "unclip", "pop", "pop"}));

    f.scene->build = [&](Window&, App&) { return div().size(percent(100)).bg(black()); };
    RecordingPainter plain;
    f.window.draw(&plain);
    EXPECT_TRUE(plain.all<R::OpacityOp>().empty());
}

TEST(WindowEvents, ListenersChangeTheirEntityThroughUpdateWhileItLives) {
    Fixture f;
    struct Tally {
        int clicks = 0;
        std::vector<std::string> keys;
    };
    auto tally = f.app.insert(Tally{});
    int told = 0;
    auto observed = f.app.observe(tally.id(), [&](App&) { ++told; });
    f.scene->build = [weak = tally.downgrade()](Window&, App&) {
        return div()
            .size(percent(100))
            .child(div().with_id("button").w(px(100)).h(px(30)).on_click(listener(
                weak,
                [](Tally& t, const ClickEvent& e, Window&, App&) { t.clicks += e.click_count; })));
    };
    // A key handler keeps its answer.
    auto on_key = listener(tally, [](Tally& t, const KeyEvent& key, Window&, App&) {
        t.keys.push_back(key.text);
        return key.text == "y";
    });
    f.window.draw();
    f.window.click({50, 15});
    EXPECT_EQ(tally->clicks, 1);
    EXPECT_EQ(told, 1);
    f.window.draw();
    ASSERT_FALSE(f.window.needs_frame());
    EXPECT_TRUE(on_key(KeyEvent{*Keystroke::parse("y"), "y"}, f.window, f.app));
    EXPECT_TRUE(f.window.needs_frame());  // the change asks for a frame by itself
    EXPECT_FALSE(on_key(KeyEvent{*Keystroke::parse("n"), "n"}, f.window, f.app));
    EXPECT_EQ(tally->keys, (std::vector<std::string>{"y", "n"}));
    EXPECT_EQ(told, 3);
    // Once the entity is gone the handlers do nothing and answer no.
    tally.reset();
    f.window.click({50, 15});
    f.window.draw();
    EXPECT_FALSE(on_key(KeyEvent{*Keystroke::parse("y"), "y"}, f.window, f.app));
    EXPECT_EQ(told, 3);
    EXPECT_FALSE(f.window.needs_frame());
}

// A view rendered as a component at layout time reads its own last layout
// from the window, as a view rendered directly does: the tree of the frame
// before, not the one being built.
TEST(WindowFrames, AComponentSeesTheLastLaidOutTree) {
    Fixture f;
    std::vector<float> seen;  // the width of "inside" each frame saw; -1 for none
    f.scene->build = [&](Window&, App&) {
        return div().size(percent(100)).child(component([&seen](Window& w, App&) {
            const Element* inside = w.tree().find("inside");
            seen.push_back(inside ? inside->bounds.size.width : -1);
            return div().with_id("inside").w(px(120)).h(px(20));
        }));
    };
    f.window.draw();
    f.window.draw();
    EXPECT_EQ(seen, (std::vector<float>{-1, 120}));
}

namespace {

// Records what the window asks to be painted again without a frame.
struct RepaintRecorder final : Platform {
    std::vector<Rect> repaints;
    void request_repaint(Window&, Rect r) override { repaints.push_back(r); }
};

}  // namespace

TEST(WindowFrames, APartMovingByTheClockIsPaintedAgainAloneUntilItStands) {
    auto clock = std::make_shared<FakeClock>();
    auto platform = std::make_shared<RepaintRecorder>();
    App app{clock, platform};
    auto scene = std::make_shared<Scene>();
    int renders = 0;
    std::vector<Instant> stepped;
    scene->build = [&](Window&, App&) {
        ++renders;
        return div().size(percent(100)).bg(Hsla{0, 0, 0, 1}).child(
            div()
                .with_id("line")
                .margin(Edges{10, 0, 0, 20})
                .w(px(100))
                .h(px(20))
                .child(div().with_id("glyph").text_colour(Hsla{0, 0, 1, 1}).child("x"))
                .moving_by_clock(std::chrono::milliseconds(50), [&](Element& e, Instant now) {
                    stepped.push_back(now);
                    // The step sets the look of the laid-out part in place.
                    e.children[0].text_style.colour = Hsla{0.5f, 1, 0.5f, 1};
                    return stepped.size() < 3;
                }));
    };
    Window& window = app.open_window({400, 300}, [&](Window&, App&) { return scene; });
    window.draw();
    ASSERT_EQ(renders, 1);
    const Rect line = window.tree().find("line")->bounds;
    const Instant start = app.now();

    app.advance(std::chrono::milliseconds(49));
    EXPECT_TRUE(stepped.empty());
    app.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(stepped.size(), 1u);
    EXPECT_EQ(stepped[0] - start, std::chrono::milliseconds(50));
    ASSERT_EQ(platform->repaints.size(), 1u);
    EXPECT_EQ(platform->repaints[0], line);
    EXPECT_EQ(window.tree().find("glyph")->text_style.colour, (Hsla{0.5f, 1, 0.5f, 1}));
    EXPECT_FALSE(window.needs_frame()) << "no frame for a part moving alone";

    // Its third step says it stands: it is painted that once more, then never.
    app.advance(std::chrono::seconds(2));
    EXPECT_EQ(stepped.size(), 3u);
    EXPECT_EQ(platform->repaints.size(), 3u);
    EXPECT_EQ(window.repaint_count(), 3u);
    EXPECT_FALSE(app.next_deadline()) << "nothing is timed once it stands";
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(window.frame_count(), 1u);
}

TEST(WindowFrames, AFrameOnItsWayTakesOverFromAPartMovingByTheClock) {
    auto clock = std::make_shared<FakeClock>();
    auto platform = std::make_shared<RepaintRecorder>();
    App app{clock, platform};
    auto scene = std::make_shared<Scene>();
    int steps = 0;
    scene->build = [&](Window&, App&) {
        return div().size(percent(100)).child(div().w(px(10)).h(px(10)).moving_by_clock(
            std::chrono::milliseconds(50), [&](Element&, Instant) {
                ++steps;
                return true;
            }));
    };
    Window& window = app.open_window({400, 300}, [&](Window&, App&) { return scene; });
    window.draw();
    window.request_frame();
    app.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(steps, 0) << "the tree on screen is about to be replaced";
    EXPECT_TRUE(platform->repaints.empty());
    // The new frame finds the moving part again and times it anew.
    window.draw();
    app.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(platform->repaints.size(), 2u);
}

TEST(WindowFrames, PaintingAPartDrawsOnlyWhatFallsIntoIt) {
    Fixture f;
    f.scene->build = [](Window&, App&) {
        return div()
            .size(percent(100))
            .flex_col()
            .child(div().h(px(100)).child("first"))
            .child(div().h(px(100)).child("second"));
    };
    f.window.draw();
    RecordingPainter painter;
    f.window.paint_region(painter, Rect{{0, 140}, {400, 20}});
    std::string drawn;
    for (const auto& op : painter.ops)
        if (const auto* t = std::get_if<RecordingPainter::TextOp>(&op)) drawn += t->text + ";";
    EXPECT_EQ(drawn, "second;");
}
