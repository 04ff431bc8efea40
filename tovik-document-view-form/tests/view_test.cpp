// The form view headless, beside the tab's real commands view: building,
// the 8,000-input limit, the commit path (debounce, Return, blur, refusals,
// the question before values go), keys across structural edits, the field
// picker and showing a place asked for by another view.

#include <tovik_document_view_form/build.hpp>
#include <tovik_document_view_form/form.hpp>
#include <tovik_document_view_form/offer.hpp>

#include "fixture.hpp"
#include "state.hpp"

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_invoice_number.hpp>
#include <tovik_commands/meta/lines/remove_line.hpp>
#include <tovik_document_view_commands/commands.hpp>
#include <tovik_validation/pool.hpp>
#include <tovik_xml_patch.hpp>

#include <tovik_ui/input.hpp>
#include <tovik_ui/testing/entity_access.hpp>

#include <fmt/format.h>

#include <chrono>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_document_view_form;
using namespace std::chrono_literals;
using tovik_document::DocumentEvent;
namespace event = tovik_document::event;

struct Form : ::testing::Test {
    fixture::Headless h;
    tovik_ui::App& app = h.app;
    std::string original = fixture::ubl1();
    tovik_document::Handle doc;
    tovik_ui::Entity<tovik_document_view_commands::CommandsView> commands;
    tovik_ui::Entity<FormView> view;
    std::vector<std::string> runs;  // the tool of every command asked of the tab
    std::vector<tovik_document::Answer> answers;
    tovik_ui::Subscription heard;

    void open(std::string text) {
        doc = tovik_document::Document::from_text(std::move(text), "a.xml", app);
        commands = tovik_document_view_commands::CommandsView::make(
            doc,
            std::make_shared<tovik_validation::pool::ValidatorPool>(
                tovik_validation::pool::ValidatorPool::with_defaults()),
            app);
        view = FormView::make(doc, h.window, app);
        heard = app.subscribe<DocumentEvent>(
            doc, std::function<void(const DocumentEvent&, tovik_ui::App&)>(
                     [this](const DocumentEvent& ev, tovik_ui::App&) {
                         if (const auto* r = std::get_if<event::Run>(&ev))
                             runs.emplace_back(r->command->tool());
                         if (const auto* a = std::get_if<event::AnswerGiven>(&ev))
                             answers.push_back(a->answer);
                     }));
    }
    void SetUp() override { open(original); }

    const State& s() const { return view->state(); }
    FieldInput& input(const std::string& key) {
        auto& inputs = const_cast<State&>(view->state()).inputs;
        auto it = inputs.find(key);
        EXPECT_NE(it, inputs.end()) << key;
        return it->second;
    }
    const tovik_ui::Entity<tovik_ui::TextInput>& line(const std::string& key) {
        const auto& c = input(key).editor.control();
        if (const auto* l = std::get_if<tovik_document_fields::Editor::Line>(&c)) return l->input;
        if (const auto* n = std::get_if<tovik_document_fields::Editor::Number>(&c)) return n->input;
        return std::get<tovik_document_fields::Editor::Area>(c).input;
    }
    void focus(const std::string& key) { h.window.focus(line(key)->focus_handle()); }
    void type(const std::string& key, std::string_view text, tovik_ui::Duration gap = 0ms) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (i > 0 && gap > 0ms) app.advance(gap);
            tovik_ui::TextInput::key(
                app, line(key),
                {tovik_ui::Keystroke{.key = std::string(1, text[i])}, std::string(1, text[i])});
        }
    }
    void clear(const std::string& key) {
        tovik_ui::TextInput::edit(app, line(key), [](tovik_ui::EditBuffer& b) {
            b.select_all();
            b.paste("");
        });
    }
    void enter(const std::string& key) {
        tovik_ui::TextInput::key(app, line(key), {tovik_ui::Keystroke{.key = "enter"}, ""});
    }
    void blur(const std::string& key) {
        h.window.blur();
        app.emit(line(key), tovik_ui::InputEvent{tovik_ui::InputEvent::Kind::Blur});
    }
    std::string text_of(const std::string& key) { return line(key)->text(); }
};

constexpr const char* BUYER = "/BG-7/BT-44#0";

TEST_F(Form, BuildsTheSectionsAndAnInputPerValueSlot) {
    const auto* ready = s().ready();
    ASSERT_NE(ready, nullptr);
    const auto infos = view->sections();
    ASSERT_EQ(infos.size(), 11u);
    EXPECT_EQ(infos[2].title, "Buyer");
    EXPECT_EQ(infos[2].filled, 7u);
    EXPECT_EQ(infos[2].terms, 19u);
    EXPECT_EQ(s().inputs.size(), 947u);
    EXPECT_EQ(text_of(BUYER), "ODIN 59");
    // An empty field gets slot 0 with no value; a prose term a text area; a
    // date a date picker; a code a select.
    EXPECT_FALSE(input("/BG-7/BT-45#0").value.has_value());
    EXPECT_TRUE(std::holds_alternative<tovik_document_fields::Editor::Area>(
        input("/BG-1[0]/BT-22#0").editor.control()));
    EXPECT_TRUE(std::holds_alternative<tovik_document_fields::Editor::Date>(
        input("/BT-2#0").editor.control()));
    EXPECT_TRUE(std::holds_alternative<tovik_document_fields::Editor::Code>(
        input("/BT-5#0").editor.control()));
    EXPECT_FALSE(s().inputs.contains("/BG-1[0]/BT-21#0"));  // not bound in UBL
    EXPECT_FALSE(s().inputs.contains("/BG-24/BT-125#0"));   // the attachment content
    EXPECT_EQ(s().currencies.at("BT-5"), "EUR");
}

TEST_F(Form, AnUnreadableTextFailsWithTheReadersMessage) {
    open("<nonsense/>");
    const auto* failed = std::get_if<form_state::Failed>(&s().state);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->message, "kein bekanntes Rechnungsformat");
    EXPECT_TRUE(s().inputs.empty());
    EXPECT_TRUE(view->sections().empty());
}

// The example with lines copied and seller identifiers added until the form
// would make exactly `planned` inputs.
std::string with_inputs(const std::string& base, std::size_t planned) {
    auto count = [](const std::string& t) {
        const auto m = fixture::model(t);
        return build::planned_inputs(m.root, *m.binding);
    };
    const auto from = base.find("<cac:InvoiceLine>");
    const auto to = base.find("</cac:InvoiceLine>") + std::string_view("</cac:InvoiceLine>").size();
    const std::string one_line = base.substr(from, to - from) + "\n";
    std::string text = base;
    const std::size_t per_line =
        count(base.substr(0, from) + one_line + base.substr(from)) - count(base);
    std::string lines;
    for (std::size_t n = count(text); n + per_line <= planned; n += per_line) lines += one_line;
    text.insert(from, lines);
    const auto party = text.find("<cac:AccountingSupplierParty>");
    const auto at = text.find("<cac:Party>", party) + std::string_view("<cac:Party>").size();
    std::string ids;
    for (std::size_t n = count(text), i = 0; n < planned; ++i) {
        ids += fmt::format(
            "<cac:PartyIdentification><cbc:ID>X{}</cbc:ID></cac:PartyIdentification>", i);
        n = count(text.substr(0, at) + ids + text.substr(at));
    }
    text.insert(at, ids);
    EXPECT_EQ(count(text), planned);
    return text;
}

TEST_F(Form, EightThousandInputsBuildAndOneMoreDoesNotUnlessAskedTo) {
    open(with_inputs(original, 8000));
    EXPECT_NE(s().ready(), nullptr);
    EXPECT_EQ(s().inputs.size(), 8000u);

    open(with_inputs(original, 8001));
    const auto* large = std::get_if<form_state::TooLarge>(&s().state);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->planned, 8001u);
    EXPECT_TRUE(s().inputs.empty());
    get_mut(view).build_anyway(app);
    EXPECT_NE(s().ready(), nullptr);
    EXPECT_EQ(s().inputs.size(), 8001u);
}

TEST_F(Form, FiveKeysWithinTheDelayCommitOnce) {
    focus(BUYER);
    clear(BUYER);
    EXPECT_TRUE(runs.empty());  // an emptied input schedules nothing
    type(BUYER, "Acme!", 30ms);
    app.advance(199ms);
    EXPECT_TRUE(runs.empty());
    app.advance(2ms);
    ASSERT_EQ(runs, std::vector<std::string>{"set_field"});
    EXPECT_NE(doc->text().find("<cbc:RegistrationName>Acme!</cbc:RegistrationName>"),
              std::string::npos);
    app.advance(1s);
    EXPECT_EQ(runs.size(), 1u);
    // The commands view wrote the text; the form followed and kept its input.
    EXPECT_EQ(*s().text, doc->text());
    EXPECT_EQ(text_of(BUYER), "Acme!");
    EXPECT_EQ(commands->count(), 1u);
}

// Saving right after typing does not wait for the pause: the commit runs
// then and there, once, and what the save acts on holds the typed value.
TEST_F(Form, SettlingCommitsTheTypingAtOnce) {
    focus(BUYER);
    clear(BUYER);
    type(BUYER, "Acme!");
    EXPECT_TRUE(doc->unsettled());
    std::vector<std::string> settled;
    tovik_document::Document::settle(doc, app,
                                     [&](tovik_ui::App&) { settled.push_back(doc->text()); });
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_NE(settled[0].find("<cbc:RegistrationName>Acme!</cbc:RegistrationName>"),
              std::string::npos);
    EXPECT_FALSE(doc->unsettled());
    app.advance(1s);
    EXPECT_EQ(runs, std::vector<std::string>{"set_field"});
}

// The same on a text above the length read at once, with settling asked
// inside an update as the window asks it: the commands on such a text are
// worked out in the background, and what settles hears of it only once the
// typed value has joined the log and been written.
TEST_F(Form, SettlingInsideAnUpdateWaitsForTheCommitOnALongText) {
    const std::string attachment =
        "<cac:AdditionalDocumentReference><cbc:ID>ATT-1</cbc:ID><cac:Attachment>"
        "<cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\" filename=\"a.pdf\">" +
        std::string(400 * 1024, 'A') +
        "</cbc:EmbeddedDocumentBinaryObject></cac:Attachment></cac:AdditionalDocumentReference>";
    std::string text = original;
    text.insert(text.find("<cac:AccountingSupplierParty>"), attachment);
    ASSERT_GT(text.size(), tovik_document::READ_AT_ONCE);
    open(text);
    for (int i = 0; i < 50 && !s().ready(); ++i) {
        app.wait_background();
        app.run_until_idle();
    }
    ASSERT_NE(s().ready(), nullptr);
    focus(BUYER);
    clear(BUYER);
    type(BUYER, "Acme!");
    ASSERT_TRUE(doc->unsettled());
    auto shell = app.insert(std::string("shell"));
    std::vector<std::string> settled;
    app.update(shell, [&](std::string&, tovik_ui::App& app) {
        tovik_document::Document::settle(doc, app,
                                         [&](tovik_ui::App&) { settled.push_back(doc->text()); });
    });
    app.run_until_idle();
    for (int i = 0; i < 50 && settled.empty(); ++i) {
        app.wait_background();
        app.run_until_idle();
    }
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_NE(settled[0].find("<cbc:RegistrationName>Acme!</cbc:RegistrationName>"),
              std::string::npos);
    EXPECT_FALSE(doc->unsettled());
    EXPECT_EQ(runs, std::vector<std::string>{"set_field"});
    EXPECT_EQ(commands->count(), 1u);
}

TEST_F(Form, ReturnAndBlurCommitAtOnce) {
    focus(BUYER);
    type(BUYER, "X");
    enter(BUYER);
    EXPECT_EQ(runs.size(), 1u);
    app.advance(500ms);
    EXPECT_EQ(runs.size(), 1u);  // the scheduled commit went with it
    EXPECT_NE(doc->text().find("ODIN 59X<"), std::string::npos);

    type(BUYER, "Y");
    blur(BUYER);
    EXPECT_EQ(runs.size(), 2u);
    EXPECT_NE(doc->text().find("ODIN 59XY<"), std::string::npos);
    app.advance(500ms);
    EXPECT_EQ(runs.size(), 2u);
}

// Out of sight a form keeps its model but no inputs; what was typed and not
// yet written is written as it goes out of sight, and edits made meanwhile
// show when it comes back.
TEST_F(Form, OutOfSightTheInputsGoAndComeBackWithTheTextAsItIsThen) {
    focus(BUYER);
    type(BUYER, "Z");
    app.update(view, [](FormView& v, tovik_ui::App& app) { v.set_in_sight(false, app); });
    EXPECT_EQ(runs, std::vector<std::string>{"set_field"});
    EXPECT_NE(doc->text().find("ODIN 59Z<"), std::string::npos);
    EXPECT_TRUE(s().inputs.empty());
    ASSERT_NE(s().ready(), nullptr);
    EXPECT_EQ(view->sections().size(), 11u);
    app.advance(1s);
    EXPECT_EQ(runs.size(), 1u) << "the scheduled commit went with it";

    // Another view writes while the form is out of sight: no inputs are made.
    std::string text = doc->text();
    const std::string from = "ODIN 59Z", to = "Odin elsewhere";
    text.replace(text.find(from), from.size(), to);
    tovik_document::Document::set_xml(doc, app, text, 0);
    app.advance(1s);
    EXPECT_EQ(*s().text, doc->text());
    EXPECT_TRUE(s().inputs.empty());

    app.update(view, [](FormView& v, tovik_ui::App& app) { v.set_in_sight(true, app); });
    EXPECT_EQ(s().inputs.size(), 947u);
    EXPECT_EQ(text_of(BUYER), to);
}

// A form made out of sight reads its text but makes its inputs only once shown.
TEST_F(Form, MadeOutOfSightItMakesItsInputsWhenShown) {
    auto hidden = FormView::make(doc, h.window, app, false);
    app.advance(1s);
    ASSERT_NE(hidden->state().ready(), nullptr);
    EXPECT_TRUE(hidden->state().inputs.empty());
    app.update(hidden, [](FormView& v, tovik_ui::App& app) { v.set_in_sight(true, app); });
    EXPECT_EQ(hidden->state().inputs.size(), s().inputs.size());
}

TEST_F(Form, ALetterInAnAmountWaitsForTheFieldToBeLeft) {
    const std::string paid = "/BG-22/BT-113#0";
    focus(paid);
    clear(paid);
    type(paid, "1");
    app.advance(300ms);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<tovik_document_fields::Editor::Number>(
        input(paid).editor.control()));
}

TEST_F(Form, ARefusedEditShowsWhyAndKeepsTheTextUntilTheInputIsLeft) {
    // Emptying the invoice number: the structural edit refuses at once.
    const std::string number = "/BT-1#0";
    focus(number);
    clear(number);
    enter(number);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(s().notice, "BT-1: the last instance of a required group stays");
    EXPECT_EQ(text_of(number), "");
    EXPECT_EQ(doc->text(), original);

    // Left, the input shows what the document holds again.
    blur(number);
    EXPECT_EQ(text_of(number), input(number).value->text);
    EXPECT_EQ(doc->text(), original);
}

// A code chosen in a select and refused by the tab is not left showing: the
// select shows the document's code as soon as the refusal is answered, while
// it still has the keyboard, and the refusal stays said.
TEST_F(Form, ARefusedCodeChoiceShowsTheStoredCodeAtOnce) {
    const std::string key = "/BT-3#0";
    const auto& select =
        std::get<tovik_document_fields::Editor::Code>(input(key).editor.control()).select;
    ASSERT_EQ(select->chosen_item()->value, "380");
    h.window.focus(select->focus_handle());
    const auto& items = select->items();
    const auto credit = std::ranges::find_if(items, [](const auto& i) { return i.value == "381"; });
    ASSERT_NE(credit, items.end());
    tovik_ui::Select::confirm(app, h.window, select,
                              static_cast<std::size_t>(credit - items.begin()));
    app.run_until_idle();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers.back().refusal.has_value());
    EXPECT_EQ(s().notice, answers.back().refusal);
    EXPECT_NE(doc->text().find(">380<"), std::string::npos);
    EXPECT_TRUE(h.window.is_focused(select->focus_handle()));
    ASSERT_TRUE(select->chosen_item());
    EXPECT_EQ(select->chosen_item()->value, "380");
}

// A value the tab refuses stays in its input while the input has the keyboard,
// across a rebuild by another change too; once it is left, and after every
// later rebuild, the input shows the document's value.
TEST_F(Form, ARefusedValueStaysOnlyWhileItsInputHasTheKeyboard) {
    struct Case {
        const char* key;
        const char* typed;
    };
    const Case cases[] = {
        {"/BG-25[0]/BT-131#0", "12.00"},  // worked out by the invoice itself
        {"/BG-22/BT-106#0", "-"},         // refused by the schema
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        open(original);
        const std::string stored = input(c.key).value->text;
        focus(c.key);
        clear(c.key);
        type(c.key, c.typed);
        enter(c.key);
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_TRUE(answers.back().refusal.has_value());
        EXPECT_EQ(s().notice, answers.back().refusal);
        EXPECT_EQ(text_of(c.key), c.typed);
        // Another change rebuilds the form: the focused input keeps the text.
        tovik_document::Document::run(
            doc, app,
            tovik_commands::meta::Meta(
                tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"R-1"}),
            1);
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(text_of(c.key), c.typed);
        // Left: the commit is refused once more and the stored value shows.
        blur(c.key);
        EXPECT_EQ(answers.size(), 3u);
        EXPECT_TRUE(s().notice.has_value());
        EXPECT_EQ(text_of(c.key), stored);
        // A later rebuild leaves it so.
        tovik_document::Document::run(
            doc, app,
            tovik_commands::meta::Meta(
                tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"R-2"}),
            1);
        EXPECT_EQ(text_of(c.key), stored);
        EXPECT_EQ(input(c.key).value->text, stored);
        answers.clear();
        runs.clear();
    }
}

TEST_F(Form, RemovingValuesAsksFirst) {
    open(fixture::sample("ubl/examples/ubl-tc434-example2.xml"));
    const std::string id = "/BG-4/BT-29#0";
    focus(id);
    clear(id);
    blur(id);
    EXPECT_TRUE(runs.empty());
    ASSERT_TRUE(s().ask.has_value());
    ASSERT_EQ(s().ask->items.size(), 1u);
    EXPECT_EQ(s().ask->items[0],
              fmt::format("BT-29-1 {} ({})", input("/BG-4/BT-29-1#0").term->name_en,
                          input("/BG-4/BT-29-1#0").value->text));
    // Cancel: nothing runs, the input shows the stored value again.
    get_mut(view).cancel(app);
    EXPECT_FALSE(s().ask.has_value());
    EXPECT_EQ(s().notice, std::nullopt);
    EXPECT_EQ(text_of(id), input(id).value->text);
    EXPECT_TRUE(runs.empty());

    // A second question replaces the first with a word about it.
    clear(id);
    blur(id);
    ASSERT_TRUE(s().ask.has_value());
    get_mut(view).commit(id, app);
    EXPECT_EQ(s().notice, "The deletion was not carried out.");
    ASSERT_TRUE(s().ask.has_value());
    // Delete anyway: the action runs.
    get_mut(view).confirm(app);
    EXPECT_EQ(runs, std::vector<std::string>{"set_field"});
    EXPECT_FALSE(s().ask.has_value());
    EXPECT_EQ(*s().text, doc->text());
}

TEST_F(Form, InputsKeepTheirStateAcrossLineRemovalAndAPendingCommitFollows) {
    // Typing into line 3 while the agent removes line 1.
    const std::string item = "/BG-25[2]/BG-31/BT-153#0";
    focus(item);
    clear(item);
    type(item, "Gadget");
    const auto control = line(item).id();
    tovik_document::Document::run(
        doc, app, tovik_commands::meta::Meta(tovik_commands::meta::remove_line::RemoveLine{"2"}),
        1);
    ASSERT_EQ(runs.size(), 1u);
    const std::string moved = "/BG-25[1]/BG-31/BT-153#0";
    EXPECT_EQ(line(moved).id(), control);  // the same control, the typed text kept
    EXPECT_EQ(text_of(moved), "Gadget");
    EXPECT_TRUE(h.window.is_focused(line(moved)->focus_handle()));
    app.advance(250ms);
    ASSERT_EQ(runs.size(), 2u);
    // Written at the line's new place, not lost.
    const auto m = fixture::model(doc->text());
    EXPECT_EQ(m.root.groups.back().key, "/BG-25[18]");
    std::string written;
    for (const auto& g : m.root.groups)
        if (g.key == "/BG-25[1]")
            for (const auto& sub : g.groups)
                for (const auto& f : sub.fields)
                    if (f.meta->id == "BT-153") written = f.values.at(0).text;
    EXPECT_EQ(written, "Gadget");
}

TEST_F(Form, TypedTextFollowsAnAllowanceAcrossAnotherOnesAddingAndRemoval) {
    open(fixture::sample("ubl/examples/ubl-tc434-example5.xml"));
    auto run = [&](std::string_view tool, std::string arguments) {
        auto command = tovik_commands::meta::Meta::from_tool_text(tool, arguments);
        ASSERT_TRUE(command.has_value()) << tool;
        tovik_document::Document::run(doc, app, std::move(*command), 1);
    };
    run("add_line_allowance", R"({"line":"1","amount":"5.00","reason":"Second"})");
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_FALSE(answers[0].refusal.has_value()) << *answers[0].refusal;
    const std::string second = "/BG-25[0]/BG-27[1]/BT-139#0";
    EXPECT_EQ(text_of(second), "Second");
    focus(second);
    type(second, " round");
    run("remove_line_allowance", R"({"line":"1","at":0})");
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_FALSE(answers[1].refusal.has_value()) << *answers[1].refusal;
    const std::string first = "/BG-25[0]/BG-27[0]/BT-139#0";
    EXPECT_EQ(text_of(first), "Second round");
    EXPECT_TRUE(h.window.is_focused(line(first)->focus_handle()));
    EXPECT_FALSE(s().inputs.contains(second));
    app.advance(250ms);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs.back(), "set_field");
    EXPECT_NE(doc->text().find(">Second round<"), std::string::npos);
}

TEST_F(Form, APendingCommitWhoseLineWasRemovedSaysSo) {
    const std::string item = "/BG-25[1]/BG-31/BT-153#0";
    focus(item);
    clear(item);
    type(item, "Gadget");
    tovik_document::Document::run(
        doc, app, tovik_commands::meta::Meta(tovik_commands::meta::remove_line::RemoveLine{"2"}),
        1);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_TRUE(s().notice.has_value());
    EXPECT_EQ(*s().notice,
              "BT-153: \u201cGadget\u201d was not written \u2014 its place left the document.");
    app.advance(1s);
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(Form, OpenDetailsAndNewLinesAcrossEdits) {
    get_mut(view).toggle_detail("/BG-25[3]", app);
    get_mut(view).toggle_detail("/BG-25[1]", app);
    get_mut(view).delete_instance("/BG-25[1]", "BG-25", app);
    ASSERT_EQ(runs, std::vector<std::string>{"remove_instance"});
    EXPECT_EQ(s().open, (std::set<std::string>{"/BG-25[2]"}));
    get_mut(view).create_instance("/BG-25[7]", "BG-25", app);
    ASSERT_EQ(runs.back(), "add_line");
    EXPECT_TRUE(s().open.contains("/BG-25[19]"));
    EXPECT_EQ(text_of("/BG-25[19]/BG-31/BT-153#0"), "New item");
    EXPECT_EQ(text_of("/BG-25[19]/BT-126#0"), "21");
    get_mut(view).move_instance("/BG-25[2]", 0, "BG-25", app);
    EXPECT_EQ(runs.back(), "move_instance");
    EXPECT_EQ(s().open, (std::set<std::string>{"/BG-25[0]", "/BG-25[19]"}));
    get_mut(view).create_instance("/BG-20", "BG-20", app);
    EXPECT_EQ(runs.back(), "add_instance");
    get_mut(view).delete_instance("/BG-4", "BG-4", app);
    EXPECT_EQ(s().notice, "BG-4: the last instance of a required group stays");
}

// The keys stood on the button that made or removed an instance: they go to
// the first input of the line just made, and to the neighbour that takes a
// removed line's place (the one before it when the last line went).
TEST_F(Form, TheKeysGoToTheLineMadeOrToTheNeighbourOfTheOneRemoved) {
    const auto focused = [&](const std::string& key) {
        return h.window.is_focused(line(key)->focus_handle());
    };
    get_mut(view).create_instance("/BG-25[7]", "BG-25", app);
    ASSERT_EQ(runs.back(), "add_line");
    EXPECT_TRUE(focused("/BG-25[20]/BT-126#0"));
    get_mut(view).delete_instance("/BG-25[3]", "BG-25", app);
    ASSERT_EQ(runs.back(), "remove_instance");
    EXPECT_TRUE(focused("/BG-25[3]/BT-126#0"));
    get_mut(view).delete_instance("/BG-25[19]", "BG-25", app);
    ASSERT_EQ(runs.back(), "remove_instance");
    EXPECT_TRUE(focused("/BG-25[18]/BT-126#0"));
    // A refused removal leaves the keys where they are.
    focus("/BG-25[0]/BT-126#0");
    get_mut(view).delete_instance("/BG-4", "BG-4", app);
    EXPECT_TRUE(focused("/BG-25[0]/BT-126#0"));
}

TEST_F(Form, ShowFormRevealsTheField) {
    tovik_document::Document::show_form(doc, app, "BT-44");
    EXPECT_EQ(s().selected_section, 2u);
    ASSERT_TRUE(doc->active.has_value());
    EXPECT_EQ(doc->active->key, BUYER);
    EXPECT_EQ(doc->active->term, "BT-44");
    EXPECT_TRUE(h.window.is_focused(line(BUYER)->focus_handle()));
    EXPECT_TRUE(s().reveal_pending);
    EXPECT_EQ(s().reveal_frames, 4);

    struct Case {
        const char* place;
        const char* key;  // empty: nothing happens
        std::size_t section;
    };
    const Case cases[] = {{"BT-1", "/BT-1#0", 0},
                          {"BG-25", "/BG-25[0]/BT-126#0", 10},
                          {"/BG-22/BT-115#0", "/BG-22/BT-115#0", 7},
                          {"/BG-22/BT-112", "/BG-22/BT-112#0", 7},
                          {"BT-999", "", 0}};
    for (const auto& c : cases) {
        tovik_document::Document::set_active(doc, app, std::nullopt);
        const_cast<State&>(s()).selected_section.reset();
        get_mut(view).seek(c.place, app);
        if (*c.key == 0) {
            EXPECT_FALSE(doc->active.has_value()) << c.place;
            continue;
        }
        ASSERT_TRUE(doc->active.has_value()) << c.place;
        EXPECT_EQ(doc->active->key, c.key);
        EXPECT_EQ(s().selected_section, c.section) << c.place;
    }
}

TEST_F(Form, LocatePicksTheInnermostValue) {
    const auto& price = input("/BG-25[1]/BT-131#0");
    ASSERT_TRUE(price.value && price.value->span);
    get_mut(view).locate(price.value->span->start + 1, app);
    ASSERT_TRUE(doc->active.has_value());
    EXPECT_EQ(doc->active->key, "/BG-25[1]/BT-131#0");
    EXPECT_EQ(s().selected_section, 10u);
    get_mut(view).locate(0, app);
    EXPECT_FALSE(doc->active.has_value());
}

TEST_F(Form, ShownFieldsAndThePicker) {
    const auto& r = *s().ready();
    const auto& buyer = r.root->groups[4];
    ASSERT_EQ(buyer.meta->id, "BG-7");
    auto field = [&](const tovik_format_en16931::form::FormGroup& g, std::string_view id) {
        for (const auto& f : g.fields)
            if (f.meta->id == id) return &f;
        return static_cast<const tovik_format_en16931::form::FormField*>(nullptr);
    };
    EXPECT_TRUE(view->shows_field(buyer, *field(buyer, "BT-44")));   // filled
    EXPECT_FALSE(view->shows_field(buyer, *field(buyer, "BT-45")));  // optional, empty
    // A required term of an absent optional group is not shown.
    const auto& payee = r.root->groups[5];
    ASSERT_EQ(payee.meta->id, "BG-10");
    EXPECT_FALSE(view->shows_field(payee, *field(payee, "BT-59")));
    EXPECT_FALSE(view->shows_group(payee));
    // The field being edited stays shown while empty.
    tovik_document::Document::set_active(doc, app, view->anchor("/BG-7/BT-45#0"));
    EXPECT_TRUE(view->shows_field(buyer, *field(buyer, "BT-45")));

    // The buyer's picker: no required term, each term once; a search finds.
    get_mut(view).toggle_picker(2, app);
    EXPECT_TRUE(s().picker_open());
    auto offers = view->offered(2);
    for (const auto& o : offers) EXPECT_NE(o.id, "BT-44");
    EXPECT_EQ(std::count_if(offers.begin(), offers.end(),
                            [](const offer::Offer& o) { return o.id == "BT-45"; }),
              1);
    tovik_ui::TextInput::set_text(app, s().search, "trading");
    offers = view->offered(2);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].id, "BT-45");
    EXPECT_FALSE(offers[0].shown);
    get_mut(view).take_first(app);
    EXPECT_TRUE(s().revealed.contains("BT-45"));
    EXPECT_TRUE(view->offered(2)[0].shown);
    tovik_ui::TextInput::set_text(app, s().search, "iban");
    get_mut(view).toggle_picker(5, app);  // another section's button moves the picker
    EXPECT_EQ(s().picker_section, 5u);
    EXPECT_EQ(s().search->text(), "");
    // The account identifier is required in its group and so never
    // offered; its name is.
    tovik_ui::TextInput::set_text(app, s().search, "account name");
    offers = view->offered(5);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].id, "BT-85");
    get_mut(view).toggle_picker(5, app);  // the same button closes it
    EXPECT_FALSE(s().picker_open());
    app.advance(200ms);
    EXPECT_FALSE(s().picker_shown());
}

TEST_F(Form, AForeignWriteRebuildsAndOwnRefusalsDoNot) {
    tovik_document::Document::run(
        doc, app,
        tovik_commands::meta::Meta(
            tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"INV-9"}),
        1);
    EXPECT_EQ(text_of("/BT-1#0"), "INV-9");
    // A focused input whose text differs from the stored value keeps it.
    focus("/BT-1#0");
    type("/BT-1#0", "0");
    tovik_document::Document::run(
        doc, app,
        tovik_commands::meta::Meta(
            tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"INV-8"}),
        1);
    EXPECT_EQ(text_of("/BT-1#0"), "INV-90");
}

// The buyer name written with an entity reference and the type code in a
// CDATA section: neither stands literally in the text, so neither can be
// written in place.
std::string unwritable(std::string text) {
    auto swap = [&](std::string_view from, std::string_view to) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    };
    swap("<cbc:RegistrationName>ODIN 59<", "<cbc:RegistrationName>ODIN &amp; 59<");
    swap("<cbc:InvoiceTypeCode>380<", "<cbc:InvoiceTypeCode><![CDATA[380]]><");
    return text;
}

// An input that cannot be written is disabled: it takes no keys and commits
// nothing, a revealed one does not get the keyboard, and once the text holds
// its value plainly it opens again.
TEST_F(Form, AValueThatCannotBeWrittenIsDisabled) {
    open(unwritable(original));
    const std::string type_code = "/BT-3#0";
    EXPECT_TRUE(line(BUYER)->disabled());
    EXPECT_FALSE(line("/BT-1#0")->disabled());
    focus(BUYER);
    type(BUYER, "X");
    app.advance(1s);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(text_of(BUYER), "ODIN & 59");

    h.window.blur();
    tovik_document::Document::show_form(doc, app, "BT-44");
    ASSERT_TRUE(doc->active.has_value());
    EXPECT_EQ(doc->active->key, BUYER);  // shown and marked, not focused
    EXPECT_FALSE(h.window.is_focused(line(BUYER)->focus_handle()));
    tovik_document::Document::show_form(doc, app, "BT-3");
    EXPECT_EQ(doc->active->key, type_code);
    EXPECT_FALSE(input(type_code).editor.is_focused(h.window, app));
    tovik_document::Document::show_form(doc, app, "BT-1");
    EXPECT_TRUE(h.window.is_focused(line("/BT-1#0")->focus_handle()));

    tovik_document::Document::set_xml(doc, app, original, 0);
    EXPECT_FALSE(line(BUYER)->disabled());
    focus(BUYER);
    type(BUYER, "X");
    app.advance(1s);
    EXPECT_EQ(runs, std::vector<std::string>{"set_field"});
    EXPECT_NE(doc->text().find(">ODIN 59X<"), std::string::npos);
}

}  // namespace
