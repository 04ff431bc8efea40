// The facts of a long text are read in the background and taken only while
// the text is still in the log.

#include <tovik_document_view_commands/commands.hpp>
#include <tovik_document_view_commands/digest.hpp>

#include "fixture.hpp"
#include "state.hpp"

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_invoice_number.hpp>
#include <tovik_document/document.hpp>
#include <tovik_ui/testing/entity_access.hpp>

#include <gtest/gtest.h>

using tovik_ui::testing::get_mut;

namespace {

using tovik_document_view_commands::CommandsView;
using tovik_document_view_commands::digest;

tovik_commands::meta::Meta set_number(std::string n) {
    return tovik_commands::meta::Meta(
        tovik_commands::meta::set_invoice_number::SetInvoiceNumber{std::move(n)});
}

std::string with_lines(std::size_t lines) {
    const std::string base = fixture::sample("ubl-tc434-example1.xml");
    const auto from = base.find("<cac:InvoiceLine>");
    const auto to = base.find("</cac:InvoiceLine>") + std::string_view("</cac:InvoiceLine>").size();
    const std::string line = base.substr(from, to - from) + "\n";
    std::string many;
    for (std::size_t i = 0; i < lines; ++i) many += line;
    return base.substr(0, from) + many + base.substr(to);
}

struct LongText : ::testing::Test {
    fixture::Headless h;
    tovik_ui::App& app = h.app;
    // No pool: the texts stay unchecked, only their facts are read.
    tovik_document::Handle doc = tovik_document::Document::from_text(with_lines(400), "a.xml", app);
    tovik_ui::Entity<CommandsView> view = CommandsView::make(doc, nullptr, app);

    const tovik_document_view_commands::Known* known(const std::string& text) const {
        const auto& k = view->state().known;
        const auto it = k.find(digest(text));
        return it == k.end() ? nullptr : &it->second;
    }
    void settle() {
        app.wait_background();
        app.run_until_idle();
    }
    // Until no command waits any more (each one worked out hands the next on).
    void commands_done() {
        for (int i = 0; i < 20 && !view->state().waiting.empty(); ++i) settle();
        settle();
    }
    std::vector<std::optional<std::string>> refusals;
    tovik_ui::Subscription heard = app.subscribe<tovik_document::DocumentEvent>(
        doc, std::function<void(const tovik_document::DocumentEvent&, tovik_ui::App&)>(
                 [this](const tovik_document::DocumentEvent& ev, tovik_ui::App&) {
                     if (const auto* a = std::get_if<tovik_document::event::AnswerGiven>(&ev))
                         refusals.push_back(a->answer.refusal);
                 }));
};

TEST_F(LongText, ItsFactsComeFromTheBackground) {
    const std::string text = doc->text();
    ASSERT_GT(text.size(), tovik_document::READ_AT_ONCE);
    const auto* k = known(text);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->reading);
    EXPECT_EQ(k->facts.lines, 0u);
    settle();
    k = known(text);
    ASSERT_NE(k, nullptr);
    EXPECT_FALSE(k->reading);
    EXPECT_EQ(k->facts.lines, tovik_commands::facts::Facts::read(text).lines);
    EXPECT_GT(k->facts.lines, 400u);
}

TEST_F(LongText, FactsOfATextThatLeftTheLogAreDropped) {
    const std::string before = doc->text();
    const std::string small = fixture::sample("ubl-tc434-example1.xml");
    tovik_document::Document::set_xml(doc, app, small, 0);
    EXPECT_EQ(known(before), nullptr);
    settle();
    EXPECT_EQ(known(before), nullptr);
    ASSERT_NE(known(small), nullptr);
    EXPECT_FALSE(known(small)->reading);
    EXPECT_EQ(view->state().known.size(), 1u);
}

// The log starts from the document's own text, and the work that reads or
// checks it in the background holds that text, not a copy made on the UI
// thread: also for a text written later by another view.
TEST_F(LongText, TheLogAndItsChecksHoldTheDocumentsText) {
    const auto holds_document_text = [&](const char* what) {
        SCOPED_TRACE(what);
        const auto& s = view->state();
        EXPECT_EQ(s.history.shared_base(), doc->shared_text());
        ASSERT_EQ(s.to_check.size(), 1u);
        EXPECT_EQ(s.to_check.front().second, doc->shared_text());
    };
    holds_document_text("opened");
    tovik_document::Document::set_xml(doc, app, with_lines(300), 0);
    holds_document_text("written elsewhere");
    settle();
    EXPECT_EQ(known(doc->text())->facts.lines,
              tovik_commands::facts::Facts::read(doc->text()).lines);
}

// Saving waits for the commands still being worked out: what settles the
// document hears of it once both have joined the log and been written.
TEST_F(LongText, SettlingWaitsForTheCommandsBeingWorkedOut) {
    tovik_document::Document::run(doc, app, set_number("R-1"), 7);
    tovik_document::Document::run(doc, app, set_number("R-2"), 7);
    EXPECT_TRUE(doc->unsettled());
    std::vector<std::string> settled;
    tovik_document::Document::settle(doc, app,
                                     [&](tovik_ui::App&) { settled.push_back(doc->text()); });
    EXPECT_TRUE(settled.empty());
    commands_done();
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_NE(settled[0].find("<cbc:ID>R-2</cbc:ID>"), std::string::npos);
    EXPECT_FALSE(doc->unsettled());
}

// A command on a long text is worked out away from the window, each after the
// one before it: the log, the document and the requester hear of it once it
// is done.
TEST_F(LongText, CommandsOnItAreWorkedOutAwayInTheOrderTheyCame) {
    const std::string before = doc->text();
    tovik_document::Document::run(doc, app, set_number("R-1"), 7);
    tovik_document::Document::run(doc, app, set_number("R-2"), 7);
    EXPECT_EQ(view->count(), 0u);
    EXPECT_EQ(view->state().waiting.size(), 2u);
    EXPECT_EQ(doc->text(), before);
    EXPECT_TRUE(refusals.empty());

    commands_done();
    const auto& history = view->state().history;
    ASSERT_EQ(view->count(), 2u);
    EXPECT_TRUE(view->state().waiting.empty());
    EXPECT_EQ(history.stages()[0].id.value, 1u);
    EXPECT_EQ(history.stages()[1].id.value, 2u);
    ASSERT_TRUE(history.stages()[0].result) << history.stages()[0].result.error().message();
    EXPECT_NE(history.stages()[0].text().find("<cbc:ID>R-1</cbc:ID>"), std::string::npos);
    EXPECT_EQ(doc->text(), history.document());
    EXPECT_NE(doc->text().find("<cbc:ID>R-2</cbc:ID>"), std::string::npos);
    EXPECT_EQ(refusals, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));
}

// Written by another view while the command was worked out: the command is
// worked out again on the text the log starts from now.
TEST_F(LongText, ACommandWorkedOutOnATextThatChangedMeanwhileIsWorkedOutAgain) {
    tovik_document::Document::run(doc, app, set_number("R-1"), std::nullopt);
    const std::string other = with_lines(300);
    tovik_document::Document::set_xml(doc, app, other, 999999);
    commands_done();
    const auto& history = view->state().history;
    EXPECT_EQ(history.base(), other);
    ASSERT_EQ(view->count(), 1u);
    EXPECT_EQ(history.stages()[0].id.value, 1u);
    EXPECT_EQ(doc->text(), history.document());
    EXPECT_NE(doc->text().find("<cbc:ID>R-1</cbc:ID>"), std::string::npos);
    EXPECT_EQ(tovik_commands::facts::Facts::read(doc->text()).lines,
              tovik_commands::facts::Facts::read(other).lines);
}

// Taking a command out of a long text's log applies every later one again:
// that is worked out away from the window, in its turn with the commands
// that came before and after it. A second removal of the same command waits
// once, not twice.
TEST_F(LongText, ARemovalFromItsLogIsWorkedOutAwayInItsTurn) {
    tovik_document::Document::run(doc, app, set_number("R-1"), std::nullopt);
    tovik_document::Document::run(doc, app, set_number("R-2"), std::nullopt);
    commands_done();
    ASSERT_EQ(view->count(), 2u);

    tovik_document::Document::run(doc, app, set_number("R-3"), std::nullopt);
    get_mut(view).remove(2, app);
    get_mut(view).remove(2, app);
    tovik_document::Document::run(doc, app, set_number("R-4"), std::nullopt);
    EXPECT_EQ(view->state().waiting.size(), 3u);
    EXPECT_EQ(view->count(), 2u);
    EXPECT_NE(doc->text().find("<cbc:ID>R-2</cbc:ID>"), std::string::npos);

    commands_done();
    const auto& history = view->state().history;
    std::vector<std::uint64_t> ids;
    for (const auto& stage : history.stages()) ids.push_back(stage.id.value);
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 3, 4}));
    EXPECT_TRUE(view->state().waiting.empty());
    EXPECT_EQ(doc->text(), history.document());
    EXPECT_NE(doc->text().find("<cbc:ID>R-4</cbc:ID>"), std::string::npos);
    EXPECT_NE(history.stages()[1].text().find("<cbc:ID>R-3</cbc:ID>"), std::string::npos);

    // Taken out while the log is started anew from another view's text: nothing to do.
    get_mut(view).remove(1, app);
    const std::string other = with_lines(300);
    tovik_document::Document::set_xml(doc, app, other, 999999);
    commands_done();
    EXPECT_EQ(view->count(), 0u);
    EXPECT_EQ(doc->text(), other);
}

}  // namespace

// The lines a drafted command chooses from are read from a long text in the
// background: picking the command, and a text written by another view, leave
// the lists as they were until the look comes, and a refresh of the same text
// does not read it again.
TEST_F(LongText, TheDraftsListsComeFromTheBackground) {
    settle();
    auto& v = get_mut(view);
    const auto& draft = view->state().draft;
    const auto lines = [&] {
        const auto it = draft.instances.find("line");
        return it == draft.instances.end() ? std::size_t{0} : it->second.size();
    };
    v.pick(*v.state().catalogue->position_of("set_line_quantity"), h.window, app);
    EXPECT_TRUE(draft.reading);
    EXPECT_EQ(lines(), 0u);
    settle();
    EXPECT_FALSE(draft.reading);
    const std::size_t before = lines();
    EXPECT_EQ(before, tovik_commands::facts::Facts::read(doc->text()).lines);

    tovik_document::Document::set_xml(doc, app, with_lines(300), 0);
    EXPECT_TRUE(draft.reading);
    EXPECT_EQ(lines(), before);
    settle();
    EXPECT_FALSE(draft.reading);
    EXPECT_EQ(lines(), tovik_commands::facts::Facts::read(doc->text()).lines);
    EXPECT_LT(lines(), before);

    v.refresh(app);
    EXPECT_FALSE(draft.reading);

    // Choosing a line changes no list of set_line_quantity: the text is not
    // read again. A command that lists within the chosen line reads it.
    v.choose("line", 2, app);
    EXPECT_FALSE(draft.reading);
    EXPECT_EQ(lines(), tovik_commands::facts::Facts::read(doc->text()).lines);
    v.pick(*v.state().catalogue->position_of("remove_line_allowance"), h.window, app);
    settle();
    v.choose("line", 2, app);
    EXPECT_TRUE(draft.reading);
    settle();
    EXPECT_FALSE(draft.reading);
}
