// The commands view's element tree: the log entries, the empty state, the note
// of an earlier state, the console with its check line and run row, the
// composer's rows and the picker.

#include <tovik_document_view_commands/commands.hpp>

#include "fixture.hpp"
#include "state.hpp"

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_invoice_number.hpp>
#include <tovik_commands/meta/lines/set_line_price.hpp>
#include <tovik_designsystem/designsystem.hpp>
#include <tovik_document_view_commands/words.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_validation/pool.hpp>

#include <fmt/format.h>

#include <functional>

#include <gtest/gtest.h>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_document_view_commands;
namespace pool = tovik_validation::pool;
using tovik_commands::meta::Meta;

pool::Answer valid(tovik_validation::SchemaValidator&, const pool::Work&) {
    tovik_validation_core::Report r;
    r.steps.emplace_back();
    r.steps.back().findings.push_back(
        {"late", std::string("W-1"), std::nullopt, tovik_validation_core::Severity::Warning});
    return r;
}

struct Tree : ::testing::Test {
    std::shared_ptr<tovik_ui::FakeClock> clock = std::make_shared<tovik_ui::FakeClock>();
    tovik_ui::App app{clock, std::make_shared<tovik_ui::Platform>(),
                      std::make_shared<tovik_ui::FakeTextSystem>()};
    tovik_document::Handle doc;
    tovik_ui::Entity<CommandsView> view;
    tovik_ui::Window* window = nullptr;

    void open(std::string text) {
        fixture::check_edits();
        tovik_designsystem::init(app);
        doc = tovik_document::Document::from_text(std::move(text), "a.xml", app);
        view = CommandsView::make(
            doc, std::make_shared<pool::ValidatorPool>(pool::ValidatorPool::with_workers(1, valid)),
            app);
        auto v = view;
        window = &app.open_window({1000, 800}, [v](tovik_ui::Window&, tovik_ui::App&) {
            return std::shared_ptr<tovik_ui::View>(v.cell(), &v.cell()->value);
        });
    }
    void settle() {
        for (int i = 0; i < 50; ++i) {
            app.wait_background();
            app.run_until_idle();
        }
    }
    const tovik_ui::Element& frame() {
        window->draw();
        return window->tree();
    }
    std::string text_of(std::string_view id) {
        const auto* e = frame().find(id);
        return e ? e->all_text() : "<none>";
    }
    bool has(std::string_view id) { return frame().find(id) != nullptr; }
    void run(Meta m) { tovik_document::Document::run(doc, app, std::move(m), std::nullopt); }
    const State& s() { return view->state(); }
};

TEST_F(Tree, ATabWithoutInvoiceTextSaysSoAndKeepsTheConsole) {
    open("");
    const std::string all = frame().all_text();
    EXPECT_NE(all.find("Nothing to command"), std::string::npos);
    EXPECT_NE(all.find("This file carries no invoice for commands to run on."), std::string::npos);
    EXPECT_TRUE(has("commands-console"));
    EXPECT_FALSE(has("log"));
}

TEST_F(Tree, TheLogShowsTheOriginAndEveryCommandWithItsVerdict) {
    open(fixture::sample("ubl-tc434-example1.xml"));
    EXPECT_NE(text_of("origin").find("Nothing done yet. It starts below."), std::string::npos);
    run(Meta(tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"R-9"}));
    tovik_commands::meta::set_line_price::SetLinePrice price;
    price.line = {"999"};
    price.net_price = "1";
    run(Meta(price));
    settle();
    const std::string origin = text_of("origin");
    EXPECT_NE(origin.find("The document as it arrived"), std::string::npos);
    EXPECT_NE(origin.find("valid, 1 warnings"), std::string::npos);
    EXPECT_NE(origin.find("20 lines"), std::string::npos);
    EXPECT_NE(origin.find("\xE2\x82\xAC"), std::string::npos);  // the total in euro
    EXPECT_EQ(origin.find("Nothing done yet"), std::string::npos);

    const std::string first = text_of("entry-1");
    EXPECT_NE(first.find("#1"), std::string::npos);
    EXPECT_NE(first.find(s().history.stages()[0].action.headline()), std::string::npos);
    EXPECT_NE(first.find("steps"), std::string::npos);
    for (const char* id : {"watch-origin", "watch-1", "drop-1", "steps-1", "watch-2", "drop-2"})
        EXPECT_TRUE(has(id)) << id;
    // The refused command: its refusal, no total and no steps.
    const std::string refused = text_of("entry-2");
    EXPECT_NE(refused.find("Not run"), std::string::npos);
    EXPECT_NE(refused.find("The document stays as it was."), std::string::npos);
    EXPECT_FALSE(has("steps-2"));

    // The steps open with their lines.
    get_mut(view).toggle_steps(1, app);
    EXPECT_NE(text_of("entry-1").find("given"), std::string::npos);
    EXPECT_NE(text_of("entry-1").find("= R-9"), std::string::npos);
}

// The console line and the log are one round of Tab: from the line Tab goes
// into the log's stops and Shift-Tab from the last of them comes back.
TEST_F(Tree, TabGoesFromTheConsoleLineIntoTheLogAndBack) {
    open(fixture::sample("ubl-tc434-example1.xml"));
    run(Meta(tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"R-9"}));
    settle();
    const auto press = [&](std::string_view k) {
        const bool used = window->key_down({*tovik_ui::Keystroke::parse(k), ""});
        app.run_until_idle();
        frame();
        return used;
    };
    window->focus(view->focus());
    frame();
    EXPECT_TRUE(press("tab"));
    EXPECT_TRUE(window->is_focused(tovik_ui::FocusHandle::named("watch-origin")));
    EXPECT_FALSE(s().line.open);
    EXPECT_TRUE(press("shift-tab"));
    EXPECT_TRUE(window->is_focused(view->focus()));
    EXPECT_TRUE(press("shift-tab"));
    EXPECT_TRUE(window->is_focused(tovik_ui::FocusHandle::named("steps-1")));
}

// A log entry's buttons by keys alone: Tab goes from the origin's eye to the
// entry's eye, its remove button and its steps, each with the ring, and
// Enter or Space presses them.
TEST_F(Tree, TheLogsButtonsAreReachedByTabAndPressedByEnterOrSpace) {
    open(fixture::sample("ubl-tc434-example1.xml"));
    run(Meta(tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"R-9"}));
    settle();
    const auto ring = [&](std::string_view id) {
        return frame().find(tovik_gui_next::parts::button::ring_id(id)) != nullptr;
    };
    const auto press = [&](std::string_view k) {
        const bool used = window->key_down({*tovik_ui::Keystroke::parse(k), ""});
        app.run_until_idle();
        frame();
        return used;
    };
    const std::vector<std::string> order = {"watch-origin", "watch-1", "drop-1", "steps-1"};
    window->focus(tovik_ui::FocusHandle::named(order.front()));
    EXPECT_TRUE(ring(order.front()));
    for (std::size_t i = 1; i < order.size(); ++i) {
        EXPECT_TRUE(press("tab")) << order[i];
        EXPECT_TRUE(ring(order[i])) << order[i];
    }
    const struct {
        const char* button;
        const char* key;
        std::function<bool()> done;
    } presses[] = {
        {"steps-1", "space", [&] { return s().expanded.contains(1); }},
        {"watch-origin", "enter", [&] { return s().position == Position::arrived(); }},
        {"drop-1", "enter", [&] { return s().history.stages().empty(); }},
    };
    for (const auto& p : presses) {
        EXPECT_FALSE(p.done()) << p.button;
        window->focus(tovik_ui::FocusHandle::named(p.button));
        frame();
        EXPECT_TRUE(press(p.key)) << p.button;
        settle();
        EXPECT_TRUE(p.done()) << p.button;
    }
}

TEST_F(Tree, TheNoteOfAnEarlierStateNamesIt) {
    open(fixture::sample("ubl-tc434-example1.xml"));
    run(Meta(tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"R-1"}));
    run(Meta(tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"R-2"}));
    EXPECT_FALSE(has("to-end"));
    struct Case {
        Position position;
        const char* body;
    };
    const Case cases[] = {
        {Position::arrived(),
         "Form, source and validation show the document as it arrived. A "
         "new command still goes to the end."},
        {Position::after_command(1),
         "Form, source and validation show the state after #1. A new command still goes to the "
         "end."},
    };
    for (const auto& c : cases) {
        get_mut(view).watch(c.position, false, app);
        ASSERT_TRUE(has("to-end"));
        EXPECT_NE(frame().all_text().find(c.body), std::string::npos) << c.body;
        EXPECT_NE(frame().all_text().find("Not at the end of the log"), std::string::npos);
    }
    get_mut(view).to_end(app);
    EXPECT_FALSE(has("to-end"));
}

// One focus look at a time: while a composer field has the keys the console
// line shows no caret, and once the line has them again it does.
TEST_F(Tree, TheConsoleLineShowsItsCaretOnlyWithTheKeys) {
    open(fixture::sample("ubl-tc434-example1.xml"));
    settle();
    const auto caret = [&] {
        const auto* console = frame().find("commands-console");
        return console && console->find("console-caret") != nullptr;
    };
    window->focus(view->focus());
    EXPECT_TRUE(caret());
    get_mut(view).pick(*s().catalogue->position_of("set_invoice_number"), *window, app);
    ASSERT_TRUE(s().draft.writing(*window, app));
    EXPECT_FALSE(caret());
    window->focus(view->focus());
    EXPECT_TRUE(caret());
}

TEST_F(Tree, TheConsoleShowsTheDraftOnlyWhenAToolIsPicked) {
    open(fixture::sample("ubl-tc434-example1.xml"));
    settle();
    for (const char* id : {"run", "compose-fields", "picker"}) EXPECT_FALSE(has(id)) << id;
    get_mut(view).pick(*s().catalogue->position_of("set_invoice_number"), *window, app);
    ASSERT_TRUE(has("run"));
    EXPECT_TRUE(has("compose-fields"));
    // Missing the number: the sentence names it.
    EXPECT_NE(text_of("commands-console").find("Es fehlt"), std::string::npos);
    EXPECT_NE(text_of("commands-console").find("Back to the list"), std::string::npos);
    // The required field carries its mark; the invoice number is never emptied.
    EXPECT_NE(text_of("field-number").find("*"), std::string::npos);
    EXPECT_FALSE(has("clear-number"));

    // The picker over the window while the list is open.
    get_mut(view).open_picker(*window, app);
    ASSERT_TRUE(has("picker-scrim"));
    EXPECT_TRUE(has("picker"));
    get_mut(view).line_key("q", false, "qqqqzzz", *window, app);
    EXPECT_NE(text_of("picker").find("Nothing here answers to that"), std::string::npos);
}

TEST_F(Tree, KeysReachTheFieldOrTheConsoleAndClicksOpenAndCloseThePicker) {
    open(fixture::sample("ubl-tc434-example1.xml"));
    settle();
    auto press = [&](const char* key, const char* typed = "") {
        window->key_down({*tovik_ui::Keystroke::parse(key), typed});
        frame();
    };
    auto click = [&](std::string_view id) {
        const auto* e = frame().find(id);
        ASSERT_NE(e, nullptr) << id;
        const tovik_ui::Point p{e->bounds.origin.x + 4, e->bounds.origin.y + 4};
        window->mouse_down(p);
        window->mouse_up(p);
    };
    // A click on the console's line opens the picker; a click inside it keeps
    // it open, a click on the scrim closes it.
    click("commands-line");
    ASSERT_TRUE(s().line.open);
    click("picker");
    EXPECT_TRUE(s().line.open);
    const tovik_ui::Point corner{5, 5};
    window->mouse_down(corner);
    window->mouse_up(corner);
    EXPECT_FALSE(s().line.open);

    // Typed into the focused console, then Enter takes the first answer.
    click("commands-console");
    for (char c : std::string("invoice number")) {
        const std::string k = c == ' ' ? "space" : std::string(1, c);
        press(k.c_str(), std::string(1, c).c_str());
    }
    EXPECT_EQ(s().line.query, "invoice number");
    press("enter");
    ASSERT_TRUE(s().draft.tool);
    EXPECT_EQ(s().draft.tool->name, "set_invoice_number");
    // The field holds the focus: keys go into it, Enter runs the command.
    for (char c : std::string("K-1")) press(std::string(1, c).c_str(), std::string(1, c).c_str());
    EXPECT_EQ(s().line.query, "");
    press("backspace");
    // Keys that come faster than frames all land.
    window->key_down({*tovik_ui::Keystroke::parse("2"), "2"});
    window->key_down({*tovik_ui::Keystroke::parse("3"), "3"});
    EXPECT_EQ(std::get<draft::control::Field>(s().draft.controls.at("number")).editor.text({}, app),
              "K-23");
    press("backspace");
    press("enter");
    EXPECT_EQ(view->count(), 1u);
    EXPECT_NE(doc->text().find("<cbc:ID>K-2</cbc:ID>"), std::string::npos);
    EXPECT_FALSE(s().draft.tool);
}

// The list opens on a step through it or a character typed, never on a
// modifier pressed alone (the first half of every Ctrl-…) or a command key
// the console has no use for.
TEST_F(Tree, AModifierAloneOpensNothing) {
    open(fixture::sample("ubl-tc434-example1.xml"));
    settle();
    window->focus(view->focus());
    frame();
    struct Case {
        const char* what;
        tovik_ui::Keystroke stroke;
        const char* typed;
        bool opens;
    };
    tovik_ui::Keystroke control, shift, alt;
    control.control = true;
    shift.shift = true;
    alt.alt = true;
    const std::vector<Case> cases = {
        {"Ctrl alone", control, "", false},
        {"Shift alone", shift, "", false},
        {"Alt alone", alt, "", false},
        {"Ctrl-A", *tovik_ui::Keystroke::parse("secondary-a"), "", false},
        {"a typed", *tovik_ui::Keystroke::parse("a"), "a", true},
        {"Down", *tovik_ui::Keystroke::parse("down"), "", true},
    };
    for (const auto& c : cases) {
        window->key_down({c.stroke, c.typed});
        frame();
        EXPECT_EQ(s().line.open, c.opens) << c.what;
        EXPECT_TRUE(window->is_focused(view->focus())) << c.what;
        get_mut(view).line_key("escape", false, "", *window, app);
        get_mut(view).line_key("escape", false, "", *window, app);
        frame();
        ASSERT_FALSE(s().line.open) << c.what;
    }
}

// An empty date or code field names what it takes, a text field stays blank;
// the code list's search field names what it searches.
TEST_F(Tree, EmptyDateAndCodeFieldsNameWhatTheyTake) {
    open(fixture::sample("ubl-tc434-example1.xml"));
    settle();
    struct Case {
        const char* tool;
        const char* key;
        const char* shown;
    };
    const Case cases[] = {
        {"set_issue_date", "issue_date", "Date"},
        {"set_due_date", "due_date", "Date"},
        {"set_currency", "currency", "Code"},
        {"set_invoice_number", "number", ""},
    };
    for (const Case& c : cases) {
        get_mut(view).pick(*s().catalogue->position_of(c.tool), *window, app);
        // A field is its label and its control.
        const auto* field = frame().find(std::string("field-") + c.key);
        ASSERT_TRUE(field) << c.tool;
        ASSERT_GE(field->children.size(), 2u) << c.tool;
        EXPECT_EQ(field->children[1].all_text(), c.shown) << c.tool;
        const auto& control =
            std::get<draft::control::Field>(s().draft.controls.at(c.key)).editor.control();
        if (const auto* code = std::get_if<tovik_document_fields::Editor::Code>(&control)) {
            EXPECT_EQ(code->select->search()->placeholder(), "Code or name") << c.tool;
        }
    }
}

TEST_F(Tree, TheDeliveryAddressIsLaidOutInRows) {
    open(fixture::sample("ubl-tc434-example1.xml"));
    settle();
    get_mut(view).pick(*s().catalogue->position_of("set_delivery"), *window, app);
    const auto* fields = frame().find("compose-fields");
    ASSERT_TRUE(fields);
    // The row of post code and city stands where the city would, post code first.
    const tovik_ui::Element* post_code = fields->find("field-address.post_code");
    const tovik_ui::Element* city = fields->find("field-address.city");
    const tovik_ui::Element* line1 = fields->find("field-address.line1");
    ASSERT_TRUE(post_code && city && line1) << fields->all_text();
    EXPECT_EQ(post_code->bounds.origin.y, city->bounds.origin.y);
    EXPECT_LT(post_code->bounds.origin.x, city->bounds.origin.x);
    EXPECT_EQ(post_code->bounds.size.width, 96);
    EXPECT_GT(post_code->bounds.origin.y, line1->bounds.origin.y);
    const tovik_ui::Element* country = fields->find("field-address.country");
    ASSERT_TRUE(country);
    EXPECT_EQ(country->bounds.size.width, 140);
}

// In a console narrower than the fields' column, the column keeps its width and
// scrolls sideways under the wheel.
TEST_F(Tree, TheFieldsScrollSidewaysInANarrowConsole) {
    open(fixture::sample("ubl-tc434-example1.xml"));
    settle();
    app.close_window(*window);
    auto v = view;
    window = &app.open_window({420, 800}, [v](tovik_ui::Window&, tovik_ui::App&) {
        return std::shared_ptr<tovik_ui::View>(v.cell(), &v.cell()->value);
    });
    get_mut(view).pick(*s().catalogue->position_of("set_delivery"), *window, app);
    const auto* fields = frame().find("compose-fields");
    ASSERT_TRUE(fields);
    ASSERT_EQ(fields->children.size(), 1u);
    EXPECT_LT(fields->bounds.size.width, 500);
    EXPECT_GE(fields->children[0].bounds.size.width, 500);
    const float left = fields->find("field-address.city")->bounds.left();
    const tovik_ui::Point inside{fields->bounds.left() + 20, fields->bounds.top() + 10};
    window->scroll(inside, 60, 0);
    const auto* moved = frame().find("compose-fields");
    EXPECT_FLOAT_EQ(moved->find("field-address.city")->bounds.left(), left - 60);
    // Never past the column's end.
    window->scroll(inside, 1000, 0);
    const auto* end = frame().find("compose-fields");
    EXPECT_FLOAT_EQ(end->children[0].bounds.right(), end->bounds.right());
}

// In a console as low as the default dock's, the composer's code select
// stands at the edge of its fields' pane: what is typed into it opens its
// list, and the rest of the search and the Enter that chooses go there too,
// never to the console's line.
TEST_F(Tree, KeysTypedIntoADraftSelectAtThePanesEdgeStayInItsList) {
    open(fixture::sample("ubl-tc434-example1.xml"));
    settle();
    app.close_window(*window);
    auto v = view;
    window = &app.open_window({1000, 220}, [v](tovik_ui::Window&, tovik_ui::App&) {
        return std::shared_ptr<tovik_ui::View>(v.cell(), &v.cell()->value);
    });
    const auto press = [&](std::string_view k, std::string_view typed = "") {
        window->key_down({*tovik_ui::Keystroke::parse(k), std::string(typed)});
        app.run_until_idle();
        frame();
    };
    get_mut(view).pick(*s().catalogue->position_of("set_line_vat"), *window, app);
    frame();
    const auto& field = std::get<draft::control::Field>(s().draft.controls.at("category_code"));
    const auto* code = std::get_if<tovik_document_fields::Editor::Code>(&field.editor.control());
    ASSERT_TRUE(code);
    window->focus(code->select->focus_handle());
    frame();
    for (char c : std::string("exempt")) press(std::string(1, c), std::string(1, c));
    EXPECT_EQ(code->select->query(), "exempt");
    EXPECT_EQ(s().line.query, "");
    EXPECT_FALSE(s().line.open);
    press("enter");
    ASSERT_TRUE(s().draft.tool);
    EXPECT_EQ(s().draft.tool->name, "set_line_vat");
    ASSERT_TRUE(code->select->chosen_item());
    EXPECT_EQ(code->select->chosen_item()->value, "E");
}

}  // namespace

// A long log builds only the entries in and near its view; the others keep
// their place as blank boxes of their height, so the scroll range stays and
// scrolling builds them.
// Example 1 with its first invoice line written `lines` times, numbered
// from 1.
std::string numbered_lines(std::size_t lines) {
    const std::string base = fixture::sample("ubl-tc434-example1.xml");
    const auto from = base.find("<cac:InvoiceLine>");
    const auto to =
        base.rfind("</cac:InvoiceLine>") + std::string_view("</cac:InvoiceLine>").size();
    const auto first_end =
        base.find("</cac:InvoiceLine>") + std::string_view("</cac:InvoiceLine>").size();
    const std::string line = base.substr(from, first_end - from);
    const auto id = line.find("<cbc:ID>1</cbc:ID>");
    std::string many;
    for (std::size_t i = 1; i <= lines; ++i) {
        std::string l = line;
        l.replace(id, 18, fmt::format("<cbc:ID>{}</cbc:ID>", i));
        many += l + "\n";
    }
    return base.substr(0, from) + many + base.substr(to);
}

// The lines of a long invoice are chosen from a searchable list that builds
// only the rows in sight; typing narrows it, and a click on a row chooses
// that line.
TEST_F(Tree, TheLinesOfALongInvoiceAreChosenFromASearchableList) {
    open(numbered_lines(400));
    settle();
    get_mut(view).pick(*s().catalogue->position_of("set_line_quantity"), *window, app);
    settle();
    const auto rows_drawn = [&] {
        std::size_t n = 0;
        std::vector<const tovik_ui::Element*> todo{&frame()};
        while (!todo.empty()) {
            const auto* e = todo.back();
            todo.pop_back();
            if (e->id.starts_with("line-")) ++n;
            for (const auto& c : e->children) todo.push_back(&c);
        }
        return n;
    };
    ASSERT_EQ(s().draft.instances.at("line").size(), 400u);
    ASSERT_TRUE(has("list-line"));
    EXPECT_TRUE(has("line-0"));
    EXPECT_FALSE(has("line-399"));
    EXPECT_GT(rows_drawn(), 0u);
    EXPECT_LT(rows_drawn(), 40u);
    EXPECT_NE(frame().all_text().find("400 to choose from"), std::string::npos);

    window->focus(s().draft.searches.at("line").input->focus_handle());
    for (const char* c : {"3", "9", "9"}) window->key_down({*tovik_ui::Keystroke::parse(c), c});
    frame();
    const auto& hits = s().draft.searches.at("line").hits;
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits.front(), 398u);
    EXPECT_NE(frame().all_text().find("1 of 400"), std::string::npos);
    ASSERT_TRUE(has("line-398"));
    const auto* row = frame().find("line-398");
    window->click({row->bounds.origin.x + 4, row->bounds.origin.y + row->bounds.size.height / 2});
    EXPECT_TRUE(s().draft.is_chosen("line", 398));
}

// The composer's line chips by keys alone: Tab goes from chip to chip with
// the ring, and Enter or Space chooses the line.
TEST_F(Tree, TheLineChipsAreReachedByTabAndChosenByEnterOrSpace) {
    open(fixture::sample("ubl-tc434-example1.xml"));
    settle();
    get_mut(view).pick(*s().catalogue->position_of("set_line_quantity"), *window, app);
    ASSERT_LT(s().draft.instances.at("line").size(), draft::LONG_LIST);
    const auto ring = [&](std::string_view id) {
        return frame().find(tovik_gui_next::parts::button::ring_id(id)) != nullptr;
    };
    const auto press = [&](std::string_view k) {
        const bool used = window->key_down({*tovik_ui::Keystroke::parse(k), ""});
        app.run_until_idle();
        frame();
        return used;
    };
    window->focus(tovik_ui::FocusHandle::named("line-0"));
    EXPECT_TRUE(ring("line-0"));
    const struct {
        const char* key;
        const char* ring;
        std::size_t chosen;
    } steps[] = {{"enter", "line-0", 0},
                 {"tab", "line-1", 0},
                 {"enter", "line-1", 1},
                 {"tab", "line-2", 1},
                 {"space", "line-2", 2}};
    for (const auto& st : steps) {
        EXPECT_TRUE(press(st.key)) << st.key << " " << st.ring;
        EXPECT_TRUE(ring(st.ring)) << st.key << " " << st.ring;
        EXPECT_TRUE(s().draft.is_chosen("line", st.chosen)) << st.key << " " << st.ring;
    }
}

// An entry of a command with a huge value cites it shortened, and what it
// shows stays inside its card.
TEST_F(Tree, AnEntryCitesAHugeValueShortenedInsideItsCard) {
    open(fixture::sample("ubl-tc434-example1.xml"));
    run(Meta(
        tovik_commands::meta::set_invoice_number::SetInvoiceNumber{std::string(1'000'000, 'x')}));
    settle();
    ASSERT_EQ(view->count(), 1u);
    get_mut(view).toggle_steps(1, app);
    const auto* card = frame().find("entry-1");
    ASSERT_NE(card, nullptr);
    EXPECT_LT(card->all_text().size(), 1000u);
    EXPECT_NE(card->all_text().find("(1000000 characters)"), std::string::npos);
    const auto right = card->bounds.origin.x + card->bounds.size.width;
    std::vector<const tovik_ui::Element*> todo{card};
    while (!todo.empty()) {
        const auto* e = todo.back();
        todo.pop_back();
        if (e->kind == tovik_ui::Element::Kind::Box) {
            EXPECT_LE(e->bounds.origin.x + e->bounds.size.width, right + 0.5f) << e->all_text();
        }
        for (const auto& c : e->children) todo.push_back(&c);
    }
}

TEST_F(Tree, ALongLogBuildsOnlyTheEntriesInView) {
    open(fixture::sample("ubl-tc434-example1.xml"));
    for (int n = 0; n < 60; ++n)
        run(Meta(
            tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"R-" + std::to_string(n)}));
    settle();
    auto built = [&] {
        std::vector<int> out;
        for (int id = 1; id <= 60; ++id)
            if (frame().find("entry-" + std::to_string(id))) out.push_back(id);
        return out;
    };
    const auto& scroll = s().log_scroll;
    // The first frame lays every entry out; the newest is in view at the end.
    window->draw();
    const float content = scroll.content_height();
    const auto first = built();
    EXPECT_LT(first.size(), 30u);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), 60);
    EXPECT_FALSE(frame().find("origin"));
    EXPECT_FLOAT_EQ(scroll.content_height(), content);
    // To the top: the first entries are built, the last ones no longer.
    tovik_ui::ScrollHandle handle = scroll;  // a copy shares the position
    handle.set_offset(0);
    window->draw();
    const auto top = built();
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front(), 1);
    EXPECT_LT(top.back(), 30);
    EXPECT_TRUE(frame().find("origin"));
    EXPECT_FLOAT_EQ(scroll.content_height(), content);
}

// The summaries of an entry's arguments are worked out once, as its command
// joins the log, and an entry reads them from there on every frame; a log
// started anew from a text written elsewhere numbers its commands from 1
// again and holds their own summaries.
TEST_F(Tree, AnEntrysSummariesAreWorkedOutOnceItJoins) {
    const auto number = [](std::string n) {
        return Meta(tovik_commands::meta::set_invoice_number::SetInvoiceNumber{std::move(n)});
    };
    open(fixture::sample("ubl-tc434-example1.xml"));
    run(number(std::string(1'000'000, 'x')));
    settle();
    ASSERT_EQ(view->count(), 1u);
    ASSERT_TRUE(s().summaries.contains(1));
    EXPECT_EQ(s().summaries.at(1), words::arguments(number(std::string(1'000'000, 'x'))));
    EXPECT_NE(frame().find("entry-1")->all_text().find("(1000000 characters)"), std::string::npos);

    tovik_document::Document::set_xml(doc, app, fixture::sample("ubl-tc434-example1.xml"), 0);
    run(number("R-2"));
    settle();
    ASSERT_EQ(view->count(), 1u);
    EXPECT_EQ(s().summaries.at(1), words::arguments(number("R-2")));
    EXPECT_EQ(frame().find("entry-1")->all_text().find("characters)"), std::string::npos);
}
