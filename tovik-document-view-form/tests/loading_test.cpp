// Loading a long invoice: the reading runs in the background, its result is
// taken only while its text is still the newest asked for, and the input
// limit declines a very large invoice before it is read.

#include <tovik_document_view_form/build.hpp>
#include <tovik_document_view_form/form.hpp>

#include "fixture.hpp"
#include "reading.hpp"
#include "state.hpp"

#include <tovik_document/document.hpp>
#include <tovik_ui/testing/entity_access.hpp>

#include <string>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_document_view_form;

// The first example with its invoice line written `lines` times.
std::string with_lines(std::size_t lines) {
    const std::string base = fixture::ubl1();
    const auto from = base.find("<cac:InvoiceLine>");
    const auto to = base.find("</cac:InvoiceLine>") + std::string_view("</cac:InvoiceLine>").size();
    const std::string line = base.substr(from, to - from) + "\n";
    std::string many;
    many.reserve(line.size() * lines);
    for (std::size_t i = 0; i < lines; ++i) many += line;
    return base.substr(0, from) + many + base.substr(to);
}

struct Loading : ::testing::Test {
    fixture::Headless h;
    tovik_ui::App& app = h.app;
    tovik_document::Handle doc;
    tovik_ui::Entity<FormView> view;

    void open(std::string text) {
        doc = tovik_document::Document::from_text(std::move(text), "a.xml", app);
        view = FormView::make(doc, h.window, app);
    }
    const State& s() const { return view->state(); }
    void settle() {
        app.wait_background();
        app.run_until_idle();
    }
};

TEST_F(Loading, ALongTextIsReadInTheBackgroundAndShownMeanwhile) {
    const std::string text = with_lines(400);
    ASSERT_GT(text.size(), tovik_document::READ_AT_ONCE);
    open(text);
    // Nothing of it is built yet: the form says that it is reading.
    ASSERT_TRUE(s().loading.has_value());
    EXPECT_TRUE(std::holds_alternative<form_state::Failed>(s().state));
    settle();
    EXPECT_FALSE(s().loading.has_value());
    const auto* large = std::get_if<form_state::TooLarge>(&s().state);
    ASSERT_NE(large, nullptr);
    EXPECT_GT(large->planned, build::INPUT_LIMIT);
    EXPECT_EQ(*s().text, text);
}

TEST_F(Loading, AReadingOvertakenByANewerTextIsDropped) {
    open(with_lines(400));
    ASSERT_TRUE(s().loading.has_value());
    // The text changes before the reading is back: a short text is built at
    // once, and the long one's reading must not replace it.
    const std::string small = fixture::ubl1();
    tovik_document::Document::set_xml(doc, app, small, 0);
    EXPECT_FALSE(s().loading.has_value());
    ASSERT_NE(s().ready(), nullptr);
    settle();
    ASSERT_NE(s().ready(), nullptr);
    EXPECT_EQ(*s().text, small);

    // Two long texts in a row: only the second one's reading is taken.
    const std::string first = with_lines(500), second = with_lines(600);
    tovik_document::Document::set_xml(doc, app, first, 0);
    tovik_document::Document::set_xml(doc, app, second, 0);
    settle();
    EXPECT_EQ(*s().text, second);
    ASSERT_TRUE(std::holds_alternative<form_state::TooLarge>(s().state));
}

TEST_F(Loading, BuildingAnywayReadsTheWholeInvoice) {
    open(with_lines(400));
    settle();
    ASSERT_TRUE(std::holds_alternative<form_state::TooLarge>(s().state));
    get_mut(view).build_anyway(app);
    ASSERT_TRUE(s().loading.has_value());
    settle();
    ASSERT_NE(s().ready(), nullptr);
    EXPECT_GT(s().inputs.size(), build::INPUT_LIMIT);
}

// An invoice whose form would pass the ceiling is not built even when asked:
// neither by the reading nor by the button, and the view stays as it was.
TEST_F(Loading, PastTheCeilingBuildingAnywayIsDeclined) {
    const std::string text = with_lines(4000);
    ASSERT_GT(reading::least_inputs(text), build::ANYWAY_LIMIT);
    const auto read = reading::read(text, false, true);
    const auto* declined = std::get_if<form_state::TooLarge>(&read.result);
    ASSERT_NE(declined, nullptr);
    EXPECT_GT(declined->planned, build::ANYWAY_LIMIT);

    open(text);
    settle();
    ASSERT_TRUE(std::holds_alternative<form_state::TooLarge>(s().state));
    get_mut(view).build_anyway(app);
    EXPECT_FALSE(s().loading.has_value());
    settle();
    EXPECT_TRUE(std::holds_alternative<form_state::TooLarge>(s().state));
    EXPECT_TRUE(s().inputs.empty());
}

// The lines alone pass the limit: the count comes from them, before any
// reading, so even a text that breaks off later is declined by the count.
TEST(Reading, TheLimitIsDecidedBeforeTheInvoiceIsRead) {
    std::string text = with_lines(2000);
    text.resize(text.size() - 40);  // no longer well-formed
    const auto read = reading::read(text, false, false);
    const auto* large = std::get_if<form_state::TooLarge>(&read.result);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->planned, reading::least_inputs(text));
    EXPECT_GT(large->planned, 2000u * 10u);
    // Asked for anyway, a text within the ceiling of that is read, and its
    // fault shows.
    std::string within = with_lines(600);
    within.resize(within.size() - 40);
    ASSERT_GT(reading::least_inputs(within), build::INPUT_LIMIT);
    ASSERT_LE(reading::least_inputs(within), build::ANYWAY_LIMIT);
    EXPECT_TRUE(
        std::holds_alternative<form_state::Failed>(reading::read(within, false, true).result));
}

// The lower bound never passes the count of the built form.
TEST(Reading, TheLeastCountStaysBelowThePlannedOne) {
    for (const std::string& text : {fixture::ubl1(), with_lines(1), with_lines(30),
                                    fixture::sample("cii/examples/CII_business_example_01.xml")}) {
        const auto m = fixture::model(text);
        ASSERT_NE(m.binding, nullptr);
        const std::size_t least = reading::least_inputs(text);
        EXPECT_GT(least, 0u);
        EXPECT_LE(least, build::planned_inputs(m.root, *m.binding));
    }
    EXPECT_EQ(reading::least_inputs("<nonsense/>"), 0u);
}

}  // namespace
