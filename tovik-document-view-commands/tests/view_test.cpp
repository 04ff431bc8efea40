// The commands view headless: the tab's history (adopting, carrying out with
// and without requester, removing, watching an earlier state), the checking of
// the log's texts, the look-ahead and the console keys. Validation runs on a
// pool whose worker answers from the text: every "ERR-n" in it is an error of
// rule "ERR-n", and a text holding "POOL-DOWN" makes the pool fail.

#include <tovik_document_view_commands/commands.hpp>

#include "fixture.hpp"
#include "state.hpp"

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_buyer_reference.hpp>
#include <tovik_commands/meta/header/set_invoice_number.hpp>
#include <tovik_commands/meta/lines/add_line.hpp>
#include <tovik_commands/meta/lines/set_line_price.hpp>
#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_validation/pool.hpp>
#include <tovik_validation_verify/verify.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include <regex>
#include <set>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_document_view_commands;
namespace pool = tovik_validation::pool;
namespace core = tovik_validation_core;
using tovik_commands::meta::Meta;
using tovik_document::DocumentEvent;

Meta number(std::string n) {
    return Meta(tovik_commands::meta::set_invoice_number::SetInvoiceNumber{std::move(n)});
}
Meta buyer_reference(std::string r) {
    return Meta(tovik_commands::meta::set_buyer_reference::SetBuyerReference{std::move(r)});
}

std::atomic<int> VALIDATIONS{0};

pool::Answer answer_from_text(tovik_validation::SchemaValidator&, const pool::Work& work) {
    ++VALIDATIONS;
    // Like the pipeline, the answer reads the invoice XML of the document,
    // which an XML document hands over as its shared text.
    const auto* shared = std::get_if<core::XmlText>(&work.input);
    EXPECT_NE(shared, nullptr);
    if (shared == nullptr) return std::unexpected(pool::PoolError{});
    const std::string& text = *shared->text;
    if (text.find("POOL-DOWN") != std::string::npos)
        return std::unexpected(pool::PoolError{pool::PoolError::Kind::Stopped, {}, {}});
    core::Report r;
    core::ValidatorReport step;
    step.validator = core::ValidatorKind::Schematron;
    static const std::regex marker("ERR-[0-9]+");
    for (std::sregex_iterator it(text.begin(), text.end(), marker), end; it != end; ++it)
        step.findings.push_back({"broken", it->str(), std::nullopt, core::Severity::Error});
    r.steps.push_back(std::move(step));
    return r;
}

struct View : ::testing::Test {
    fixture::Headless h;
    tovik_ui::App& app = h.app;
    std::string sample = fixture::sample("ubl-tc434-example1.xml");
    tovik_document::Handle doc = tovik_document::Document::from_text(sample, "a.xml", app);
    tovik_ui::Entity<CommandsView> view =
        CommandsView::make(doc,
                           std::make_shared<pool::ValidatorPool>(
                               pool::ValidatorPool::with_workers(1, answer_from_text)),
                           app);
    std::vector<tovik_document::Answer> answers;
    tovik_ui::Subscription heard = app.subscribe<DocumentEvent>(
        doc, std::function<void(const DocumentEvent&, tovik_ui::App&)>(
                 [this](const DocumentEvent& ev, tovik_ui::App&) {
                     if (const auto* a = std::get_if<tovik_document::event::AnswerGiven>(&ev))
                         answers.push_back(a->answer);
                 }));

    const State& s() const { return view->state(); }
    void settle() {
        for (int i = 0; i < 50; ++i) {
            app.wait_background();
            app.run_until_idle();
            if (!s().checking && !s().looking) break;
        }
    }
    const Known& known(std::size_t i) const { return *s().at(i); }
    void run(Meta m, std::optional<tovik_ui::EntityId> requester = std::nullopt) {
        tovik_document::Document::run(doc, app, std::move(m), requester);
    }
    void other_view_writes(std::string text) {
        tovik_document::Document::set_xml(doc, app, std::move(text), 999999);
    }
    bool key(const char* name, bool control = false, const char* typed = "") {
        get_mut(view).line_key(name, control, typed, h.window, app);
        return true;
    }
    void type(std::string_view text) {
        for (char c : text)
            get_mut(view).line_key(std::string(1, c), false, std::string(1, c), h.window, app);
    }
};

TEST_F(View, ACommandRunsOnTheHistoryAndTheRequesterIsAnswered) {
    run(number("R-77"), 42);
    ASSERT_EQ(view->count(), 1u);
    EXPECT_NE(doc->text().find("R-77"), std::string::npos);
    EXPECT_EQ(s().history.document(), doc->text());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].requester, 42u);
    EXPECT_FALSE(answers[0].refusal);

    // Without a requester nobody is answered.
    run(buyer_reference("REF-1"));
    EXPECT_EQ(view->count(), 2u);
    EXPECT_EQ(answers.size(), 1u);
    // The view's own writes do not reset its log.
    EXPECT_EQ(s().counted_in, 0u);
    EXPECT_EQ(s().history.base(), sample);
}

TEST_F(View, ARefusedCommandStaysInTheLogAndTheDocumentAsItWas) {
    using tovik_commands::meta::set_line_price::SetLinePrice;
    SetLinePrice price;
    price.line = {"999"};
    price.net_price = "1";
    run(Meta(price), 7);
    ASSERT_EQ(view->count(), 1u);
    const auto& stage = s().history.stages().back();
    ASSERT_FALSE(stage.result);
    EXPECT_EQ(doc->text(), sample);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].refusal, stage.result.error().message());
    // The unchanged text is known already: nothing more to validate.
    settle();
    const int before = VALIDATIONS;
    run(Meta(price));
    settle();
    EXPECT_EQ(VALIDATIONS, before);
}

TEST_F(View, AdoptingAForeignTextCountsTheDroppedCommands) {
    // The same text with an empty log changes nothing.
    other_view_writes(sample);
    EXPECT_EQ(s().counted_in, 0u);
    run(number("A"));
    run(number("B"));
    const std::string edited = doc->text() + "\n";
    other_view_writes(edited);
    EXPECT_EQ(view->count(), 0u);
    EXPECT_EQ(s().counted_in, 2u);
    EXPECT_EQ(s().history.base(), edited);
    // Opening the document again starts the count afresh.
    tovik_document::Document::finish(
        doc, app, tovik_document::Content{sample, sample, false, tovik_document::Kind::Xml});
    EXPECT_EQ(s().counted_in, 0u);
    EXPECT_EQ(s().history.base(), sample);
}

TEST_F(View, RemovingACommandAppliesTheLaterOnesAgain) {
    run(number("A-1"));
    run(buyer_reference("REF-9"));
    run(number("A-2"));
    get_mut(view).toggle_steps(2, app);
    get_mut(view).remove(1, app);
    EXPECT_EQ(view->count(), 2u);
    EXPECT_NE(doc->text().find("REF-9"), std::string::npos);
    EXPECT_NE(doc->text().find("A-2"), std::string::npos);
    get_mut(view).remove(3, app);
    EXPECT_EQ(doc->text().find("A-2"), std::string::npos);
    EXPECT_NE(doc->text().find("12115118"), std::string::npos);  // the number as it arrived
    get_mut(view).remove(2, app);
    EXPECT_EQ(doc->text(), sample);
    EXPECT_TRUE(s().expanded.empty());
}

TEST_F(View, WatchingAnEarlierStateAndGoingBackToTheEnd) {
    run(number("A-1"));
    run(number("A-2"));
    const std::string end = doc->text();
    struct Case {
        Position requested;
        bool shown;
        Position position;
        std::optional<std::string> detour;
    };
    const Case cases[] = {
        {Position::arrived(), false, Position::arrived(), "the document as it arrived"},
        {Position::arrived(), true, Position::end(), std::nullopt},
        {Position::after_command(1), false, Position::after_command(1), "the state after #1"},
        {Position::after_command(2), false, Position::end(), std::nullopt},  // the last command
    };
    for (const auto& c : cases) {
        get_mut(view).watch(c.requested, c.shown, app);
        EXPECT_EQ(s().position, c.position);
        EXPECT_EQ(view->detour(), c.detour);
        EXPECT_EQ(doc->text(), *s().shown_text());
    }
    EXPECT_EQ(doc->text(), end);
    get_mut(view).watch(Position::after_command(1), false, app);
    EXPECT_NE(doc->text().find("A-1"), std::string::npos);
    // The document takes the command's text itself, not a copy of it.
    EXPECT_EQ(doc->shared_text(), s().shown_text());
    get_mut(view).to_end(app);
    EXPECT_EQ(doc->text(), end);
    // Removing the watched command returns to the end.
    get_mut(view).watch(Position::after_command(1), false, app);
    get_mut(view).remove(1, app);
    EXPECT_EQ(s().position, Position::end());
    EXPECT_NE(doc->text().find("A-2"), std::string::npos);
    EXPECT_EQ(view->count(), 1u);
}

TEST_F(View, ARunWhileAnEarlierStateIsShownGoesToTheEndAndKeepsTheLog) {
    run(number("A-1"));
    run(buyer_reference("REF-9"));
    get_mut(view).watch(Position::arrived(), false, app);
    ASSERT_EQ(doc->text(), sample);
    // The other views wrote nothing meanwhile (they take no edits while a
    // detour is shown); a command from outside arrives by Run.
    run(number("A-3"), 5);
    EXPECT_EQ(s().position, Position::end());
    EXPECT_EQ(view->count(), 3u);
    EXPECT_EQ(s().counted_in, 0u);
    EXPECT_NE(doc->text().find("REF-9"), std::string::npos);
    EXPECT_NE(doc->text().find("A-3"), std::string::npos);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].refusal);
}

TEST_F(View, EveryTextOfTheLogIsCheckedOnceNewestFirst) {
    run(number("ERR-1"));
    run(number("ERR-1 ERR-2"));
    // Before the pool answers every state is being checked.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(std::holds_alternative<check::Checking>(known(i).check));
    settle();
    const std::uint64_t errors[] = {0, 1, 2};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto* done = std::get_if<check::Done>(&known(i).check);
        ASSERT_TRUE(done) << i;
        EXPECT_EQ(done->verdict.errors, errors[i]);
    }
    // Going back to a text already checked validates nothing again.
    const int before = VALIDATIONS;
    get_mut(view).remove(2, app);
    settle();
    EXPECT_EQ(VALIDATIONS, before);
}

TEST_F(View, APoolFailureIsNotCheckedNeverValid) {
    run(number("POOL-DOWN"));
    settle();
    const auto* failed = std::get_if<check::NotChecked>(&known(1).check);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->reason, "the validator pool has stopped");
    // Drafting on a text that was not checked leaves the look-ahead checking.
    get_mut(view).pick(*s().catalogue->position_of("set_buyer_reference"), h.window, app);
    get_mut(view).type_into("buyer_reference", "X", h.window, app);
    app.advance(std::chrono::milliseconds(500));
    settle();
    EXPECT_TRUE(std::holds_alternative<ahead::Checking>(s().ahead));
}

TEST_F(View, TheLookAheadWaitsForTheLastKeystrokeAndCounts) {
    run(number("ERR-1"));
    settle();
    get_mut(view).pick(*s().catalogue->position_of("set_invoice_number"), h.window, app);
    // Incomplete: refused at once, without a delay.
    ASSERT_TRUE(std::holds_alternative<ahead::Refused>(s().ahead));
    EXPECT_NE(std::get<ahead::Refused>(s().ahead).text.find("Es fehlt"), std::string::npos);

    const int before = VALIDATIONS;
    get_mut(view).type_into("number", "R-", h.window, app);
    EXPECT_TRUE(std::holds_alternative<ahead::Checking>(s().ahead));
    app.advance(std::chrono::milliseconds(300));
    get_mut(view).type_into("number", "R-2", h.window, app);
    app.advance(std::chrono::milliseconds(300));
    settle();
    EXPECT_EQ(VALIDATIONS, before);  // 300 ms after the last keystroke: nothing yet
    app.advance(std::chrono::milliseconds(100));
    settle();
    // One validation of the result, on the pool.
    EXPECT_EQ(VALIDATIONS, before + 1);
    const auto* counted = std::get_if<ahead::Counted>(&s().ahead);
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->fixed, 1u);
    EXPECT_EQ(counted->broken, 0u);
    EXPECT_EQ(counted->errors, 0u);

    // A result with an error the text did not have would be refused as a run
    // is: the look-ahead says so and names the rule.
    get_mut(view).type_into("number", "ERR-1 ERR-2", h.window, app);
    app.advance(std::chrono::milliseconds(400));
    settle();
    const auto* refused = std::get_if<ahead::Refused>(&s().ahead);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->text.find("ERR-2"), std::string::npos) << refused->text;

    // A look-ahead overtaken by a later one while its work was under way
    // gives way to it: the answer is the later one's.
    get_mut(view).type_into("number", "R-3", h.window, app);
    app.advance(std::chrono::milliseconds(400));
    get_mut(view).type_into("number", "ERR-1 ERR-3", h.window, app);
    app.advance(std::chrono::milliseconds(400));
    settle();
    const auto* overtaken = std::get_if<ahead::Refused>(&s().ahead);
    ASSERT_TRUE(overtaken);
    EXPECT_NE(overtaken->text.find("ERR-3"), std::string::npos) << overtaken->text;

    // A failing pool on the result: failed with the pool's text.
    get_mut(view).type_into("number", "POOL-DOWN", h.window, app);
    app.advance(std::chrono::milliseconds(400));
    settle();
    const auto* failed = std::get_if<ahead::Failed>(&s().ahead);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text, "the validator pool has stopped");

    // Dropping the draft stops the look-ahead.
    get_mut(view).drop(app);
    EXPECT_TRUE(std::holds_alternative<ahead::Idle>(s().ahead));
    EXPECT_FALSE(s().looking);
}

// A long text's verdict, worked out away from the window, counts every error
// of its report, and the text is known as checked with that report.
TEST_F(View, ALongTextIsKnownAsCheckedWithEveryErrorOfItsReport) {
    const std::string note = "<cbc:Note>ERR-1 ERR-2</cbc:Note>";
    const std::size_t notes = tovik_document::READ_AT_ONCE / note.size() + 1;
    std::string many;
    for (std::size_t i = 0; i < notes; ++i) many += note;
    std::string text = sample;
    text.insert(text.find("<cbc:DocumentCurrencyCode>"), many);
    auto long_doc = tovik_document::Document::from_text(text, "long.xml", app);
    auto long_view = CommandsView::make(long_doc,
                                        std::make_shared<pool::ValidatorPool>(
                                            pool::ValidatorPool::with_workers(1, answer_from_text)),
                                        app);
    for (int i = 0; i < 50 && long_view->state().checking; ++i) {
        app.wait_background();
        app.run_until_idle();
    }
    const Known* known = long_view->state().current();
    ASSERT_NE(known, nullptr);
    const auto* done = std::get_if<check::Done>(&known->check);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->verdict.errors, 2 * notes);
    ASSERT_TRUE(known->report);
}

TEST_F(View, ExecuteRunsTheDraftAndGoesBackToTheLine) {
    settle();
    get_mut(view).pick(*s().catalogue->position_of("set_invoice_number"), h.window, app);
    EXPECT_TRUE(s().draft.writing(h.window, app));
    get_mut(view).type_into("number", "NEW-5", h.window, app);
    get_mut(view).input_event("number", true, h.window, app);
    EXPECT_EQ(view->count(), 1u);
    EXPECT_NE(doc->text().find("NEW-5"), std::string::npos);
    EXPECT_FALSE(s().draft.tool);
    EXPECT_TRUE(h.window.is_focused(s().line.focus));
}

TEST_F(View, DraftsOfEveryFamilyBuildTheirCommands) {
    settle();
    struct Case {
        const char* tool;
        std::vector<std::pair<const char*, const char*>> typed;
        std::vector<std::pair<const char*, std::size_t>> chosen;
        std::vector<const char*> cleared;
        const char* arguments;
    };
    const Case cases[] = {
        {"set_invoice_number", {{"number", "R-5"}}, {}, {}, R"({"number":"R-5"})"},
        {"remove_note", {}, {{"at", 0}}, {}, R"({"at":0})"},
        {"set_business_process",
         {{"business_process", "urn:p"}},
         {},
         {},
         R"({"business_process":"urn:p"})"},
        {"set_buyer_name",
         {{"name", "Buyer AG"}},
         {},
         {"trading_name"},
         R"({"name":"Buyer AG","trading_name":""})"},
        {"set_delivery",
         {{"deliver_to_name", "Dock 4"}, {"address.city", "Ulm"}, {"address.country", "DE"}},
         {},
         {},
         R"({"deliver_to_name":"Dock 4","location_identifier":null,"location_identifier_scheme":null,)"
         R"("actual_delivery_date":null,"period":null,"address":{"line1":null,"line2":null,)"
         R"("line3":null,"city":"Ulm","post_code":null,"country_subdivision":null,"country":"DE"}})"},
        {"set_line_quantity",
         {{"quantity", "3"}},
         {{"line", 1}},
         {},
         R"({"line":"2","quantity":"3"})"},
        {"add_document_charge",
         {{"amount", "5"}, {"vat_category", "S"}, {"vat_rate", "21"}},
         {},
         {},
         R"({"amount":"5","base_amount":null,"percentage":null,"vat_category":"S",)"
         R"("vat_rate":"21","reason":null,"reason_code":null})"},
        {"set_paid_amount", {{"paid_amount", "10,5"}}, {}, {}, R"({"paid_amount":"10.5"})"},
        {"set_reverse_charge",
         {{"reason", "Reverse charge"}},
         {},
         {},
         R"({"reason":"Reverse charge"})"},
        {"set_remittance_information",
         {{"remittance_information", "Ref 7"}},
         {},
         {},
         R"({"remittance_information":"Ref 7"})"},
        {"add_supporting_document",
         {{"reference", "DOC-1"}},
         {},
         {},
         R"({"reference":"DOC-1","description":null,"external_location":null,)"
         R"("attached_document":null,"attached_document_mime_code":null,)"
         R"("attached_document_filename":null})"},
        {"move_instance",
         {{"key", "/BG-25[1]"}, {"to", "0"}},
         {},
         {},
         R"({"key":"/BG-25[1]","to":0})"},
    };
    std::set<std::string> families;
    for (const auto& c : cases) {
        const auto position = s().catalogue->position_of(c.tool);
        ASSERT_TRUE(position) << c.tool;
        get_mut(view).pick(*position, h.window, app);
        families.insert(s().catalogue->actions[*position].group.value_or(""));
        for (const auto& [key, text] : c.typed) get_mut(view).type_into(key, text, h.window, app);
        for (const auto& [key, index] : c.chosen) get_mut(view).choose(key, index, app);
        for (const auto* key : c.cleared) get_mut(view).clear_field(key, h.window, app);
        const auto command = s().draft.command(app);
        ASSERT_TRUE(command);
        std::string fields;
        for (const auto* f : draft::Field::flatten(s().draft.fields)) fields += f->key + " ";
        ASSERT_TRUE(*command) << c.tool << ": " << command->error().message() << " / " << fields;
        EXPECT_EQ((*command)->tool(), c.tool);
        EXPECT_EQ((*command)->to_arguments().dump(), c.arguments) << c.tool << " / " << fields;
    }
    std::string named;
    for (const auto& f : families) named += f + "; ";
    EXPECT_EQ(families.size(), 11u) << named;
}

TEST_F(View, SuggestionsComeFirstUnlessTheUserIsWorkingTheList) {
    // A text without its invoice number (BT-1) gets next steps.
    std::string unnumbered = sample;
    unnumbered.erase(unnumbered.find("<cbc:ID>12115118</cbc:ID>"), 25);
    other_view_writes(unnumbered);
    settle();
    ASSERT_FALSE(s().suggestions.empty());
    EXPECT_EQ(s().offer.actions[0].label, "Change the invoice number");
    for (std::size_t i = 0; i < s().suggestions.size(); ++i) {
        EXPECT_EQ(s().offer.order[i], s().suggestions[i].index);
        EXPECT_EQ(s().offer.actions[i].reason_, s().suggestions[i].reason);
    }
    EXPECT_EQ(s().offer.actions.size(), s().catalogue->actions.size());

    // While a query is typed, a new command does not reorder the list.
    key("i", false, "i");
    const auto held = s().offer.order;
    run(number("ERR-4"));
    settle();
    EXPECT_EQ(s().offer.order, held);
    // Nor while a row below the first is selected.
    key("backspace");
    key("down");
    run(number("ERR-5"));
    settle();
    EXPECT_EQ(s().offer.order, held);
}

TEST_F(View, ConsoleKeys) {
    settle();
    const std::size_t rows = s().offer.actions.size();
    // Down while closed opens the list and already moves one row.
    key("down");
    EXPECT_TRUE(s().line.open);
    EXPECT_EQ(s().line.selected, 1u);
    EXPECT_TRUE(h.window.is_focused(s().line.focus));
    key("p", true);  // Ctrl-P: up
    key("up");
    EXPECT_EQ(s().line.selected, rows - 1);  // wraps to the last row
    key("n", true);                          // Ctrl-N: down, wraps to the first
    EXPECT_EQ(s().line.selected, 0u);

    type("invoice number");
    EXPECT_EQ(s().line.query, "invoice number");
    key("backspace");
    EXPECT_EQ(s().line.query, "invoice numbe");
    key("escape");  // clears the query, keeps the list
    EXPECT_EQ(s().line.query, "");
    EXPECT_TRUE(s().line.open);
    key("escape");  // closes the list
    EXPECT_FALSE(s().line.open);

    // Enter with nothing drafted opens the list; Enter in the list takes the row.
    key("enter");
    EXPECT_TRUE(s().line.open);
    type("set_invoice_number");
    key("enter");
    ASSERT_TRUE(s().draft.tool);
    EXPECT_EQ(s().draft.tool->name, "set_invoice_number");
    EXPECT_FALSE(s().line.open);
    // Keys typed in a field never reach the query; Escape returns to the list
    // with the drafted action selected.
    ASSERT_TRUE(s().draft.writing(h.window, app));
    type("x");
    EXPECT_EQ(s().line.query, "");
    key("escape");
    EXPECT_TRUE(s().line.open);
    const auto matched =
        tovik_gui_next::parts::console::filter::matches(s().line.query, s().offer.actions);
    EXPECT_EQ(s().offer.order[matched[s().line.selected]],
              *s().catalogue->position_of("set_invoice_number"));
    // Taking the drafted action again keeps what was typed.
    get_mut(view).type_into("number", "KEEP", h.window, app);
    get_mut(view).take(matched[s().line.selected], h.window, app);
    EXPECT_EQ(std::get<draft::control::Field>(s().draft.controls.at("number")).editor.text({}, app),
              "KEEP");
    // Backspace on an empty query (focus on the line) drops the draft.
    h.window.focus(s().line.focus);
    type("a ");
    key("backspace");
    EXPECT_EQ(s().line.query, "a");
    EXPECT_TRUE(s().draft.tool);
    key("backspace");
    type("  ");  // blanks only
    key("backspace");
    EXPECT_FALSE(s().draft.tool);
    EXPECT_EQ(s().line.query, "");
    // Enter with the list closed runs a drafted command.
    get_mut(view).pick(*s().catalogue->position_of("set_invoice_number"), h.window, app);
    get_mut(view).type_into("number", "BY-ENTER", h.window, app);
    h.window.focus(s().line.focus);
    key("enter");
    EXPECT_EQ(view->count(), 1u);
}

}  // namespace

namespace {

// With the real after-change check: a command that breaks a business rule is
// refused with the rule named, and the document keeps its text.
using Checked = View;

TEST_F(Checked, ALineThatBreaksABusinessRuleIsRefusedWithTheRuleNamed) {
    using tovik_commands::meta::add_line::AddLine;
    run(Meta(AddLine{"21", "Chair", "1", "C62", "10", "S", "0"}), 8);
    ASSERT_EQ(view->count(), 1u);
    const auto& stage = s().history.stages().back();
    ASSERT_FALSE(stage.result);
    const auto* broken =
        std::get_if<tovik_commands::meta::MetaError::Broken>(&stage.result.error().value);
    ASSERT_TRUE(broken) << stage.result.error().message();
    ASSERT_FALSE(broken->broken.empty());
    const std::string rule = broken->broken.front().rule;
    EXPECT_EQ(rule.rfind("BR-", 0), 0u) << rule;
    EXPECT_EQ(doc->text(), sample);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].refusal);
    EXPECT_NE(answers[0].refusal->find(rule), std::string::npos) << *answers[0].refusal;
}

}  // namespace
