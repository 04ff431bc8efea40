// The commands view in the bottom dock of a 1100 x 760 window: the console
// keeps its search and run lines and the first row of its fields whole while
// the other fields scroll inside it, the log shows its last entry with what
// room is left, the note of an earlier state stands whole, and the suggested
// next steps wrap.

#include <tovik_document_view_commands/commands.hpp>

#include "fixture.hpp"
#include "state.hpp"

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_invoice_number.hpp>
#include <tovik_designsystem/designsystem.hpp>
#include <tovik_ui/testing/entity_access.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_document_view_commands;
using tovik_commands::meta::Meta;
using tovik_ui::Element;
using tovik_ui::Rect;
using tovik_ui::Size;

// The view's room in the dock of a 1100 x 760 window with the sidebar open
// (256 pixels): the window's width less the sidebar, and the dock's height
// less its 26-pixel header. The first layout of an invoice opens the dock 220
// pixels high, the Commands layout 400; the zoomed dock takes the view area
// under the 32-pixel title bar and over the 24-pixel status bar.
struct Dock {
    const char* name;
    Size size;
};
constexpr float DOCK_WIDTH = 1100 - 256;
constexpr float DOCK_HEADER = 26;
const Dock FIRST_LAYOUT{"first layout", {DOCK_WIDTH, 220 - DOCK_HEADER}};
const Dock COMMANDS_LAYOUT{"Commands layout", {DOCK_WIDTH, 400 - DOCK_HEADER}};
const Dock ZOOMED{"zoomed", {DOCK_WIDTH, 760 - 32 - 24 - DOCK_HEADER}};

struct InDock : ::testing::Test {
    std::shared_ptr<tovik_ui::FakeClock> clock = std::make_shared<tovik_ui::FakeClock>();
    tovik_ui::App app{clock, std::make_shared<tovik_ui::Platform>(),
                      std::make_shared<tovik_ui::FakeTextSystem>()};
    tovik_document::Handle doc;
    tovik_ui::Entity<CommandsView> view;
    tovik_ui::Window* window = nullptr;

    void SetUp() override {
        fixture::check_edits();
        tovik_designsystem::init(app);
    }
    void open(std::string text, Size size) {
        doc = tovik_document::Document::from_text(std::move(text), "a.xml", app);
        // No pool: nothing is checked, the layout does not wait for it.
        view = CommandsView::make(doc, nullptr, app);
        auto v = view;
        window = &app.open_window(size, [v](tovik_ui::Window&, tovik_ui::App&) {
            return std::shared_ptr<tovik_ui::View>(v.cell(), &v.cell()->value);
        });
    }
    void settle() {
        for (int i = 0; i < 20; ++i) {
            app.wait_background();
            app.run_until_idle();
        }
    }
    const Element& frame() {
        window->draw();
        return window->tree();
    }
    const Element& find(std::string_view id) {
        const Element* e = frame().find(id);
        if (!e) ADD_FAILURE() << "no " << id;
        static const Element none;
        return e ? *e : none;
    }
    void run_numbers(int count) {
        for (int n = 0; n < count; ++n)
            tovik_document::Document::run(
                doc, app,
                Meta(tovik_commands::meta::set_invoice_number::SetInvoiceNumber{
                    fmt::format("D-{}", n)}),
                std::nullopt);
        settle();
        frame();
    }
    void pick(const char* tool) {
        get_mut(view).pick(*view->state().catalogue->position_of(tool), *window, app);
    }
};

bool inside(const Rect& inner, const Rect& outer) {
    return inner.left() >= outer.left() - 0.01f && inner.right() <= outer.right() + 0.01f &&
           inner.top() >= outer.top() - 0.01f && inner.bottom() <= outer.bottom() + 0.01f;
}

// Every element of the subtree that takes room lies inside `box`; what a
// scrolling box holds is its own to clip.
void expect_whole(const Element& e, const Rect& box, const std::string& what) {
    if (e.bounds.size.width > 0 && e.bounds.size.height > 0) {
        EXPECT_TRUE(inside(e.bounds, box))
            << what << ": " << e.id << " '" << e.all_text() << "' is cut";
    }
    if (e.scroll) return;
    for (const auto& c : e.children) expect_whole(c, box, what);
}

// With a command of many fields picked, the console's search, check and run
// lines stay whole inside the view and the fields scroll between them. The
// Commands layout's dock leaves the log what the console does not take; the
// first layout's dock is lower than the console alone, and there the log
// gives way entirely.
TEST_F(InDock, TheComposerScrollsInsideTheConsoleAndTheRunRowStays) {
    for (const Dock& dock : {FIRST_LAYOUT, COMMANDS_LAYOUT}) {
        SCOPED_TRACE(dock.name);
        open(fixture::sample("ubl-tc434-example1.xml"), dock.size);
        run_numbers(3);
        pick("set_delivery");
        const Rect room{{0, 0}, dock.size};
        expect_whole(find("commands-console"), room, "the console");
        const Rect run = find("run").bounds;
        const Rect fields = find("commands-arguments").bounds;
        EXPECT_GT(run.size.height, 0);
        EXPECT_LE(fields.bottom(), run.top());
        const Rect log = find("log").bounds;
        EXPECT_LE(log.bottom(), find("commands-console").bounds.top() + 0.01f);
        if (dock.size.height < COMMANDS_LAYOUT.size.height) {
            EXPECT_FLOAT_EQ(log.size.height, 0);
        } else {
            const Rect last = find("entry-3").bounds;
            EXPECT_GT(log.size.height, 0);
            EXPECT_LT(last.top(), log.bottom());  // what shows of the log is its last entry
            EXPECT_GT(last.bottom(), log.top());
        }
        // The fields scroll: more of them than the console shows, and the
        // wheel brings the later ones up while the run row stays.
        const float first = find("field-deliver_to_name").bounds.top();
        EXPECT_GT(find("field-address.country").bounds.bottom(), fields.bottom());
        const tovik_ui::Point over{fields.left() + 40, fields.top() + fields.size.height / 2};
        window->scroll(over, 0, 80);
        EXPECT_FLOAT_EQ(find("field-deliver_to_name").bounds.top(), first - 80);
        EXPECT_FLOAT_EQ(find("run").bounds.top(), run.top());
        app.close_window(*window);
    }
}

// The field being answered is always in sight: however low the dock, the
// fields keep at least their first row whole (its labels and editors) under
// the search line and over the run row; the log gives way before they do, and
// the check line folds before they do.
TEST_F(InDock, TheFieldsKeepTheirFirstRowWhole) {
    struct Case {
        const char* tool;
        const char* row;  // the first row of the composer
    };
    const Case cases[] = {
        {"set_delivery", "field-deliver_to_name"},  // a field alone
        {"add_line", "row-identifier"},             // fields side by side
        {"set_line_price", "field-line"},           // the chips of the lines
        {"set_note", "field-at"},                   // chips over a long log
    };
    for (const Case& c : cases) {
        float whole_check = 0;  // the check line's height where it stands whole
        for (const Dock& dock : {ZOOMED, COMMANDS_LAYOUT, FIRST_LAYOUT}) {
            SCOPED_TRACE(fmt::format("{}, {}", dock.name, c.tool));
            open(fixture::sample("ubl-tc434-example1.xml"), dock.size);
            run_numbers(6);
            pick(c.tool);
            const Rect room{{0, 0}, dock.size};
            const Element& root = frame();
            const Element* fields = root.find("commands-arguments");
            const Element* row = root.find(c.row);
            ASSERT_TRUE(fields && row);
            EXPECT_GT(row->bounds.size.height, 0);
            EXPECT_TRUE(inside(row->bounds, fields->bounds)) << "the first row is cut";
            expect_whole(*root.find("commands-console"), room, "the console");
            EXPECT_LE(root.find("commands-line")->bounds.bottom(), fields->bounds.top() + 0.01f);
            EXPECT_LE(fields->bounds.bottom(), root.find("run")->bounds.top() + 0.01f);
            // The check line stands whole, or, where even that row and the
            // run line leave no room for it, folds away entirely.
            const Element* check = root.find("commands-check");
            ASSERT_TRUE(check);
            const float height = check->bounds.size.height;
            if (dock.size.height == ZOOMED.size.height) whole_check = height;
            EXPECT_GE(whole_check, 40);
            if (dock.size.height > FIRST_LAYOUT.size.height)
                EXPECT_FLOAT_EQ(height, whole_check);
            else
                EXPECT_TRUE(height == 0 || height == whole_check) << height;
            // A field's column holds its label line and its editor.
            const Element& field = c.row[0] == 'r' ? row->children.front() : *row;
            ASSERT_GE(field.children.size(), 2u);
            EXPECT_GT(field.children[0].bounds.size.height, 0);
            EXPECT_GT(field.children[1].bounds.size.height, 0);
            app.close_window(*window);
        }
    }
}

// The note of an earlier state stands whole with its "To the end" over a
// long log: at the first layout's height over the console's search line, and
// at the Commands layout's height and in the zoomed dock with a composer open
// too.
TEST_F(InDock, TheNoteOfAnEarlierStateStandsWhole) {
    struct Case {
        Dock dock;
        const char* tool;
    };
    const Case cases[] = {
        {FIRST_LAYOUT, nullptr},
        {COMMANDS_LAYOUT, "set_invoice_number"},
        {ZOOMED, "set_delivery"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dock.name);
        open(fixture::sample("ubl-tc434-example1.xml"), c.dock.size);
        run_numbers(12);
        get_mut(view).watch(Position::arrived(), false, app);
        if (c.tool) pick(c.tool);
        const Element& root = frame();
        const Element* note = root.find("detour");
        const Element* console = root.find("commands-console");
        ASSERT_TRUE(note && console);
        expect_whole(*note, note->bounds, "the note");
        EXPECT_GT(note->bounds.size.height, 40);
        EXPECT_TRUE(inside(root.find("to-end")->bounds, note->bounds));
        EXPECT_NE(note->all_text().find("A new command still goes to the end."), std::string::npos);
        EXPECT_LE(note->bounds.bottom(), console->bounds.top() + 0.01f);
        expect_whole(*console, Rect{{0, 0}, c.dock.size}, "the console");
        app.close_window(*window);
    }
}

// At the first layout's height a note and a composer together are more than
// the view holds: the console's lines stay whole, the note gives way.
TEST_F(InDock, AtTheFirstHeightTheConsoleLinesOutlastTheNote) {
    open(fixture::sample("ubl-tc434-example1.xml"), FIRST_LAYOUT.size);
    run_numbers(2);
    get_mut(view).watch(Position::arrived(), false, app);
    pick("set_delivery");
    const Element& root = frame();
    const Element* note = root.find("detour");
    const Element* console = root.find("commands-console");
    ASSERT_TRUE(note && console);
    expect_whole(*console, Rect{{0, 0}, FIRST_LAYOUT.size}, "the console");
    EXPECT_LE(note->bounds.bottom(), console->bounds.top() + 0.01f);
}

// Suggested next steps wrap onto further lines rather than run past the
// console's right edge, in the dock and in a narrow one.
TEST_F(InDock, TheSuggestedNextStepsWrap) {
    // Without its invoice number, seller and buyer names the text gets three
    // suggestions.
    std::string text = fixture::sample("ubl-tc434-example1.xml");
    for (std::string_view cut : {"12115118</cbc:ID>", "De Koksmaat<", "ODIN 59<"}) {
        const auto at = text.find(cut);
        ASSERT_NE(at, std::string::npos) << cut;
        text.erase(at, cut.find('<'));
    }
    for (float width : {DOCK_WIDTH, 420.f}) {
        SCOPED_TRACE(width);
        open(text, {width, 400 - DOCK_HEADER});
        settle();
        ASSERT_GE(view->state().suggestions.size(), 3u);
        pick("set_note");
        const Rect console = find("commands-console").bounds;
        std::size_t buttons = 0;
        for (const auto& sug : view->state().suggestions) {
            const Element* b = frame().find(fmt::format("next-{}", sug.index));
            if (!b) continue;
            ++buttons;
            EXPECT_LE(b->bounds.right(), console.right() - 12 + 0.01f) << b->all_text();
        }
        EXPECT_EQ(buttons, 3u);
        app.close_window(*window);
    }
}

}  // namespace
