// The facts of a long text are read in the background and taken only while
// the text is still in the log.

#include <tovik_document_view_commands/commands.hpp>
#include <tovik_document_view_commands/digest.hpp>

#include "fixture.hpp"
#include "state.hpp"

#include <tovik_document/document.hpp>

#include <gtest/gtest.h>

namespace {

using tovik_document_view_commands::CommandsView;
using tovik_document_view_commands::digest;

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

}  // namespace
