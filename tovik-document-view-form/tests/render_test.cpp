// The form's element tree headless: the empty states, the head row and its
// section navigator, cards, tables, the totals and the picker.

#include <tovik_document_view_form/form.hpp>

#include "fixture.hpp"
#include "state.hpp"

#include <tovik_document_view_commands/commands.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_validation/pool.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <functional>

#include <map>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_document_view_form;

struct Holder final : tovik_ui::View {
    tovik_ui::Entity<FormView> view;
    tovik_ui::Element render(tovik_ui::Window& w, tovik_ui::App& app) override {
        return view ? get_mut(view).render(w, app) : tovik_ui::div();
    }
};

// The fake text system, keeping the weight each text was last shaped at.
struct Shapes final : tovik_ui::TextSystem {
    tovik_ui::FakeTextSystem fake;
    std::map<std::string, int, std::less<>> weights;
    std::shared_ptr<const tovik_ui::ShapedLine> shape_line(std::string_view text,
                                                           const tovik_ui::Font& font) override {
        weights.insert_or_assign(std::string(text), font.weight);
        return fake.shape_line(text, font);
    }
};

struct Drawn : ::testing::Test {
    std::shared_ptr<tovik_ui::FakeClock> clock = std::make_shared<tovik_ui::FakeClock>();
    std::shared_ptr<Shapes> shapes = std::make_shared<Shapes>();
    tovik_ui::App app{clock, std::make_shared<tovik_ui::Platform>(), shapes};
    std::shared_ptr<Holder> holder = std::make_shared<Holder>();
    tovik_ui::Window& window =
        app.open_window({1200, 800}, [this](tovik_ui::Window&, tovik_ui::App&) { return holder; });
    tovik_document::Handle doc;
    tovik_ui::Entity<tovik_document_view_commands::CommandsView> commands;

    void open(std::string text) {
        fixture::check_edits();
        doc = tovik_document::Document::from_text(std::move(text), "a.xml", app);
        commands = tovik_document_view_commands::CommandsView::make(
            doc,
            std::make_shared<tovik_validation::pool::ValidatorPool>(
                tovik_validation::pool::ValidatorPool::with_defaults()),
            app);
        holder->view = FormView::make(doc, window, app);
        draw();
    }
    void draw() {
        for (int i = 0; i < 6; ++i) window.draw();
    }
    const tovik_ui::Element* find(const std::string& id) const { return window.tree().find(id); }
    std::string text(const std::string& id) const {
        const auto* e = find(id);
        return e ? e->all_text() : std::string();
    }
    std::string text_of_select(const tovik_document_fields::Editor::Code& code) const {
        return text(fmt::format("select-{}", code.select.id()));
    }
};

TEST_F(Drawn, EmptyStates) {
    open("<x/>");
    EXPECT_NE(window.tree().all_text().find("No form"), std::string::npos);
    EXPECT_NE(window.tree().all_text().find("kein bekanntes Rechnungsformat"), std::string::npos);
}

TEST_F(Drawn, HeadRowCardsTablesAndTotals) {
    open(fixture::ubl1());
    const std::string all = window.tree().all_text();
    for (const char* s : {"UBL Invoice", "All fields", "Invoice header", "Seller", "Invoice lines",
                          "Totals", "Field"})
        EXPECT_NE(all.find(s), std::string::npos) << s;
    // The navigator on the first section.
    const auto* prev = find("section-prev");
    ASSERT_NE(prev, nullptr);
    EXPECT_NE(all.find("Invoice header"), std::string::npos);
    // The lines' table, with its header line "Invoice line (20)" and seven
    // columns; the buyer's card with its add buttons of absent groups hidden.
    EXPECT_NE(find("table/BG-25[0]"), nullptr);
    EXPECT_NE(text("table/BG-25[0]").find("Unit price"), std::string::npos);
    EXPECT_NE(all.find("(20)"), std::string::npos);
    EXPECT_NE(find("open/BG-25[0]"), nullptr);
    EXPECT_NE(find("del/BG-25[0]"), nullptr);
    EXPECT_NE(find("add/BG-25[0]"), nullptr);  // under the table
    EXPECT_EQ(find("add/BG-4"), nullptr);      // present, not repeatable
    EXPECT_NE(find("chip/BG-22/BT-115#0"), nullptr);
    EXPECT_NE(all.find("Amount due for payment"), std::string::npos);
    // Opening a line's detail draws its nested groups without repeating the
    // columns.
    get_mut(holder->view).toggle_detail("/BG-25[0]", app);
    draw();
    const std::string line = text("table/BG-25[0]");
    EXPECT_NE(line.find("Invoiced item VAT category code"), std::string::npos);
    EXPECT_EQ(line.find("Item name"), std::string::npos);  // a column already
    // "All fields" brings in absent groups with their add buttons.
    get_mut(holder->view).set_show_all(true, app);
    draw();
    EXPECT_NE(find("add/BG-10"), nullptr);
    EXPECT_NE(window.tree().all_text().find("not in the document"), std::string::npos);
}

// The amount the totals come to is named in weight 500, the rungs above it
// in the plain face.
TEST_F(Drawn, TheFinalTotalIsNamedInAHeavierFace) {
    open(fixture::ubl1());
    get_mut(holder->view).select_section(7, app);
    draw();
    const std::string total = "Amount due for payment";
    EXPECT_NE(text("form-content").find(total), std::string::npos);
    tovik_ui::RecordingPainter p;
    window.draw(&p);
    EXPECT_EQ(shapes->weights.at(total), 500);
    for (const char* plain : {"Invoice total amount without VAT", "Invoice total amount with VAT",
                              "Sum of Invoice line net amount"})
        EXPECT_EQ(shapes->weights.at(plain), 400) << plain;
}

TEST_F(Drawn, TooLargeOffersTheWayOut) {
    open(fixture::ubl1());
    auto& s = const_cast<State&>(holder->view->state());
    s.state = form_state::TooLarge{8001};
    draw();
    EXPECT_NE(window.tree().all_text().find("Very large invoice"), std::string::npos);
    EXPECT_NE(window.tree().all_text().find("8001 fields. The form builds"), std::string::npos);
    EXPECT_NE(find("form-anyway"), nullptr);
}

// Past the ceiling of a form built anyway there is no button to build it,
// only the sentence that says why.
// A table narrower than its rows scrolls sideways over all of each row, its
// controls at the right end included, and keeps room inside its clip for
// the focus ring of a button at its edges.
TEST_F(Drawn, ATablesRowsFitItsScrolledWidthWithRoomForTheRing) {
    open(fixture::ubl1());
    window.resize({330, 800});
    get_mut(holder->view).select_section(10, app);
    draw();
    draw();
    const auto* table = find("table/BG-25[0]");
    ASSERT_NE(table, nullptr);
    const tovik_ui::Element& column = table->children[0];
    ASSERT_GT(column.children.size(), 2u);
    for (std::size_t i = 1; i + 1 < column.children.size(); ++i) {
        const tovik_ui::Element& row = column.children[i].children[0];
        EXPECT_LE(row.children.back().bounds.right(), column.bounds.right() + 0.5f) << i;
    }
    EXPECT_GE(column.bounds.left() - table->bounds.left(), 3.f);
}

TEST_F(Drawn, TooLargeEvenWhenAskedOffersNoButton) {
    open(fixture::ubl1());
    auto& s = const_cast<State&>(holder->view->state());
    s.state = form_state::TooLarge{build::ANYWAY_LIMIT + 1};
    draw();
    EXPECT_EQ(find("form-anyway"), nullptr);
    EXPECT_NE(window.tree().all_text().find("more than the form holds even when asked"),
              std::string::npos)
        << window.tree().all_text();
}

TEST_F(Drawn, TheFieldButtonOpensAndClosesItsPicker) {
    open(fixture::ubl1());
    const auto& s = holder->view->state();
    auto click = [&](const std::string& id) {
        const auto* e = find(id);
        ASSERT_NE(e, nullptr) << id;
        window.click({e->bounds.origin.x + e->bounds.size.width / 2,
                      e->bounds.origin.y + e->bounds.size.height / 2});
        draw();
    };
    click("more0");
    EXPECT_TRUE(s.picker_open());
    EXPECT_EQ(s.picker_section, 0u);
    EXPECT_NE(find("picker0"), nullptr);
    const unsigned opened = s.picker_opened;
    // The same button closes it: the press starts the closing and the click
    // keeps it so.
    click("more0");
    EXPECT_FALSE(s.picker_open());
    EXPECT_EQ(s.picker_opened, opened);
    app.advance(std::chrono::milliseconds(200));
    draw();
    EXPECT_FALSE(s.picker_shown());
    EXPECT_EQ(find("picker0"), nullptr);
}

// Clicks, presses, keys in the search field, another view's request and the
// commit's timer change the form through its update: its observers hear of
// each change, so the window draws it.
TEST_F(Drawn, WhatChangesTheFormIsHeardByItsObservers) {
    open(fixture::ubl1());
    const auto& s = holder->view->state();
    int heard = 0;
    auto observing = app.observe(holder->view.id(), [&heard](tovik_ui::App&) { ++heard; });
    auto centre = [&](const std::string& id) {
        const auto* e = find(id);
        EXPECT_NE(e, nullptr) << id;
        return e ? tovik_ui::Point{e->bounds.origin.x + e->bounds.size.width / 2,
                                   e->bounds.origin.y + e->bounds.size.height / 2}
                 : tovik_ui::Point{};
    };
    const std::string buyer = "/BG-7/BT-44#0";
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"the Field button opens its picker", [&] { window.click(centre("more0")); },
         [&] { return s.picker_open(); }},
        {"Enter in the search shows the first field offered",
         [&] {
             tovik_ui::TextInput::key(app, s.search, {tovik_ui::Keystroke{.key = "enter"}, ""});
         },
         [&] { return !s.revealed.empty(); }},
        {"a press beside the picker closes it", [&] { window.mouse_down(centre("form-content")); },
         [&] { return !s.picker_open(); }},
        {"a click steps to the next section", [&] { window.click(centre("section-next")); },
         [&] { return s.selected_section == 1u; }},
        {"another view asks for a field",
         [&] { tovik_document::Document::show_form(doc, app, "BT-44"); },
         [&] { return s.reveal_pending && doc->active && doc->active->key == buyer; }},
        {"the commit's timer writes what was typed",
         [&] {
             const auto& c = s.inputs.at(buyer).editor.control();
             const auto& input = std::get<tovik_document_fields::Editor::Line>(c).input;
             window.focus(input->focus_handle());
             tovik_ui::TextInput::key(app, input, {tovik_ui::Keystroke{.key = "Z"}, "Z"});
             draw();
             heard = 0;
             app.advance(std::chrono::milliseconds(250));
         },
         [&] { return doc->text().find("ODIN 59Z<") != std::string::npos; }},
    };
    for (const auto& c : cases) {
        draw();
        heard = 0;
        c.act();
        EXPECT_TRUE(c.done()) << c.what;
        EXPECT_GT(heard, 0) << c.what;
    }
}

TEST_F(Drawn, PickerListsOffers) {
    open(fixture::ubl1());
    get_mut(holder->view).toggle_picker(2, app);
    draw();
    ASSERT_NE(find("picker2"), nullptr);
    EXPECT_NE(find("BT-45-2"), nullptr);
    tovik_ui::TextInput::set_text(app, holder->view->state().search, "zzz");
    draw();
    EXPECT_NE(text("picker-list2").find("Nothing here answers to that"), std::string::npos);
}

TEST_F(Drawn, ARevealedFieldFarBelowIsScrolledToAThirdOfTheView) {
    open(fixture::ubl1());
    const auto& s = holder->view->state();
    EXPECT_EQ(s.scroll.offset(), 0);
    tovik_document::Document::show_form(doc, app, "/BG-25[18]/BT-131#0");
    draw();
    ASSERT_TRUE(s.mark->has_value());
    const auto* viewport = window.tree().find("form-content");
    ASSERT_NE(viewport, nullptr);
    const tovik_ui::Rect vp = viewport->bounds;
    const tovik_ui::Rect mark = **s.mark;
    EXPECT_GT(s.scroll.offset(), 1000);
    EXPECT_GE(mark.origin.y, vp.origin.y);
    EXPECT_LE(mark.origin.y + mark.size.height, vp.origin.y + vp.size.height);
    // A field already in view does not move the form.
    const float offset = s.scroll.offset();
    tovik_document::Document::show_form(doc, app, "/BG-25[18]/BT-129#0");
    draw();
    EXPECT_EQ(s.scroll.offset(), offset);
}

// A field whose card starts more than two views below its section's top (a
// short window, every field shown) and one deep inside a long card.
TEST_F(Drawn, ARevealedFieldDeepInALongSectionIsScrolledIntoView) {
    open(fixture::ubl1());
    get_mut(holder->view).set_show_all(true, app);
    window.resize({1200, 200});
    draw();
    const auto& s = holder->view->state();
    for (const char* key : {"/BG-3/BT-26#0", "/BG-4/BG-6/BT-43#0"}) {
        SCOPED_TRACE(key);
        tovik_document::Document::show_form(doc, app, key);
        draw();
        ASSERT_TRUE(s.mark->has_value());
        const tovik_ui::Rect vp = find("form-content")->bounds;
        const tovik_ui::Rect mark = **s.mark;
        EXPECT_GE(mark.origin.y, vp.origin.y);
        EXPECT_LE(mark.origin.y + mark.size.height, vp.origin.y + vp.size.height);
    }
}

TEST_F(Drawn, TheSectionStepsScrollSectionBySection) {
    open(fixture::ubl1());
    auto click = [&](const char* id) {
        const auto* e = find(id);
        ASSERT_NE(e, nullptr) << id;
        window.click({e->bounds.origin.x + e->bounds.size.width / 2,
                      e->bounds.origin.y + e->bounds.size.height / 2});
        draw();
    };
    EXPECT_EQ(holder->view->active_section(), 0u);
    click("section-next");
    EXPECT_EQ(holder->view->active_section(), 1u);
    click("section-next");
    click("section-next");
    EXPECT_EQ(holder->view->active_section(), 3u);
    click("section-prev");
    EXPECT_EQ(holder->view->active_section(), 2u);
}

}  // namespace

namespace {
TEST_F(Drawn, TheHeadRowKeepsItsHeightOverALongForm) {
    open(fixture::ubl1());
    for (float height : {800.f, 400.f}) {
        window.resize({1200, height});
        draw();
        const auto* all = find("all-fields");
        const auto* content = find("form-content");
        ASSERT_NE(all, nullptr);
        ASSERT_NE(content, nullptr);
        // The button stands whole inside the head row, above the list.
        EXPECT_GE(all->bounds.top(), window.tree().bounds.top() + 4) << height;
        EXPECT_LE(all->bounds.bottom() + 4, content->bounds.top() + 0.01f) << height;
    }
}
}  // namespace

namespace {
// The lowest bottom edge among an element's descendants.
float lowest(const tovik_ui::Element& e) {
    float bottom = e.bounds.bottom();
    for (const auto& c : e.children) bottom = std::max(bottom, lowest(c));
    return bottom;
}
TEST_F(Drawn, TheHeadRowHoldsItsChipsInANarrowColumn) {
    open(fixture::sample("cii/examples/CII_example1.xml"));
    for (float width : {1200.f, 420.f, 300.f}) {
        window.resize({width, 800});
        draw();
        const auto* all = find("all-fields");
        ASSERT_NE(all, nullptr);
        // The head row is the root's first child; nothing of it spills below it
        // onto the list.
        const tovik_ui::Element& head = window.tree().children.front();
        EXPECT_LE(lowest(head), head.bounds.bottom() + 0.01f) << width;
    }
}
}  // namespace

namespace {
// Every element of a subtree that takes the keyboard focus (the inputs), with
// the outermost and the innermost sideways scrolling table it lies in.
struct Placed {
    const tovik_ui::Element* input;
    const tovik_ui::Element* outer;
    const tovik_ui::Element* inner;
};
using Reach = std::vector<Placed>;
void focusable(const tovik_ui::Element& e, const tovik_ui::Element* outer,
               const tovik_ui::Element* inner, Reach& out) {
    if (e.id.starts_with("table")) {
        inner = &e;
        if (!outer) outer = &e;
    }
    // The buttons are stops as well but no inputs: a press leaves the keys where they are.
    if (e.focus && !e.press_keeps_focus) out.push_back({&e, outer, inner});
    for (const auto& c : e.children) focusable(c, outer, inner, out);
}

// The default layout gives the form a column of about 430 px: the cards' rows
// wrap into it and the tables scroll sideways, so every input and every
// "Field" button can be reached.
TEST_F(Drawn, ANarrowColumnReachesEveryInput) {
    open(fixture::ubl1());
    get_mut(holder->view).toggle_detail("/BG-25[0]", app);
    get_mut(holder->view).set_show_all(true, app);
    window.resize({430, 800});
    draw();
    const auto* content = find("form-content");
    ASSERT_NE(content, nullptr);
    const float left = content->bounds.left(), right = content->bounds.right();
    auto inside = [](const tovik_ui::Element& e, float l, float r) {
        return e.bounds.left() >= l - 0.01f && e.bounds.right() <= r + 0.01f;
    };
    for (std::size_t i = 0; i < holder->view->state().ready()->sections.size(); ++i) {
        const auto* more = find(fmt::format("more{}", i));
        ASSERT_NE(more, nullptr) << i;
        EXPECT_TRUE(inside(*more, left, right)) << i;
    }
    Reach inputs;
    focusable(*content, nullptr, nullptr, inputs);
    ASSERT_GT(inputs.size(), 300u);
    std::size_t beyond = 0;
    for (const auto& [input, outer, inner] : inputs) {
        if (!outer) {
            EXPECT_TRUE(inside(*input, left, right)) << input->bounds.left();
            continue;
        }
        EXPECT_TRUE(inside(*outer, left, right)) << outer->id;
        if (input->bounds.right() > outer->bounds.right() + 0.01f) ++beyond;
    }
    EXPECT_GT(beyond, 0u);  // the lines' table is wider than the column
    // Scrolled to their right ends, the tables show their rightmost inputs.
    const auto& s = holder->view->state();
    ASSERT_TRUE(s.tables.contains("table/BG-25[0]"));
    for (const auto& [id, handle] : s.tables) {
        auto h = handle;
        h.set_x_offset(1e6f);
    }
    draw();
    inputs.clear();
    focusable(*find("form-content"), nullptr, nullptr, inputs);
    float net = 0;  // the right end of the first line's "Net amount"
    for (const auto& [input, outer, inner] : inputs) {
        if (!outer) continue;
        EXPECT_LE(input->bounds.right(), inner->bounds.right() + 0.01f) << inner->id;
        EXPECT_LE(inner->bounds.right(), outer->bounds.right() + 0.01f) << inner->id;
        if (inner->id == "table/BG-25[0]") net = std::max(net, input->bounds.right());
    }
    EXPECT_GT(net, find("table/BG-25[0]")->bounds.right() - 100);
}

// A revealed cell far right in the lines' table, as a report's term chip
// asks for it, is scrolled into view sideways as well as down.
TEST_F(Drawn, ARevealedTableCellBeyondTheRightEdgeIsScrolledIntoView) {
    open(fixture::ubl1());
    window.resize({430, 800});
    draw();
    get_mut(holder->view).seek("/BG-25[0]/BT-131", app);
    draw();
    const auto& s = holder->view->state();
    ASSERT_TRUE(s.tables.contains("table/BG-25[0]"));
    EXPECT_GT(s.tables.at("table/BG-25[0]").x_offset(), 0);
    const auto* table = find("table/BG-25[0]");
    const auto* mark = find("form-mark");
    ASSERT_NE(table, nullptr);
    ASSERT_NE(mark, nullptr);
    EXPECT_GE(mark->bounds.left(), table->bounds.left() - 0.01f);
    EXPECT_LE(mark->bounds.right(), table->bounds.right() + 0.01f);
    const auto* content = find("form-content");
    EXPECT_GE(mark->bounds.top(), content->bounds.top());
    EXPECT_LE(mark->bounds.bottom(), content->bounds.bottom());
}

// Over a table the wheel's upright turn scrolls the form and its sideways
// turn the table.
TEST_F(Drawn, TheWheelOverATableScrollsTheFormOrTheTable) {
    open(fixture::ubl1());
    window.resize({430, 800});
    get_mut(holder->view).select_section(10, app);
    draw();
    const auto& s = holder->view->state();
    const auto* table = find("table/BG-25[0]");
    ASSERT_NE(table, nullptr);
    const tovik_ui::Point over{table->bounds.left() + 40, table->bounds.top() + 60};
    const float down = s.scroll.offset();
    window.scroll(over, 0, -40);
    draw();
    EXPECT_FLOAT_EQ(s.scroll.offset(), down - 40);
    EXPECT_EQ(s.tables.at("table/BG-25[0]").x_offset(), 0);
    window.scroll(over, 50, 0);
    draw();
    EXPECT_FLOAT_EQ(s.tables.at("table/BG-25[0]").x_offset(), 50);
    EXPECT_FLOAT_EQ(s.scroll.offset(), down - 40);
}
}  // namespace

namespace {
// The opacities the frame pushes, in order.
std::vector<float> fades(tovik_ui::Window& window) {
    tovik_ui::RecordingPainter p;
    window.draw(&p);
    std::vector<float> out;
    for (const auto& op : p.all<tovik_ui::RecordingPainter::OpacityOp>())
        if (op.push) out.push_back(op.alpha);
    return out;
}

// The picker fades in from 0.3 over 140 ms as it slides 3 px down into place,
// and out to nothing over 100 ms.
TEST_F(Drawn, ThePickerFadesInAndOut) {
    open(fixture::ubl1());
    EXPECT_TRUE(fades(window).empty());
    get_mut(holder->view).toggle_picker(0, app);
    EXPECT_EQ(fades(window), std::vector<float>{0.3f});
    const float start = find("picker0")->bounds.top();
    app.advance(std::chrono::milliseconds(70));
    auto half = fades(window);
    ASSERT_EQ(half.size(), 1u);
    EXPECT_GT(half[0], 0.5f);
    EXPECT_LT(half[0], 1.0f);
    app.advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(fades(window).empty());  // wholly there
    // Slid 3 px down into place.
    EXPECT_FLOAT_EQ(find("picker0")->bounds.top(), start + 3);
    get_mut(holder->view).close_picker(app);
    EXPECT_TRUE(fades(window).empty());  // the fading out starts at 1
    app.advance(std::chrono::milliseconds(60));
    auto going = fades(window);
    ASSERT_EQ(going.size(), 1u);
    EXPECT_GT(going[0], 0.0f);
    EXPECT_LT(going[0], 0.5f);
}
}  // namespace

namespace {
// A select that cannot be written is covered: the pointer does not reach it
// and a click opens nothing; a text input that cannot be written takes no
// focus from a click.
TEST_F(Drawn, AControlThatCannotBeWrittenTakesNoPointer) {
    std::string text = fixture::ubl1();
    text.replace(text.find("<cbc:InvoiceTypeCode>380<"),
                 std::string_view("<cbc:InvoiceTypeCode>380<").size(),
                 "<cbc:InvoiceTypeCode><![CDATA[380]]><");
    text.replace(text.find(">ODIN 59<"), std::string_view(">ODIN 59<").size(), ">ODIN &amp; 59<");
    open(text);
    const auto& s = holder->view->state();
    const auto& code =
        std::get<tovik_document_fields::Editor::Code>(s.inputs.at("/BT-3#0").editor.control());
    const std::string id = fmt::format("select-{}", code.select.id());
    const auto* select = find(id);
    ASSERT_NE(select, nullptr);
    const tovik_ui::Point middle{select->bounds.left() + select->bounds.size.width / 2,
                                 select->bounds.top() + select->bounds.size.height / 2};
    window.mouse_move(middle);
    EXPECT_FALSE(window.is_hovered(id));
    window.click(middle);
    draw();
    EXPECT_EQ(find(id + "-popup"), nullptr);

    get_mut(holder->view).select_section(2, app);
    draw();
    const auto& name = std::get<tovik_document_fields::Editor::Line>(
        s.inputs.at("/BG-7/BT-44#0").editor.control());
    const auto* input = find(fmt::format("input-{}", name.input.id()));
    ASSERT_NE(input, nullptr);
    window.click({input->bounds.left() + 20, input->bounds.top() + input->bounds.size.height / 2});
    draw();
    EXPECT_FALSE(window.is_focused(name.input->focus_handle()));
}
}  // namespace

namespace {
// The chain of elements from `e` down to the text element that reads `text`.
bool path_to(const tovik_ui::Element& e, const std::string& text,
             std::vector<const tovik_ui::Element*>& path) {
    path.push_back(&e);
    if (e.kind == tovik_ui::Element::Kind::Text && e.text == text) return true;
    for (const auto& c : e.children)
        if (path_to(c, text, path)) return true;
    path.pop_back();
    return false;
}

// Removing the invoicing period of a UBL invoice also cuts the tax point date
// code, which stands inside the same element: the question names that term
// with its value, and Cancel leaves the document as it was.
TEST_F(Drawn, RemovingTheInvoicingPeriodAsksAboutTheTaxPointDateCode) {
    open(fixture::sample("ubl/examples/ubl-tc434-example2.xml"));
    const std::string before = doc->text();
    get_mut(holder->view).select_section(4, app);  // Delivery
    draw();
    const std::string del = "del/BG-13/BG-14";
    ASSERT_NE(find(del), nullptr);
    const auto b = find(del)->bounds;
    window.click({b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2});
    app.run_until_idle();
    draw();
    const std::string all = window.tree().all_text();
    EXPECT_NE(all.find("Deleting takes values with it"), std::string::npos);
    EXPECT_NE(all.find("BT-8 Value added tax point date code (3)"), std::string::npos) << all;
    ASSERT_NE(find("ask-cancel"), nullptr);
    const auto c = find("ask-cancel")->bounds;
    window.click({c.origin.x + c.size.width / 2, c.origin.y + c.size.height / 2});
    app.run_until_idle();
    draw();
    EXPECT_EQ(find("ask-cancel"), nullptr);
    EXPECT_EQ(doc->text(), before);
    EXPECT_NE(find(del), nullptr);
}

// The same question answered by keys: it takes the focus from the input on
// its Cancel, Tab and Shift-Tab stay on its two buttons, typing and Down
// reach neither the input nor the document, Escape and Enter keep the values
// and Tab then Enter deletes; the focus is back where it stood each time.
TEST_F(Drawn, TheDeletionQuestionIsAnsweredByKeys) {
    open(fixture::sample("ubl/examples/ubl-tc434-example2.xml"));
    const std::string before = doc->text();
    get_mut(holder->view).select_section(4, app);  // Delivery
    draw();
    const auto& street = std::get<tovik_document_fields::Editor::Line>(
        holder->view->state().inputs.at("/BG-13/BG-15/BT-75#0").editor.control());
    const auto input = street.input;
    const std::string typed = input->text();
    const auto press = [&](std::string_view k, std::string text = {}) {
        const bool used = window.key_down({*tovik_ui::Keystroke::parse(k), std::move(text)});
        app.run_until_idle();
        draw();
        return used;
    };
    const auto ring = [&](std::string_view id) {
        return find(tovik_gui_next::parts::button::ring_id(id)) != nullptr;
    };
    for (const char* answer : {"escape", "enter", "tab enter"}) {
        window.focus(input->focus_handle());
        draw();
        const auto b = find("del/BG-13/BG-14")->bounds;
        window.click({b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2});
        const auto was = window.focused();  // where the press left it
        app.run_until_idle();
        draw();
        ASSERT_NE(find("form-question"), nullptr) << answer;
        EXPECT_TRUE(ring("ask-cancel")) << answer;
        EXPECT_FALSE(ring("ask-confirm")) << answer;
        for (const auto& [k, to] :
             std::vector<std::pair<const char*, const char*>>{{"tab", "ask-confirm"},
                                                              {"tab", "ask-cancel"},
                                                              {"shift-tab", "ask-confirm"},
                                                              {"shift-tab", "ask-cancel"}}) {
            EXPECT_TRUE(press(k)) << answer << " " << k;
            EXPECT_TRUE(ring(to)) << answer << " " << k;
        }
        press("x", "x");
        press("down");
        EXPECT_EQ(input->text(), typed);
        EXPECT_EQ(doc->text(), before);
        const std::string keys = answer;
        const bool deletes = keys == "tab enter";
        if (deletes) {
            EXPECT_TRUE(press("tab"));
        }
        EXPECT_TRUE(press(deletes ? "enter" : answer));
        EXPECT_EQ(find("form-question"), nullptr) << answer;
        EXPECT_EQ(window.focused(), was) << answer;
        EXPECT_EQ(doc->text() == before, !deletes) << answer;
    }
    EXPECT_NE(doc->text(), before);
    EXPECT_EQ(doc->text().find("<cbc:DescriptionCode>3<"), std::string::npos);
}

// The id of the button that has the keyboard, or "" where an input has it.
std::string focused_button(const tovik_ui::Element& e, std::uint64_t focused) {
    if (e.focus && e.focus->id() == focused) return e.press_keeps_focus ? e.id : std::string();
    for (const auto& c : e.children)
        if (auto id = focused_button(c, focused); !id.empty()) return id;
    return {};
}

// A group deleted by keys hands the keys to what took its place: the first
// input after it in its section, else the section's "Field", scrolled into
// view; the next Tab goes on from there, never back to the window's first
// stop.
TEST_F(Drawn, AfterAGroupIsDeletedByKeysTheKeysStayWhereTheGroupWas) {
    const struct {
        const char* group;
        const char* then;  // an input's key, or a button's id
    } cases[] = {
        {"/BG-13/BG-14", "/BG-13/BG-15/BT-75#0"},
        {"/BG-13/BG-15", "more4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        open(fixture::sample("ubl/examples/ubl-tc434-example2.xml"));
        get_mut(holder->view).select_section(4, app);  // Delivery
        draw();
        const auto press = [&](std::string_view k) {
            const bool used = window.key_down({*tovik_ui::Keystroke::parse(k), {}});
            app.run_until_idle();
            draw();
            return used;
        };
        const auto now = [&] {
            return window.focused() ? focused_button(window.tree(), *window.focused())
                                    : std::string("(nothing)");
        };
        const std::string minus = std::string("del") + c.group;
        window.focus(tovik_ui::FocusHandle::named(minus));
        draw();
        ASSERT_EQ(now(), minus);
        ASSERT_TRUE(press("enter"));
        if (find("form-question")) {  // values go with it: Delete anyway
            ASSERT_TRUE(press("tab"));
            ASSERT_TRUE(press("enter"));
            ASSERT_EQ(find("form-question"), nullptr);
        }
        ASSERT_EQ(find(minus), nullptr);
        draw();
        const std::string then = c.then;
        const tovik_ui::Element* at = nullptr;
        if (then.starts_with("/")) {
            const auto& line = std::get<tovik_document_fields::Editor::Line>(
                holder->view->state().inputs.at(then).editor.control());
            EXPECT_TRUE(window.is_focused(line.input->focus_handle()));
            at = find(fmt::format("input-{}", line.input.id()));
        } else {
            EXPECT_EQ(now(), then);
            at = find(then);
        }
        ASSERT_NE(at, nullptr);
        const auto* content = find("form-content");
        ASSERT_NE(content, nullptr);
        EXPECT_GE(at->bounds.top(), content->bounds.top());
        EXPECT_LE(at->bounds.bottom(), content->bounds.bottom());
        // On from there: the next stop lies in the form, not at the window's start.
        const auto before = window.focused();
        ASSERT_TRUE(press("tab"));
        ASSERT_TRUE(window.focused());
        EXPECT_NE(window.focused(), before);
    }
}

// A keyboard alone works a group's buttons: Tab goes from the section's
// "Field" through each instance's arrow and its move and remove buttons to
// the group's add button and on to the next section's "Field", passing the
// inputs between them; the focused button wears the ring, and Enter or Space
// presses it.
TEST_F(Drawn, TabReachesAGroupsButtonsInReadingOrderAndEnterOrSpacePressesThem) {
    open(fixture::ubl1());
    const auto press = [&](std::string_view k) {
        const bool used = window.key_down({*tovik_ui::Keystroke::parse(k), {}});
        app.run_until_idle();
        draw();
        return used;
    };
    const auto now = [&] {
        return window.focused() ? focused_button(window.tree(), *window.focused()) : "";
    };
    // The VAT breakdown's two instances, as a table.
    const std::vector<std::string> order = {"more8",        "open/BG-23[0]", "down/BG-23[0]",
                                            "del/BG-23[0]", "open/BG-23[1]", "up/BG-23[1]",
                                            "del/BG-23[1]", "add/BG-23[0]",  "more9"};
    get_mut(holder->view).select_section(8, app);
    draw();
    window.focus(tovik_ui::FocusHandle::named(order.front()));
    draw();
    std::vector<std::string> reached{now()};
    for (int i = 0; i < 40 && reached.back() != order.back(); ++i) {
        ASSERT_TRUE(press("tab"));
        if (auto id = now(); !id.empty()) {
            reached.push_back(id);
            EXPECT_NE(find(tovik_gui_next::parts::button::ring_id(id)), nullptr) << id;
        }
    }
    EXPECT_EQ(reached, order);
    const auto& s = holder->view->state();
    const struct {
        const char* button;
        const char* key;
        std::function<bool()> done;
    } presses[] = {
        {"open/BG-23[0]", "space", [&] { return s.open.contains("/BG-23[0]"); }},
        {"add/BG-23[0]", "enter", [&] { return find("open/BG-23[2]") != nullptr; }},
        {"more8", "enter", [&] { return s.picker_open(); }},
        {"all-fields", "space", [&] { return s.show_all; }},
    };
    for (const auto& p : presses) {
        EXPECT_FALSE(p.done()) << p.button;
        get_mut(holder->view).select_section(8, app);
        draw();
        window.focus(tovik_ui::FocusHandle::named(p.button));
        draw();
        EXPECT_TRUE(press(p.key)) << p.button;
        EXPECT_TRUE(p.done()) << p.button;
    }
}

// In the default layout's column of about 430 px a refused value's reason is
// shown whole: it lies inside the head and every box around it, and it is
// wrapped rather than cut.
TEST_F(Drawn, TheRefusalReadsWholeInANarrowColumn) {
    open(fixture::ubl1());
    window.resize({430, 800});
    draw();
    // The line's net amount is worked out from the line: the tab refuses it.
    const std::string key = "/BG-25[0]/BT-131#0";
    const auto& amount = std::get<tovik_document_fields::Editor::Number>(
        holder->view->state().inputs.at(key).editor.control());
    tovik_ui::TextInput::edit(app, amount.input, [](tovik_ui::EditBuffer& b) {
        b.select_all();
        b.paste("21.50");
    });
    get_mut(holder->view).commit(key, app);
    draw();
    const auto& notice = holder->view->state().notice;
    ASSERT_TRUE(notice.has_value());
    ASSERT_FALSE(notice->empty());

    const tovik_ui::Element& head = window.tree().children.front();
    std::vector<const tovik_ui::Element*> path;
    ASSERT_TRUE(path_to(head, *notice, path));
    const tovik_ui::Element& shown = *path.back();
    EXPECT_GT(shown.bounds.size.width, 0);
    for (const auto* box : path) {
        EXPECT_GE(shown.bounds.left(), box->bounds.left() - 0.01f) << box->id;
        EXPECT_LE(shown.bounds.right(), box->bounds.right() + 0.01f) << box->id;
        EXPECT_GE(shown.bounds.top(), box->bounds.top() - 0.01f) << box->id;
        EXPECT_LE(shown.bounds.bottom(), box->bounds.bottom() + 0.01f) << box->id;
    }
    EXPECT_LE(shown.bounds.right(), 430.01f);
    // Wrapped over lines that fit, or one line that fits: nothing is cut.
    EXPECT_EQ(shown.text_style.overflow, tovik_ui::TextOverflow::Wrap);
    ASSERT_FALSE(shown.lines.empty());
    const tovik_ui::Font font{.family = shown.text_style.family,
                              .size = shown.text_style.font_size};
    for (const auto& l : shown.lines)
        EXPECT_LE(shapes->fake.shape_line(l, font)->width, shown.bounds.size.width + 0.01f) << l;
    EXPECT_GE(shown.bounds.size.height + 0.01f,
              static_cast<float>(shown.lines.size()) * shown.text_style.font_size);
}
}  // namespace

namespace {
using tovik_document_fields::Editor;

// The drawn text of the first input of a variant that holds nothing, with
// that input's key.
template <typename Control>
std::pair<std::string, std::string> first_empty(const State& s, const tovik_ui::Element& tree) {
    for (const auto& [key, input] : s.inputs) {
        if (input.value || !input.writable()) continue;
        const auto* c = std::get_if<Control>(&input.editor.control());
        if (!c) continue;
        std::string id;
        if constexpr (std::is_same_v<Control, Editor::Date>)
            id = fmt::format("date-{}", c->picker.id());
        else
            id = fmt::format("select-{}", c->select.id());
        if (const auto* e = tree.find(id)) return {key, e->all_text()};
    }
    return {"(none drawn)", {}};
}

// Date pickers and code selects say, while they hold nothing, whether a value
// can be made there; the select's search field asks for a code or a name.
TEST_F(Drawn, EmptyPickersAndSelectsSayWhetherAValueCanBeMade) {
    std::string text = fixture::ubl1();
    const std::string code = "<cbc:InvoiceTypeCode>380<";
    const std::size_t at = text.find(code);
    ASSERT_NE(at, std::string::npos);
    // An empty code in a form the form cannot rewrite.
    text.replace(at, code.size(), "<cbc:InvoiceTypeCode><![CDATA[]]><");
    open(text);
    get_mut(holder->view).set_show_all(true, app);
    draw();
    const State& s = holder->view->state();

    const auto date = first_empty<Editor::Date>(s, window.tree());
    EXPECT_EQ(date.second, "empty") << date.first;
    const auto select = first_empty<Editor::Code>(s, window.tree());
    EXPECT_EQ(select.second, "empty") << select.first;

    const auto& type = std::get<Editor::Code>(s.inputs.at("/BT-3#0").editor.control());
    EXPECT_EQ(text_of_select(type), "cannot be created");

    // Opened, the select's search field shows its hint.
    tovik_ui::Select::set_open(app, window, type.select, true);
    draw();
    tovik_ui::RecordingPainter p;
    window.draw(&p);
    EXPECT_TRUE(shapes->weights.contains("code or name"));

    // Once the value is gone from the text, it can be made where it belongs.
    std::string plain = text;
    const std::string_view element = "<cbc:InvoiceTypeCode><![CDATA[]]></cbc:InvoiceTypeCode>";
    ASSERT_EQ(plain.compare(at, element.size(), element), 0);
    plain.erase(at, element.size());
    get_mut(holder->view).load(plain, {}, app);
    draw();
    const auto& reread = s.inputs.at("/BT-3#0");
    EXPECT_FALSE(reread.value.has_value());
    const auto& again = std::get<Editor::Code>(reread.editor.control());
    EXPECT_EQ(text_of_select(again), "empty");
}
}  // namespace

namespace {
// The element holding the one with the id.
const tovik_ui::Element* parent_of(const tovik_ui::Element& e, std::string_view id) {
    for (const auto& c : e.children) {
        if (c.id == id) return &e;
        if (const auto* p = parent_of(c, id)) return p;
    }
    return nullptr;
}
// The form beside the pages at the preset widths: its format chip and the
// root's count stand whole inside the head, clear of the controls, however
// narrow the column.
TEST_F(Drawn, TheHeadKeepsTheFormatChipAndTheCountWhole) {
    open(fixture::ubl1());
    for (float width : {270.f, 360.f, 420.f, 520.f, 900.f}) {
        SCOPED_TRACE(width);
        window.resize({width, 800});
        draw();
        const tovik_ui::Element* chips = parent_of(window.tree(), "form-format");
        ASSERT_NE(chips, nullptr);
        const auto* all = find("all-fields");
        ASSERT_NE(all, nullptr);
        for (const char* id : {"form-binding", "form-format", "form-count"}) {
            const auto* e = find(id);
            ASSERT_NE(e, nullptr) << id;
            // Inside the chips' box (which clips) and clear of the controls.
            EXPECT_LE(e->bounds.right(), chips->bounds.right() + 0.01f) << id;
            EXPECT_LE(e->bounds.bottom(), chips->bounds.bottom() + 0.01f) << id;
            const bool beside =
                e->bounds.bottom() > all->bounds.top() && e->bounds.top() < all->bounds.bottom();
            if (beside) {
                EXPECT_LE(e->bounds.right(), all->bounds.left()) << id;
            }
        }
        EXPECT_EQ(find("form-format")->all_text(), "EN 16931 (CEN)");
        // The section steps stay inside the column too.
        const tovik_ui::Element& head = window.tree().children.front();
        for (const char* id : {"all-fields", "section-prev", "section-next"})
            EXPECT_LE(find(id)->bounds.right(), head.bounds.right() + 0.01f) << id;
        // On the chips' line or under it, the steps end at the column's right
        // edge, less the head's padding.
        EXPECT_NEAR(find("section-next")->bounds.right(), head.bounds.right() - 12, 0.5f);
    }
}

// A column wide enough for chips and controls keeps the head on one line.
TEST_F(Drawn, AWideHeadKeepsOneLine) {
    open(fixture::ubl1());
    window.resize({900, 800});
    draw();
    const auto* format = find("form-format");
    const auto* next = find("section-next");
    ASSERT_NE(format, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_LT(next->bounds.top(), format->bounds.bottom());
    EXPECT_GT(next->bounds.bottom(), format->bounds.top());
}
}  // namespace

namespace {
// What is wrong with the laid-out boxes of a subtree at a narrow width: two
// boxes side by side in a row that overlap, a text cut short of its words,
// an input standing out of a box around it, a box of a column drawn over the
// one before it. Sideways scrolling tables lay
// their rows out past their own view on purpose and are passed over.
struct Narrow {
    std::vector<std::string> faults;
    tovik_ui::TextSystem& ts;

    static std::string named(const tovik_ui::Element& e) {
        return e.id.empty() ? std::string(e.all_text().substr(0, 40)) : e.id;
    }
    void check(const tovik_ui::Element& e, std::vector<const tovik_ui::Element*>& around) {
        if (e.unlaid || e.id.starts_with("table")) return;
        if (!around.empty() && e.bounds.size.width > 0) {
            const auto* box = around.back();
            if (e.bounds.left() < box->bounds.left() - 0.5f ||
                e.bounds.right() > box->bounds.right() + 0.5f)
                faults.push_back("out: " + named(e) + " of " + named(*box));
        }
        if (e.kind == tovik_ui::Element::Kind::Text) {
            const auto& st = e.text_style;
            const tovik_ui::Font font{.family = st.family, .size = st.font_size};
            if (st.overflow != tovik_ui::TextOverflow::Wrap)
                for (const auto& l : e.lines)
                    if (ts.shape_line(l, font)->width > e.bounds.size.width + 0.5f)
                        faults.push_back("cut: " + l);
            return;
        }
        if (e.style.direction == tovik_ui::Direction::Row)
            for (std::size_t a = 0; a < e.children.size(); ++a)
                for (std::size_t b = a + 1; b < e.children.size(); ++b) {
                    const auto &p = e.children[a].bounds, &q = e.children[b].bounds;
                    if (p.size.width <= 0 || q.size.width <= 0) continue;
                    if (p.left() < q.right() - 0.5f && q.left() < p.right() - 0.5f &&
                        p.top() < q.bottom() - 0.5f && q.top() < p.bottom() - 0.5f)
                        faults.push_back("overlap: " + named(e.children[a]) + " / " +
                                         named(e.children[b]));
                }
        // In a column each box starts below the one before it, a wrapped
        // name's box as much as any.
        if (e.style.direction == tovik_ui::Direction::Column) {
            const tovik_ui::Element* before = nullptr;
            for (const auto& c : e.children) {
                if (c.unlaid || c.left_out || c.style.position == tovik_ui::Position::Absolute ||
                    c.bounds.size.height <= 0)
                    continue;
                if (before && c.bounds.top() < before->bounds.bottom() - 0.5f)
                    faults.push_back("under: " + named(c) + " / " + named(*before));
                before = &c;
            }
        }
        around.push_back(&e);
        for (const auto& c : e.children) check(c, around);
        around.pop_back();
    }
};

// The form beside the pages in a column of 270 px, and wider: headers,
// totals and cards are drawn whole, view after view down the whole list. The
// amount of a total stands beside its name where there is room for both.
TEST_F(Drawn, ANarrowColumnDrawsEverythingWhole) {
    open(fixture::ubl1());
    get_mut(holder->view).set_show_all(true, app);
    const State& s = holder->view->state();
    for (float width : {270.f, 430.f, 1200.f}) {
        SCOPED_TRACE(width);
        window.resize({width, 800});
        auto scroll = s.scroll;
        scroll.set_offset(0);
        draw();
        Narrow narrow{{}, shapes->fake};
        float offset = 0;
        bool side_by_side = false, seen = false;
        for (int view = 0; view < 400; ++view) {
            const auto* content = find("form-content");
            ASSERT_NE(content, nullptr);
            for (const auto& section : content->children) {
                std::vector<const tovik_ui::Element*> around;
                narrow.check(section, around);
            }
            const auto* chip = find("chip/BG-22/BT-115#0");
            if (chip && !chip->unlaid) {
                const auto& amount = std::get<tovik_document_fields::Editor::Number>(
                    s.inputs.at("/BG-22/BT-115#0").editor.control());
                const auto* box = find(fmt::format("input-{}", amount.input.id()));
                ASSERT_NE(box, nullptr);
                seen = true;
                side_by_side = box->bounds.top() < chip->bounds.bottom() &&
                               chip->bounds.top() < box->bounds.bottom();
            }
            if (offset >= scroll.content_height() - content->bounds.size.height) break;
            offset += content->bounds.size.height;
            scroll.set_offset(offset);
            draw();
        }
        std::sort(narrow.faults.begin(), narrow.faults.end());
        narrow.faults.erase(std::unique(narrow.faults.begin(), narrow.faults.end()),
                            narrow.faults.end());
        EXPECT_TRUE(narrow.faults.empty()) << fmt::format("{}", fmt::join(narrow.faults, "\n"));
        EXPECT_GT(offset, 800.f);  // the list was walked down
        EXPECT_TRUE(seen);
        EXPECT_EQ(side_by_side, width > 400) << "the amount due beside its name";
    }
}
}  // namespace

// One focus look at a time: the active field's mark stands while its input
// has the keys, gives way once a button beside it takes them (a field's and a
// table cell's alike), and comes back with the keys.
TEST_F(Drawn, TheActiveFieldsMarkGivesWayToTheElementWithTheKeys) {
    open(fixture::ubl1());
    const struct {
        std::size_t section;
        const char* key;
        const char* button;
    } cases[] = {
        {0, "/BT-1#0", "all-fields"},
        {8, "/BG-23[0]/BT-116#0", "del/BG-23[0]"},
    };
    for (const auto& c : cases) {
        get_mut(holder->view).select_section(c.section, app);
        draw();
        const auto& in = holder->view->state().inputs.at(c.key);
        const auto handle = in.editor.handle(app);
        window.focus(handle);
        app.run_until_idle();
        draw();
        ASSERT_TRUE(doc->active.has_value()) << c.key;
        EXPECT_EQ(doc->active->key, c.key);
        EXPECT_NE(find("form-mark"), nullptr) << c.key;
        window.focus(tovik_ui::FocusHandle::named(c.button));
        app.run_until_idle();
        draw();
        ASSERT_TRUE(window.focused().has_value()) << c.key;
        EXPECT_EQ(focused_button(window.tree(), *window.focused()), c.button);
        EXPECT_EQ(doc->active->key, c.key);  // still the active place
        EXPECT_EQ(find("form-mark"), nullptr) << c.key;
        window.focus(handle);
        app.run_until_idle();
        draw();
        EXPECT_NE(find("form-mark"), nullptr) << c.key;
    }
}
