// What views take from the runtime beside the element tree: wheel events that
// bubble and can be stopped, scroll handles, images and the image stores, hex
// colours, focus changes and input-method text.

#include <tovik_ui/window.hpp>

#include <gtest/gtest.h>

using namespace tovik_ui;

namespace {

struct Scene final : View {
    std::function<Element(Window&, App&)> build;
    Element render(Window& w, App& a) override { return build(w, a); }
};

struct Fixture {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    App app{clock, std::make_shared<Platform>(), std::make_shared<FakeTextSystem>()};
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    Window& window = app.open_window({400, 300}, [this](Window&, App&) { return scene; });
};

}  // namespace

TEST(Wheel, BubblesToTheScrollingBoxUnlessStopped) {
    Fixture f;
    ScrollHandle h;
    std::vector<ScrollEvent> seen;
    bool stop = false;
    f.scene->build = [&](Window&, App&) {
        Element list = div().flex_col().h(px(100)).track_scroll(h);
        list.child(div().fixed().h(px(600)).on_scroll([&](const ScrollEvent& e, Window&, App&) {
            seen.push_back(e);
            if (e.modifiers.secondary() && stop) e.stop_propagation();
        }));
        return div().flex_col().size(percent(100)).child(std::move(list));
    };
    f.window.root_text_style().line_height = 20;
    f.window.draw();
    ScrollEvent lines;
    lines.position = {10, 10};
    lines.dy = 3;
    lines.in_lines = true;
    f.window.scroll(lines);
    EXPECT_FLOAT_EQ(h.offset(), 60);  // three lines of 20 pixels
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].pixels_y(), 60);
    stop = true;
    ScrollEvent zoom;
    zoom.position = {10, 10};
    zoom.dy = 40;
    zoom.modifiers.control = true;
    f.window.scroll(zoom);
    EXPECT_FLOAT_EQ(h.offset(), 60);  // stopped: the list stays
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].modifiers.secondary());
    EXPECT_FALSE(seen[1].in_lines);
    zoom.modifiers.control = false;
    f.window.scroll(zoom);
    EXPECT_FLOAT_EQ(h.offset(), 100);
}

TEST(ScrollHandles, ViewportAndChildBoundsAfterLayout) {
    Fixture f;
    ScrollHandle h;
    f.scene->build = [&](Window&, App&) {
        Element list = div().flex_col().w(px(200)).h(px(100)).gap(10).track_scroll(h);
        for (int i = 0; i < 5; ++i) list.child(div().fixed().h(px(40)));
        return div().size(percent(100)).child(std::move(list));
    };
    h.set_offset(1000);
    f.window.draw();
    // Five children of 40 with gaps of 10: 240 high, at most 140 scrolled.
    EXPECT_FLOAT_EQ(h.content_height(), 240);
    EXPECT_EQ(h.viewport_bounds(), (Rect{{0, 140}, {200, 100}}));
    ASSERT_EQ(h.child_count(), 5u);
    EXPECT_EQ(h.child_bounds(3), (Rect{{0, 150}, {200, 40}}));
    EXPECT_FALSE(h.child_bounds(5));
}

TEST(Images, FreshIdsAndRemovalFromEveryStore) {
    Fixture f;
    Window& second = f.app.open_window({100, 100}, [&](Window&, App&) { return f.scene; });
    auto a = make_image(2, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    auto b = make_image(2, 1, std::vector<std::uint8_t>(8));
    ASSERT_TRUE(a && b);
    EXPECT_NE((*a)->id, (*b)->id);
    EXPECT_EQ((*a)->bgra.size(), 8u);
    const auto image = *a;
    f.scene->build = [&](Window&, App&) { return div().child(img(image).w(px(20)).h(px(10))); };
    RecordingPainter painter;
    f.window.draw(&painter);
    second.draw();
    const auto ops = painter.all<RecordingPainter::ImageOp>();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].id, image->id);
    EXPECT_EQ(ops[0].r.size, (Size{20, 10}));
    EXPECT_TRUE(f.window.has_image(image->id) && second.has_image(image->id));
    f.app.drop_image(image->id);
    EXPECT_FALSE(f.window.has_image(image->id) || second.has_image(image->id));
    EXPECT_TRUE(f.window.needs_frame());

    struct Bad {
        int w, h;
        std::size_t bytes;
    };
    for (const Bad& bad : {Bad{0, 1, 4}, Bad{-1, 1, 4}, Bad{2, 2, 15}, Bad{1 << 30, 1 << 30, 16}})
        EXPECT_EQ(make_image(bad.w, bad.h, std::vector<std::uint8_t>(bad.bytes)).error(),
                  ImageError::InvalidSize)
            << bad.w << "x" << bad.h;
}

TEST(HexColours, TheFourFormsAndNothingElse) {
    struct Case {
        const char* text;
        Rgba8 rgba;
    };
    const Case good[] = {
        {"#1f4b99", {0x1F, 0x4B, 0x99, 0xFF}},
        {"#1F4B9980", {0x1F, 0x4B, 0x99, 0x80}},
        {"#fa0", {0xFF, 0xAA, 0x00, 0xFF}},
        {"#fa08", {0xFF, 0xAA, 0x00, 0x88}},
        {"#000", {0, 0, 0, 0xFF}},
    };
    for (const auto& c : good) {
        const auto colour = Hsla::parse_hex(c.text);
        ASSERT_TRUE(colour) << c.text;
        EXPECT_EQ(to_rgba8(*colour), c.rgba) << c.text;
    }
    for (const char* bad :
         {"", "#", "1f4b99", "#1f4b9", "#1f4b99a", "#ggg", " #fff", "#fff ", "#1f4b99800"})
        EXPECT_FALSE(Hsla::parse_hex(bad)) << bad;
}

TEST(Focus, ChangesAreToldAndInputMethodTextGoesToTheFocused) {
    Fixture f;
    FocusHandle one, two;
    std::vector<std::string> log;
    auto field = [&](const char* id, const FocusHandle& h) {
        return div()
            .with_id(id)
            .w(px(100))
            .h(px(20))
            .track_focus(h)
            .on_focus_change([&log, id](bool in, Window&, App&) {
                log.push_back(std::string(in ? "+" : "-") + id);
            })
            .on_input_method([&log, id](const InputMethodEvent& e, Window&, App&) {
                log.push_back(std::string(id) + ":" + e.preedit + "|" + e.commit);
            });
    };
    f.scene->build = [&](Window&, App&) {
        return div().flex_col().child(field("one", one)).child(field("two", two));
    };
    f.window.draw();
    EXPECT_FALSE(f.window.accepts_text_input());
    EXPECT_FALSE(f.window.input_method({"x", "", 0}));
    f.window.click({10, 5});
    f.window.input_method({"", "に", 3});
    f.window.focus(two);
    EXPECT_TRUE(f.window.accepts_text_input());
    f.window.input_method({"日本", "", 0});
    f.window.blur();
    EXPECT_EQ(log,
              (std::vector<std::string>{"+one", "one:に|", "-one", "+two", "two:|日本", "-two"}));
}

TEST(DragAndDrop, PreviewFollowsThePointerAndTheTargetUnderItTakesTheDrop) {
    struct Column {
        int index;
    };
    struct Label final : View {
        Element render(Window&, App&) override { return text("Form").with_id("preview"); }
    };
    Fixture f;
    std::vector<std::string> log;
    f.scene->build = [&](Window& w, App&) {
        Element row = div().flex_row();
        for (int i = 0; i < 3; ++i) {
            const std::string id = "head-" + std::to_string(i);
            Element head = div().with_id(id).w(px(100)).h(px(30));
            if (w.drag_payload<Column>() && w.is_hovered(id)) head.bg(black());
            head.drag_source(Column{i}, [](Window&, App&) { return std::make_shared<Label>(); })
                .on_drop<Column>([&log, i](const Column& c, Window&, App&) {
                    log.push_back(std::to_string(c.index) + "->" + std::to_string(i));
                });
            row.child(std::move(head));
        }
        return row;
    };
    f.window.draw();
    f.window.mouse_down({10, 10});
    f.window.mouse_move({12, 10});  // below the threshold: no drag yet
    EXPECT_FALSE(f.window.drag_payload<Column>());
    f.window.mouse_move({250, 10});
    ASSERT_TRUE(f.window.drag_payload<Column>());
    EXPECT_EQ(f.window.drag_payload<Column>()->index, 0);
    EXPECT_TRUE(f.window.needs_frame());
    f.window.draw();
    f.window.mouse_move({250, 10});
    f.window.draw();
    const Element* preview = f.window.tree().find("preview");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->bounds.origin, (Point{262, 22}));
    EXPECT_TRUE(f.window.tree().find("head-2")->style.background);
    EXPECT_FALSE(f.window.tree().find("head-1")->style.background);
    f.window.mouse_up({250, 10});
    f.window.draw();
    EXPECT_EQ(f.window.tree().find("preview"), nullptr);
    // Dropped outside every target: nothing.
    f.window.mouse_down({110, 10});
    f.window.mouse_move({150, 200});
    f.window.mouse_up({150, 200});
    EXPECT_EQ(log, (std::vector<std::string>{"0->2"}));
}
