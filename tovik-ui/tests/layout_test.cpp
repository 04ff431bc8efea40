#include <tovik_ui/layout.hpp>

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace tovik_ui;

namespace {

FakeTextSystem text_system;

void lay(Element& root, Size viewport = {400, 300}) {
    layout_tree(root, viewport, text_system, TextStyle{});
}

struct Child {
    float grow = 0, shrink = 1;
    Length basis{}, width{}, min{}, max{};
    Edges margin{};
};

struct RowCase {
    const char* name;
    float width, padding, gap;
    std::vector<Child> children;
    std::vector<float> widths, xs;
    Justify justify = Justify::Start;
};

Child fixed(float w) { return {0, 0, {}, px(w)}; }
Child flexible(float grow = 1) { return {grow, 1, percent(0)}; }

}  // namespace

TEST(FlexLayout, RowsShareAndTakeBackSpace) {
    const std::vector<RowCase> cases = {
        {"fixed boxes with a gap", 200, 0, 10, {fixed(50), fixed(30)}, {50, 30}, {0, 60}},
        {"equal grow from a zero basis", 200, 0, 10, {flexible(), flexible()}, {95, 95}, {0, 105}},
        {"grow 1 to 3", 200, 0, 0, {flexible(1), flexible(3)}, {50, 150}, {0, 50}},
        {"grow on top of a width",
         200,
         0,
         0,
         {{1, 1, {}, px(50)}, {1, 1, {}, px(30)}},
         {110, 90},
         {0, 110}},
        {"shrink weighted by the basis",
         150,
         0,
         0,
         {{0, 1, {}, px(200)}, {0, 1, {}, px(100)}},
         {100, 50},
         {0, 100}},
        {"a fixed box does not shrink",
         150,
         0,
         0,
         {fixed(200), {0, 1, {}, px(100)}},
         {200, 0},
         {0, 200}},
        {"minimum holds against grow",
         200,
         0,
         0,
         {{1, 1, percent(0), {}, px(120)}, flexible()},
         {120, 80},
         {0, 120}},
        {"maximum holds against grow",
         200,
         0,
         0,
         {{1, 1, percent(0), {}, {}, px(50)}, flexible()},
         {50, 150},
         {0, 50}},
        {"minimum holds against shrink",
         100,
         0,
         0,
         {{0, 1, {}, px(100), px(80)}, {0, 1, {}, px(100)}},
         {80, 20},
         {0, 80}},
        {"padding is kept", 200, 10, 0, {flexible()}, {180}, {10}},
        {"percent of the parent",
         200,
         0,
         0,
         {{0, 0, {}, percent(50)}, {0, 0, {}, percent(25)}},
         {100, 50},
         {0, 100}},
        {"margins count as space",
         200,
         0,
         0,
         {{1, 1, percent(0), {}, {}, {}, Edges{0, 5, 0, 5}}, flexible()},
         {95, 95},
         {5, 105}},
        {"centred content",
         200,
         0,
         0,
         {fixed(50), fixed(50)},
         {50, 50},
         {50, 100},
         Justify::Center},
        {"content at the end", 200, 0, 0, {fixed(50)}, {50}, {150}, Justify::End},
        {"space between",
         200,
         0,
         0,
         {fixed(20), fixed(20), fixed(20)},
         {20, 20, 20},
         {0, 90, 180},
         Justify::SpaceBetween},
    };
    for (const auto& c : cases) {
        Element root = div()
                           .flex_row()
                           .w(px(c.width))
                           .h(px(40))
                           .padding(Edges::all(c.padding))
                           .gap(c.gap)
                           .justify(c.justify);
        for (const auto& ch : c.children) {
            Element e = div()
                            .grow(ch.grow)
                            .shrink(ch.shrink)
                            .basis(ch.basis)
                            .w(ch.width)
                            .min_w(ch.min)
                            .max_w(ch.max)
                            .margin(ch.margin);
            root.child(std::move(e));
        }
        Element holder = div().flex_row().items(Align::Start).child(std::move(root));
        lay(holder);
        const Element& r = holder.children[0];
        ASSERT_EQ(r.bounds.size.width, c.width) << c.name;
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            EXPECT_FLOAT_EQ(r.children[i].bounds.size.width, c.widths[i])
                << c.name << " child " << i;
            EXPECT_FLOAT_EQ(r.children[i].bounds.left(), c.xs[i]) << c.name << " child " << i;
        }
    }
}

TEST(FlexLayout, CrossAxisStretchesOrAligns) {
    struct Case {
        Align align;
        float y, h;
    };
    for (const auto& c : {Case{Align::Stretch, 0, 40}, Case{Align::Start, 0, 10},
                          Case{Align::Center, 15, 10}, Case{Align::End, 30, 10}}) {
        Element row =
            div().flex_row().h(px(40)).items(c.align).child(div().w(px(10)).child(div().h(px(10))));
        Element root = div().flex_col().items(Align::Start).child(std::move(row));
        lay(root);
        const auto& box = root.children[0].children[0];
        EXPECT_FLOAT_EQ(box.bounds.top(), c.y) << static_cast<int>(c.align);
        EXPECT_FLOAT_EQ(box.bounds.size.height, c.h) << static_cast<int>(c.align);
    }
}

TEST(FlexLayout, NestedColumnsAndContentSizes) {
    // A column of a fixed header, a flexible body holding a row, and a footer
    // sized by its text (fake text: 7 px per character at 14 px, line 17.5).
    Element root = div()
                       .flex_col()
                       .size(percent(100))
                       .child(div().fixed().h(px(30)))
                       .child(div()
                                  .flexible()
                                  .flex_row()
                                  .padding(Edges::all(4))
                                  .gap(8)
                                  .child(div().w(px(100)))
                                  .child(div().flexible()))
                       .child(div().fixed().padding(Edges::xy(8, 2)).child("status"));
    lay(root, {400, 300});
    const auto& header = root.children[0];
    const auto& body = root.children[1];
    const auto& footer = root.children[2];
    EXPECT_FLOAT_EQ(header.bounds.size.height, 30);
    EXPECT_FLOAT_EQ(footer.bounds.size.height, 17.5f + 4);
    EXPECT_FLOAT_EQ(body.bounds.top(), 30);
    EXPECT_FLOAT_EQ(body.bounds.size.height, 300 - 30 - 21.5f);
    EXPECT_FLOAT_EQ(body.children[1].bounds.left(), 4 + 100 + 8);
    EXPECT_FLOAT_EQ(body.children[1].bounds.size.width, 400 - 8 - 100 - 8);
    EXPECT_FLOAT_EQ(body.children[1].bounds.size.height, body.bounds.size.height - 8);
    EXPECT_FLOAT_EQ(footer.children[0].bounds.size.width, 6 * 7);
    EXPECT_FLOAT_EQ(footer.bounds.size.width, 400);  // stretched across
}

TEST(FlexLayout, FixedRowFitsItsWidestFlexibleChildAndTheyShareEqually) {
    // A tray of equally wide options: the tray takes its content's width, the
    // options share it from a zero basis.
    Element tray = div().flex_row().fixed().gap(2).padding(Edges::all(2));
    for (const char* label : {"Form", "XML source"})
        tray.child(div().flexible().padding(Edges::xy(8, 0)).child(label));
    Element root = div().flex_row().items(Align::Start).child(std::move(tray));
    lay(root);
    const auto& t = root.children[0];
    // Each option is as wide as the widest ("XML source": 16 + 70).
    EXPECT_FLOAT_EQ(t.bounds.size.width, 2 + 86 + 2 + 86 + 2);
    EXPECT_FLOAT_EQ(t.children[0].bounds.size.width, 86);
    EXPECT_FLOAT_EQ(t.children[1].bounds.size.width, 86);
}

TEST(FlexLayout, TextWrapsInsideANarrowBox) {
    Element root =
        div().flex_col().items(Align::Start).child(div().w(px(60)).child("aaaa bbbb cccc"));
    lay(root);
    const auto& t = root.children[0].children[0];
    EXPECT_EQ(t.lines, (std::vector<std::string>{"aaaa", "bbbb", "cccc"}));
    EXPECT_FLOAT_EQ(root.children[0].bounds.size.height, 3 * 17.5f);
}

TEST(FlexLayout, TextKeepsItsWidestWordWhenARowRunsShort) {
    // A 100-wide row: the first child, built by the case, beside a fixed box of
    // 90 that leaves it 10. Fake text: 7 px per character at size 14. A text
    // gives way to its siblings only where it asks for an ellipsis or clipping.
    struct Case {
        const char* name;
        Element first;
        float width, text_width;
        std::vector<std::string> lines;
    };
    std::vector<Case> cases;
    cases.push_back({"flexible box of words",
                     div().flexible().child("EN 16931 rules"),
                     35,
                     35,
                     {"EN", "16931", "rules"}});
    cases.push_back({"shrinking text of one word", text("Examples"), 56, 56, {"Examples"}});
    cases.push_back({"nested boxes",
                     div().child(div().padding(Edges::xy(4, 0)).child("UBL")),
                     29,
                     21,
                     {"UBL"}});
    cases.push_back({"words side by side in a row",
                     div().flex_row().gap(2).child("Typeset").child("Print"),
                     86,
                     49,
                     {"Typeset"}});
    cases.push_back(
        {"ellipsis may cut", div().flexible().truncate().child("Examples"), 10, 10, {"Examples"}});
    cases.push_back(
        {"clipping may cut", div().flexible().nowrap().child("Examples"), 10, 10, {"Examples"}});
    // Where the box itself is narrower than a word, the word is cut.
    const std::vector<std::string> letters{"E", "x", "a", "m", "p", "l", "e", "s"};
    cases.push_back({"a box that hides its overflow",
                     div().flexible().overflow_hidden().child("Examples"), 10, 7, letters});
    cases.push_back({"a minimum of its own",
                     div().flexible().min_w(px(20)).child("Examples"),
                     20,
                     14,
                     {"Ex", "am", "pl", "es"}});
    cases.push_back(
        {"a definite width below the words", div().w(px(12)).child("Examples"), 12, 7, letters});
    for (auto& c : cases) {
        Element root = div().flex_row().w(px(100)).items(Align::Start);
        root.child(std::move(c.first)).child(div().fixed().w(px(90)).h(px(10)));
        Element holder = div().flex_row().items(Align::Start).child(std::move(root));
        lay(holder);
        const Element& first = holder.children[0].children[0];
        EXPECT_FLOAT_EQ(first.bounds.size.width, c.width) << c.name;
        const Element* text = &first;
        while (text->kind != Element::Kind::Text && !text->children.empty())
            text = &text->children[0];
        EXPECT_FLOAT_EQ(text->bounds.size.width, c.text_width) << c.name;
        EXPECT_EQ(text->lines, c.lines) << c.name;
    }
}

TEST(FlexLayout, AbsoluteChildrenFollowTheirInsets) {
    Element box = div()
                      .relative()
                      .w(px(100))
                      .h(px(50))
                      .padding(Edges::all(5))
                      .child(div().absolute().top(px(0)).right(px(-4)).w(px(8)).h(percent(100)))
                      .child(div().absolute().left(px(-6)).top(percent(100)).w(px(2)).h(px(18)))
                      .child(div().absolute().top(px(0)).left(px(0)).right(px(0)).bottom(px(0)));
    Element root = div().flex_row().items(Align::Start).child(std::move(box));
    lay(root);
    const auto& b = root.children[0];
    EXPECT_EQ(b.children[0].bounds, (Rect{{96, 0}, {8, 50}}));
    EXPECT_EQ(b.children[1].bounds, (Rect{{-6, 50}, {2, 18}}));
    EXPECT_EQ(b.children[2].bounds, (Rect{{0, 0}, {100, 50}}));
}

TEST(FlexLayout, AnchoredOverlaysStayInsideTheWindow) {
    struct Case {
        Corner corner;
        float trigger_x;
        Point expected;
    };
    // A 200 x 100 menu anchored at a 40 x 20 trigger's bottom edge (top corners)
    // or top edge (bottom corners), 4 away, kept 8 inside a 400 x 300 window.
    const Case cases[] = {
        {Corner::TopLeft, 10, {10, 144}},
        {Corner::TopLeft, 300, {192, 144}},    // would cross the right edge
        {Corner::TopRight, 30, {8, 144}},      // would cross the left edge
        {Corner::BottomLeft, 100, {100, 16}},  // opens upward
        {Corner::BottomRight, 350, {190, 16}},
    };
    for (const auto& c : cases) {
        const bool top = c.corner == Corner::TopLeft || c.corner == Corner::TopRight;
        const bool left = c.corner == Corner::TopLeft || c.corner == Corner::BottomLeft;
        Element anchor = div().absolute().w(px(0)).h(px(0)).top(top ? percent(100) : px(0));
        if (left)
            anchor.left(px(0));
        else
            anchor.right(px(0));
        anchor.child(
            anchored(c.corner, {0, top ? 4.f : -4.f}, 8, deferred(1, div().w(px(200)).h(px(100)))));
        Element root = div()
                           .size(percent(100))
                           .child(div()
                                      .absolute()
                                      .left(px(c.trigger_x))
                                      .top(px(120))
                                      .w(px(40))
                                      .h(px(20))
                                      .child(std::move(anchor)));
        lay(root);
        const auto& menu = root.children[0].children[0].children[0].children[0].children[0];
        EXPECT_EQ(menu.bounds.origin, c.expected)
            << static_cast<int>(c.corner) << " at " << c.trigger_x;
        EXPECT_EQ(menu.bounds.size, (Size{200, 100}));
    }
}

TEST(FlexLayout, ScrollListRevealsTheRequestedChild) {
    ScrollHandle handle;
    auto list = [&] {
        Element l = div().flex_col().max_h(px(100)).track_scroll(handle);
        for (int i = 0; i < 10; ++i) l.child(div().fixed().h(px(30)));
        return div().flex_col().items(Align::Stretch).child(std::move(l));
    };
    handle.scroll_to_item(5);
    Element root = list();
    lay(root);
    EXPECT_FLOAT_EQ(root.children[0].bounds.size.height, 100);
    EXPECT_FLOAT_EQ(handle.state()->content, 300);
    EXPECT_FLOAT_EQ(handle.offset(), 180 - 100);  // row 5 ends at 180
    EXPECT_FLOAT_EQ(root.children[0].children[5].bounds.bottom(), 100);
    handle.scroll_to_item(0);
    root = list();
    lay(root);
    EXPECT_FLOAT_EQ(handle.offset(), 0);
}

// A panel in a low column: its fixed rows stay whole and only its scrolling
// part gives way; the sibling that wants room gets what the panel leaves.
// Without the flag the panel would shrink like any column, cutting its rows.
TEST(FlexLayout, AColumnShrinksOnlyAsFarAsItsContentGivesWay) {
    ScrollHandle scroll;
    struct Case {
        const char* name;
        float height;
        float log, panel, body;  // heights
    };
    // Panel: padding 6 + border 1 on each side, head 40, body 200 (scrolls),
    // two foot rows of 30 and a nested column (shrinking to its content) with
    // a row of 20; 4 px gaps in the panel.
    const float frame = 2 * (6 + 1);
    const float rigid = frame + 40 + 30 + 30 + 20 + 4 * 4;
    const Case cases[] = {
        {"room for all", 600, 600 - (rigid + 200), rigid + 200, 200},
        {"the body gives way first", 300, 50, 250, 100},
        {"then the log, the panel keeps its rows", 150, 0, rigid, 0},
    };
    for (const Case& c : cases) {
        Element panel =
            div()
                .flex_col()
                .shrink_to_content()
                .gap(4)
                .padding(Edges::all(6))
                .border(Edges::all(1), Hsla{})
                .child(div().fixed().h(px(40)))
                .child(div().flex_col().track_scroll(scroll).child(div().fixed().h(px(200))))
                .child(div().fixed().h(px(30)))
                .child(div().flex_row().fixed().child(div().h(px(30))))
                .child(div().flex_col().shrink_to_content().child(div().fixed().h(px(20))));
        // The log asks for its last entry (50 pixels) and grows, and gives way
        // only when nothing else can.
        ScrollHandle entries;
        Element root = div()
                           .flex_col()
                           .size(percent(100))
                           .child(div()
                                      .flex_col()
                                      .grow(1)
                                      .shrink(0.0001f)
                                      .basis_last_child()
                                      .padding(Edges::xy(0, 5))
                                      .track_scroll(entries)
                                      .child(div().fixed().h(px(300)))
                                      .child(div().fixed().h(px(40))))
                           .child(std::move(panel));
        lay(root, {400, c.height});
        const auto& log = root.children[0];
        const auto& p = root.children[1];
        EXPECT_NEAR(log.bounds.size.height, c.log, 0.05) << c.name;
        EXPECT_NEAR(p.bounds.size.height, c.panel, 0.05) << c.name;
        EXPECT_NEAR(p.children[1].bounds.size.height, c.body, 0.05) << c.name;
        EXPECT_NEAR(p.children[4].bounds.size.height, 20, 0.05) << c.name;
    }
}

// A panel under a log: its scrolling body keeps its first row (through a
// nested column that keeps its own first row) and its folding line stands
// whole or not at all. As the room shrinks, the body gives way to its first
// row, then the log entirely, then the line folds and what it frees beyond
// the need goes back to the body.
TEST(FlexLayout, AScrollingBodyKeepsItsFirstRowAndALineFoldsLast) {
    struct Case {
        const char* name;
        float height;
        float log, panel, body, line;  // heights
    };
    // Panel: head 40, body (padding 5, four rows of 30, kept: 40, all: 130),
    // a folding line of 40 and a foot of 30.
    const Case cases[] = {
        {"room for all", 400, 160, 240, 130, 40},
        {"the body gives way, the log keeps its last entry", 250, 50, 200, 90, 40},
        {"then the log, the body keeps its first row", 170, 20, 150, 40, 40},
        {"then the line folds entirely, the body takes back the rest", 130, 0, 130, 60, 0},
    };
    for (const Case& c : cases) {
        ScrollHandle scroll, entries;
        Element rows = div().flex_col().keeps_first();
        for (int i = 0; i < 4; ++i) rows.child(div().fixed().h(px(30)));
        Element panel =
            div()
                .flex_col()
                .shrink_to_content()
                .child(div().fixed().h(px(40)))
                .child(div()
                           .flex_col()
                           .keeps_first()
                           .padding(Edges::all(5))
                           .track_scroll(scroll)
                           .child(std::move(rows)))
                .child(div().flex_col().folds().overflow_hidden().child(div().fixed().h(px(40))))
                .child(div().fixed().h(px(30)));
        Element root = div()
                           .flex_col()
                           .size(percent(100))
                           .child(div()
                                      .flex_col()
                                      .grow(1)
                                      .shrink(0.0001f)
                                      .basis_last_child()
                                      .track_scroll(entries)
                                      .child(div().fixed().h(px(300)))
                                      .child(div().fixed().h(px(50))))
                           .child(std::move(panel));
        lay(root, {400, c.height});
        const auto& p = root.children[1];
        EXPECT_NEAR(root.children[0].bounds.size.height, c.log, 0.05) << c.name;
        EXPECT_NEAR(p.bounds.size.height, c.panel, 0.05) << c.name;
        EXPECT_NEAR(p.children[1].bounds.size.height, c.body, 0.05) << c.name;
        EXPECT_NEAR(p.children[2].bounds.size.height, c.line, 0.05) << c.name;
        EXPECT_NEAR(p.children[3].bounds.bottom(), c.height, 0.05) << c.name;  // the foot stays
    }
}

// A wrapping row breaks where its items' widths (basis, else width, within
// their minimum) no longer fit; each line shares its own free space.
TEST(FlexLayout, WrappingRowsBreakIntoLines) {
    auto sharing = [] { return div().flexible().min_w(px(120)).h(px(20)); };
    auto fixed_box = [](float w) { return div().w(px(w)).fixed().h(px(20)); };
    struct Case {
        const char* name;
        float width;
        std::vector<Element> items;
        std::vector<Rect> want;
    };
    std::vector<Case> cases;
    {
        std::vector<Element> items;
        items.push_back(fixed_box(96));
        items.push_back(sharing());
        cases.push_back({"one line: the sharing item takes the rest",
                         400,
                         std::move(items),
                         {{{0, 0}, {96, 20}}, {{104, 0}, {296, 20}}}});
    }
    {
        std::vector<Element> items;
        items.push_back(fixed_box(96));
        items.push_back(sharing());
        cases.push_back({"too narrow for both: two lines, each full",
                         200,
                         std::move(items),
                         {{{0, 0}, {96, 20}}, {{0, 28}, {200, 20}}}});
    }
    {
        std::vector<Element> items;
        items.push_back(fixed_box(120));
        items.push_back(fixed_box(120));
        items.push_back(fixed_box(96));
        cases.push_back({"fixed items flow on",
                         260,
                         std::move(items),
                         {{{0, 0}, {120, 20}}, {{128, 0}, {120, 20}}, {{0, 28}, {96, 20}}}});
    }
    for (auto& c : cases) {
        Element row = div().flex_row().flex_wrap().gap(8);
        for (auto& i : c.items) row.child(std::move(i));
        Element root = div().flex_col().w(px(c.width)).child(std::move(row));
        lay(root, {c.width, 300});
        const Element& r = root.children[0];
        ASSERT_EQ(r.children.size(), c.want.size()) << c.name;
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_FLOAT_EQ(r.children[i].bounds.left(), c.want[i].left()) << c.name << " " << i;
            EXPECT_FLOAT_EQ(r.children[i].bounds.top(), c.want[i].top()) << c.name << " " << i;
            EXPECT_FLOAT_EQ(r.children[i].bounds.size.width, c.want[i].size.width)
                << c.name << " " << i;
        }
        // The row is as tall as its lines.
        const Rect last = c.want.back();
        EXPECT_FLOAT_EQ(r.bounds.size.height, last.bottom()) << c.name;
    }
}

// A wrapping row whose text item is wider than the row on its own: the item
// shrinks to the row and wraps its text there, and the row is measured as tall
// as it is laid out, so that what follows starts below it (a sum's name over
// its amount in a narrow column).
TEST(FlexLayout, AWrappingRowIsMeasuredAtTheWidthsItIsLaidOutAt) {
    const std::string name(90, 'n');
    for (float width : {260.f, 200.f}) {
        Element row = div().flex_row().flex_wrap().gap(8).items(Align::Center).w(percent(100));
        // The name beside its chip, in a row of their own.
        row.child(div()
                      .flex_row()
                      .gap(8)
                      .grow(1)
                      .child(div().fixed().w(px(40)).h(px(16)))
                      .child(div().grow(1).shrink(1).child(name)));
        row.child(div().fixed().w(px(170)).h(px(30)));
        Element root = div()
                           .flex_col()
                           .w(px(width))
                           .gap(4)
                           .child(div().flex_col().child(std::move(row)))
                           .child(div().h(px(20)));
        lay(root, {width, 600});
        const Element& r = root.children[0].children[0];
        const Element& text = r.children[0];
        ASSERT_LE(text.bounds.size.width, width) << width;
        ASSERT_GT(text.bounds.size.height, 20.f) << width;  // wrapped onto lines
        EXPECT_GE(r.children[1].bounds.top(), text.bounds.bottom()) << width;
        EXPECT_GE(r.bounds.bottom(), r.children[1].bounds.bottom()) << width;
        EXPECT_GE(root.children[1].bounds.top(), r.children[1].bounds.bottom()) << width;
    }
}

// What a wrapping row asks for is its content's width: the room its growing
// items would take in a line is no part of it, so that it leaves its
// siblings in a row the room they had.
TEST(FlexLayout, AWrappingRowAsksForItsContentsWidthNotItsGrowth) {
    Element row = div().flex_row().flex_wrap().gap(8);
    row.child(div().grow(1).w(px(100)).h(px(20)));
    Element root =
        div().flex_row().w(px(400)).child(std::move(row)).child(div().w(px(250)).h(px(20)));
    lay(root, {400, 300});
    EXPECT_FLOAT_EQ(root.children[0].bounds.size.width, 100);
    EXPECT_FLOAT_EQ(root.children[1].bounds.left(), 100);
}

// A wrapping row justifies each of its lines on its own: the line's leftover
// width goes before, around or between that line's items.
TEST(FlexLayout, AWrappingRowJustifiesEachLine) {
    struct Case {
        Justify justify;
        std::vector<float> lefts;  // items of 120, 120 and 96 in a row of 260
    };
    const std::vector<Case> cases = {
        {Justify::Start, {0, 128, 0}},
        {Justify::End, {12, 140, 164}},
        {Justify::Center, {6, 134, 82}},
        {Justify::SpaceBetween, {0, 140, 0}},
    };
    for (const auto& c : cases) {
        Element row = div().flex_row().flex_wrap().gap(8).justify(c.justify);
        for (float w : {120.f, 120.f, 96.f}) row.child(div().w(px(w)).h(px(20)));
        Element root = div().flex_col().w(px(260)).child(std::move(row));
        lay(root, {260, 300});
        const Element& r = root.children[0];
        for (std::size_t i = 0; i < c.lefts.size(); ++i)
            EXPECT_FLOAT_EQ(r.children[i].bounds.left(), c.lefts[i])
                << static_cast<int>(c.justify) << " " << i;
        EXPECT_FLOAT_EQ(r.children[2].bounds.top(), 28);
    }
}

// A box that scrolls sideways keeps a child at its minimum width and moves it
// by the offset, which stays within the overflow.
TEST(FlexLayout, SidewaysScrollKeepsTheMinimumWidth) {
    ScrollHandle across;
    auto build = [&] {
        return div().flex_col().w(px(300)).child(
            div().track_scroll_x(across).child(div().flex_col().min_w(px(500)).h(px(40))));
    };
    Element root = build();
    lay(root, {300, 200});
    const Element& box = root.children[0];
    EXPECT_FLOAT_EQ(box.bounds.size.width, 300);
    EXPECT_FLOAT_EQ(box.children[0].bounds.size.width, 500);
    EXPECT_FLOAT_EQ(box.children[0].bounds.left(), 0);
    across.set_x_offset(1000);
    root = build();
    lay(root, {300, 200});
    EXPECT_FLOAT_EQ(across.x_offset(), 200);
    EXPECT_FLOAT_EQ(root.children[0].children[0].bounds.left(), -200);
}

namespace {

// Remembers the texts shaped through it.
class ShapeLog final : public TextSystem {
  public:
    std::shared_ptr<const ShapedLine> shape_line(std::string_view t, const Font& f) override {
        shaped.insert(std::string(t));
        return fake.shape_line(t, f);
    }
    std::set<std::string> shaped;
    FakeTextSystem fake;
};

// A scrolling column of 40 boxes, each a wrapping text whose guessed line
// count is off from the shaped one for many of them; grouped, the boxes stand
// in columns of 5 (sections), which lay out only what is near the view too.
Element long_list(const ScrollHandle& handle, bool near_view_only, bool grouped) {
    Element list = div().flex_col().gap(10).track_scroll(handle);
    if (near_view_only) list.lay_out_near_view_only();
    Element* section = nullptr;
    for (int i = 0; i < 40; ++i) {
        std::string words = "item" + std::to_string(i);
        for (int w = 0; w < 4 + i % 7; ++w) words += " abcdef";
        Element box = div().flex_col().padding(Edges::all(4)).child(words);
        if (!grouped) {
            list.child(std::move(box));
            continue;
        }
        if (i % 5 == 0) {
            Element s = div().flex_col().gap(6).padding(Edges{12, 0, 0, 0});
            if (near_view_only) s.lay_out_near_view_only();
            list.child(std::move(s));
            section = &list.children.back();
        }
        section->child(std::move(box));
    }
    return list;
}

// The boxes holding the texts, in order.
std::vector<const Element*> boxes(const Element& list, bool grouped) {
    std::vector<const Element*> out;
    for (const auto& c : list.children) {
        if (!grouped) {
            out.push_back(&c);
            continue;
        }
        for (const auto& b : c.children) out.push_back(&b);
    }
    return out;
}

}  // namespace

// Only boxes within a view's height of the view are shaped and laid out in
// full, and they stand exactly where a full layout puts them; a jump far
// down followed by the correction of the guesses above keeps the child
// jumped to at the top of the view.
TEST(FlexLayout, AColumnLaysOutOnlyWhatIsNearItsView) {
    const Size view{200, 300};
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "grouped" : "flat");
        ScrollHandle full_handle;
        Element full = long_list(full_handle, false, grouped);
        layout_tree(full, view, text_system, TextStyle{});
        const auto full_boxes = boxes(full, grouped);

        ScrollHandle handle;
        ShapeLog log;
        Element lazy = long_list(handle, true, grouped);
        layout_tree(lazy, view, log, TextStyle{});
        std::size_t laid = 0;
        auto in_full = [&](const Element& box, const Element* section) {
            return !box.unlaid && !(section && section->unlaid);
        };
        const auto lazy_boxes = boxes(lazy, grouped);
        for (std::size_t i = 0; i < lazy_boxes.size(); ++i) {
            const Element& box = *lazy_boxes[i];
            const Element* section = grouped ? &lazy.children[i / 5] : nullptr;
            const bool near = full_boxes[i]->bounds.top() <= 2 * view.height;
            EXPECT_EQ(in_full(box, section), near) << i;
            EXPECT_EQ(log.shaped.contains(box.children[0].text), near) << i;
            EXPECT_GT(box.bounds.size.height, 0) << i;
            if (near) {
                ++laid;
                EXPECT_EQ(box.bounds, full_boxes[i]->bounds) << i;
                EXPECT_EQ(box.children[0].bounds, full_boxes[i]->children[0].bounds) << i;
            }
        }
        EXPECT_GT(laid, 3u);
        EXPECT_LT(laid, 20u);
        if (grouped) {
            // A section cut by the stretch near the view is laid out only in part.
            bool cut = false;
            for (std::size_t k = 0; k < lazy.children.size(); ++k)
                cut = cut || (!lazy.children[k].unlaid && lazy.children[k].children[4].unlaid);
            EXPECT_TRUE(cut);
        }

        // The form's way to a far child: the offset set to its last known top.
        const std::size_t target = grouped ? 6 : 30;
        const float guessed_top = handle.child_bounds(target)->top();
        ASSERT_NE(guessed_top, full_handle.child_bounds(target)->top())
            << "the guesses above the target must be off for this case to show anything";
        handle.set_offset(guessed_top);
        log.shaped.clear();
        lazy = long_list(handle, true, grouped);
        layout_tree(lazy, view, log, TextStyle{});
        EXPECT_FLOAT_EQ(lazy.children[target].bounds.top(), 0);
        EXPECT_FALSE(lazy.children[target].unlaid);
        EXPECT_TRUE(lazy.children[0].unlaid);
        const auto jumped = boxes(lazy, grouped);
        for (std::size_t i = 0; i < jumped.size(); ++i) {
            const float top = jumped[i]->bounds.top();
            if (top >= 0 && top < view.height) {
                EXPECT_EQ(jumped[i]->bounds.size, full_boxes[i]->bounds.size) << i;
            }
        }
        // Laid out again where it is, nothing moves.
        const float offset = handle.offset();
        lazy = long_list(handle, true, grouped);
        layout_tree(lazy, view, log, TextStyle{});
        EXPECT_FLOAT_EQ(handle.offset(), offset);
        EXPECT_FLOAT_EQ(lazy.children[target].bounds.top(), 0);
    }
}

// A box that shows the first of its children that fits: the same controls at
// three sizes, widest first, in a row beside a fixed item.
TEST(FlexLayout, AFirstFitBoxShowsTheWidestChoiceThatFits) {
    struct Case {
        float width;
        const char* shown;
        float shown_width;
    };
    const Case cases[] = {
        {500, "wide", 300},   {420, "wide", 300},   {419, "middle", 200},
        {320, "middle", 200}, {319, "narrow", 100}, {150, "narrow", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto choice = [](const char* id, float w) {
            // A flexible spacer adds nothing to a choice's own width.
            return div()
                .with_id(id)
                .flex_row()
                .grow(1)
                .child(div().w(px(w)).h(px(10)))
                .child(div().flexible());
        };
        Element root = div().flex_row().gap(20).child(div().w(px(100)).h(px(10)));
        root.child(div()
                       .with_id("fit")
                       .flex_row()
                       .flexible()
                       .first_that_fits()
                       .child(choice("wide", 300))
                       .child(choice("middle", 200))
                       .child(choice("narrow", 100)));
        lay(root, {c.width, 100});
        const Element* fit = root.find("fit");
        ASSERT_NE(fit, nullptr);
        ASSERT_EQ(fit->children.size(), 1u);
        EXPECT_EQ(fit->children[0].id, c.shown);
        // The choice takes the box's width and the box never shrinks below
        // its narrowest choice.
        EXPECT_FLOAT_EQ(fit->children[0].bounds.size.width, fit->bounds.size.width);
        EXPECT_GE(fit->bounds.size.width, std::min(c.shown_width, 100.f));
        EXPECT_GE(fit->bounds.size.width + 0.01f, c.shown_width);
        for (const char* other : {"wide", "middle", "narrow"}) {
            if (std::string_view(other) != c.shown) {
                EXPECT_EQ(root.find(other), nullptr) << other;
            }
        }
    }
}
