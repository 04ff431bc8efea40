#include <tovik_gui_next/parts/console.hpp>

#include "fixture.hpp"

#include <gtest/gtest.h>

using namespace ui_test;
using namespace tovik_gui_next::parts::console;
using action::Action;
using action::Term;
using tovik_gui_next::icon::Icon;

TEST(Fuzzy, WorkedExamples) {
    struct Case {
        const char* query;
        const char* text;
        bool matches;
        std::vector<std::size_t> positions;
        int score;
    };
    const Case cases[] = {
        {"inv", "Invoice number", true, {0, 1, 2}, 28},
        {"num", "Invoice number", true, {1, 9, 10}, -11},
        {"waehrung", "Rechnungswährung", true, {9, 10, 12, 13, 14, 15, 16}, 58},
        {"wahrung", "Rechnungswährung", true, {9, 10, 12, 13, 14, 15, 16}, 58},
        {"fusszeile", "Fußzeile", true, {0, 1, 2, 4, 5, 6, 7, 8}, 78},
        {"fuszeile", "Fußzeile", true, {0, 1, 2, 4, 5, 6, 7, 8}, 78},
        {"ae", "Rechnungswährung", false, {}, 0},
        {"x", "", false, {}, 0},
        {"", "", true, {}, 0},
        {"   ", "anything", true, {}, 0},
        {"bt", "BT-1 Invoice number", true, {0, 1}, 24},
        // Words match on their own, greedily: "num" takes the "n" of "Invoice".
        {"inv num", "Invoice number", true, {0, 1, 2, 9, 10}, 28 - 11},
    };
    for (const auto& c : cases) {
        const auto m = fuzzy::find(c.query, c.text);
        ASSERT_EQ(m.has_value(), c.matches) << c.query << " in " << c.text;
        if (!m) continue;
        EXPECT_EQ(m->positions, c.positions) << c.query << " in " << c.text;
        EXPECT_EQ(m->score, c.score) << c.query << " in " << c.text;
    }
    EXPECT_EQ(fuzzy::fold(U'Ä'), U'a');
    EXPECT_EQ(fuzzy::fold(U'ß'), U's');
    EXPECT_EQ(fuzzy::fold(U'Q'), U'q');
    EXPECT_EQ(fuzzy::fold(U'İ'), U'İ');  // its lower case is two characters
}

namespace {

Action entry(const char* label, std::vector<Term> terms = {},
             std::vector<std::string> keywords = {}) {
    Action a;
    a.label = label;
    return std::move(a).terms(std::move(terms)).keywords(std::move(keywords));
}

std::vector<std::string> order(std::string_view q, const std::vector<Action>& as) {
    std::vector<std::string> out;
    for (auto i : filter::matches(q, as)) out.push_back(as[i].label);
    return out;
}

}  // namespace

TEST(ConsoleRanking, IdentifierQueries) {
    const std::vector<Action> as = {
        entry("Set invoice number", {{"BT-1", "Invoice number", "Rechnungsnummer"}}),
        entry("Set note", {{"BT-10", "Buyer reference", std::nullopt}}),
        entry("Set payment terms", {{"BT-126", "Invoice line identifier", std::nullopt}}),
        entry("BT-1 lookalike", {{"BT-2", "Invoice issue date", std::nullopt}}),
    };
    for (const char* q : {"BT-1", "bt1", " bt-1 "}) {
        EXPECT_EQ(filter::rank(q, as[0])->score, 1000) << q;
        EXPECT_EQ(filter::rank(q, as[1])->score, 499) << q;
        EXPECT_EQ(filter::rank(q, as[2])->score, 498) << q;
        EXPECT_FALSE(filter::rank(q, as[3])) << q;
        EXPECT_EQ(filter::rank(q, as[0])->text, "BT-1 · Invoice number");
    }
    EXPECT_EQ(filter::by_identifier("bt291", {"BT-29-1", "Seller identifier", std::nullopt})->score,
              1000);
    EXPECT_EQ(
        filter::rank("bt2-91", entry("x", {{"BT-29-1", "Seller identifier", std::nullopt}}))->score,
        1000);
    // Not identifier queries: matched fuzzily through the term texts.
    const auto bt = filter::rank("bt", as[0]);
    ASSERT_TRUE(bt);
    EXPECT_EQ(bt->source, filter::Hit::Source::Term);
    EXPECT_EQ(bt->score, 21);
    EXPECT_TRUE(filter::rank("bt-", as[0]));
    EXPECT_FALSE(filter::rank("bt 1", entry("Set note", {{"BT-22", "Note", std::nullopt}})));
}

TEST(ConsoleRanking, SuggestionsFirstThenWeightThenLength) {
    std::vector<Action> as = {
        entry("Set invoice number", {{"BT-1", "Invoice number", std::nullopt}}),
        entry("Set buyer reference", {{"BT-10", "Buyer reference", std::nullopt}}),
    };
    as[1].reason_ = "The buyer reference is missing";
    EXPECT_EQ(order("bt1", as),
              (std::vector<std::string>{"Set buyer reference", "Set invoice number"}));
    EXPECT_EQ(order("", as),
              (std::vector<std::string>{"Set buyer reference", "Set invoice number"}));
    // Equal weight while typing: the shorter label first; blank: the caller's order.
    std::vector<Action> same = {entry("Add line item"), entry("Add line")};
    EXPECT_EQ(order("add", same), (std::vector<std::string>{"Add line", "Add line item"}));
    EXPECT_EQ(order(" ", same), (std::vector<std::string>{"Add line item", "Add line"}));
    // Boost counts only while typing.
    std::vector<Action> boosted = {entry("Add note"), entry("Add note")};
    boosted[1].boost = 12;
    EXPECT_EQ(filter::matches("add", boosted), (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(filter::matches("", boosted), (std::vector<std::size_t>{0, 1}));
    // One character: labels only; keywords from two characters on.
    const Action kw = entry("Set currency", {}, {"set_document_currency", "waehrung"});
    EXPECT_FALSE(filter::rank("w", kw));
    const auto hit = filter::rank("waeh", kw);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->source, filter::Hit::Source::Keyword);
    EXPECT_EQ(hit->text, "waehrung");
    EXPECT_TRUE(hit->positions.empty());
    // German names of terms answer too, shown with the English name.
    const Action de =
        entry("Set currency", {{"BT-5", "Invoice currency code", "Rechnungswährung"}});
    const auto g = filter::rank("waehrung", de);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->text, "BT-5 · Invoice currency code");
    EXPECT_EQ(filter::step(0, 5, -1), 4u);
    EXPECT_EQ(filter::step(7, 5, 0), 2u);
    EXPECT_EQ(action::key_of("n", true), action::Key::Down);
    EXPECT_EQ(action::key_of("n", false), std::nullopt);
    EXPECT_EQ(action::key_of("Enter", false), std::nullopt);
}

namespace {

std::vector<Action> catalogue() {
    std::vector<Action> as;
    Action number = entry("Set invoice number", {{"BT-1", "Invoice number", "Rechnungsnummer"}},
                          {"set_invoice_number"});
    number.group = "Header";
    number.icon = Icon::Asterisk;
    number.hint_ = "Sets the invoice's own number.";
    Action date = entry("Set issue date", {{"BT-2", "Invoice issue date", std::nullopt}});
    date.group = "Header";
    Action line = entry("Add line", {{"BG-25", "Invoice line", std::nullopt}});
    line.group = "Lines";
    line.keys = {"Ctrl", "L"};
    Action buyer = entry("Set buyer reference", {{"BT-10", "Buyer reference", std::nullopt}});
    buyer.group = "Header";
    buyer.icon = Icon::User;
    buyer.reason_ = "XRechnung needs it";
    as.push_back(std::move(number));
    as.push_back(std::move(date));
    as.push_back(std::move(line));
    as.push_back(std::move(buyer));
    return as;
}

}  // namespace

TEST(ConsoleRender, NextFirstGroupsAndHighlightedLetters) {
    Ui ui;
    const Tokens t = ui.tokens();
    Console c = Console::make("console", catalogue());
    c.open = true;
    Element panel = ui.render(std::move(c));
    // search line, divider, list, aim line
    ASSERT_EQ(panel.children.size(), 4u);
    EXPECT_EQ(panel.children[0].children.back().all_text(), "4 commands");
    const Element& list = panel.children[2];
    ASSERT_EQ(list.children.size(), 4u + 3u);
    EXPECT_TRUE(near(*list.children[0].style.text_colour, t.accent));  // "NEXT" in accent
    EXPECT_EQ(list.children[1].id, "console-row-0");
    EXPECT_TRUE(near(*list.children[1].children[0].children[0].style.text_colour,
                     t.accent));  // suggestion icon
    EXPECT_EQ(list.children[1].children[2].all_text(), "XRechnung needs it");
    EXPECT_TRUE(near(*list.children[2].style.text_colour, t.text[3]));  // "HEADER"
    EXPECT_EQ(list.children[5].id, "");                                 // "LINES"
    // The aim line describes the highlighted entry (the suggestion) with its term chips.
    EXPECT_EQ(panel.children[3].all_text(), "BT-10");

    // Typing: the suggestion keeps its "Next" heading, other groups are not shown,
    // and the matched letters of a label hit are drawn in accent.
    Console typed = Console::make("console", catalogue()).query("set");
    typed.open = true;
    typed.selected = 7;  // beyond the hits: taken modulo their number
    const auto hits = filter::found("set", catalogue());
    ASSERT_EQ(hits.size(), 3u);
    Element p2 = ui.render(std::move(typed));
    const Element& l2 = p2.children[2];
    EXPECT_EQ(l2.children[0].all_text(), "NEXT");
    ASSERT_EQ(l2.children.size(), hits.size() + 1);
    const std::size_t sel = 7 % hits.size();
    EXPECT_TRUE(near(*l2.children[1 + sel].style.background, t.selected_fill()));
    EXPECT_EQ(p2.children[0].children.back().all_text(), std::to_string(hits.size()) + " of 4");

    Console one = Console::make("console", catalogue()).query("inv");
    one.open = true;
    Element p3 = ui.render(std::move(one));
    const Element& row = p3.children[2].children[0];
    EXPECT_EQ(row.id, "console-row-0");
    const Element& spans = row.children[1].children[0];
    std::string accented, plain;
    for (const auto& span : spans.children)
        (near(*span.style.text_colour, t.accent) ? accented : plain) += span.all_text();
    EXPECT_EQ(accented, "inv");
    EXPECT_EQ(plain, "Set oice number");
    EXPECT_EQ(spans.children.size(), 5u);  // "Set ", "i", "n", "v", "oice number"
}

TEST(ConsoleRender, PickAimAndOpenHandlers) {
    Ui ui(false, {800, 600});
    std::vector<std::size_t> picks, aims;
    int opened = 0;
    auto show = [&](bool with_open) {
        ui.show([&, with_open](Window&, App&) {
            Console c = Console::make("cc", catalogue())
                            .query("set")
                            .on_pick([&](std::size_t i, Window&, App&) { picks.push_back(i); })
                            .on_aim([&](std::size_t i, Window&, App&) { aims.push_back(i); });
            c.open = true;
            if (with_open) c.on_open_ = [&](const ClickEvent&, Window&, App&) { ++opened; };
            return div().items(Align::Start).child(std::move(c).into_element());
        });
    };
    show(true);
    const auto m = filter::matches("set", catalogue());
    ui.window.mouse_move(ui.centre("cc-row-2"));
    ui.window.click(ui.centre("cc-row-2"));
    EXPECT_EQ(aims, (std::vector<std::size_t>{2}));
    EXPECT_EQ(picks, (std::vector<std::size_t>{m[2]}));
    ui.window.click(ui.centre("cc-line"));
    EXPECT_EQ(opened, 1);
    show(false);
    EXPECT_EQ(ui.window.tree().find("cc-line"), nullptr);
}

TEST(ConsoleRender, CheckLineAndRing) {
    Ui ui;
    const Tokens t = ui.tokens();
    auto with = [&](std::optional<Preflight> p) {
        return ui.render(Console::make("c", catalogue()).preflight(std::move(p)));
    };
    auto ring_of = [](const Element& panel) {
        return *panel.children[0].children[0].children[0].style.background;
    };
    Element bare = with(std::nullopt);
    EXPECT_EQ(bare.children.size(), 1u);  // the search line alone, no divider
    EXPECT_EQ(bare.style.width, percent(100));
    EXPECT_EQ(bare.style.radius, Corners::all(10));
    Console floating = Console::make("c", catalogue());
    floating.floating = true;
    Element fl = ui.render(std::move(floating));
    EXPECT_EQ(fl.style.width, px(560));
    EXPECT_EQ(fl.style.radius, Corners::all(12));
    EXPECT_TRUE(near(fl.style.border_colour, t.edge(0.12f)));
    EXPECT_TRUE(near(ring_of(bare), t.text[3]));
    Element clean = with(Preflight{Preflight::Counts{0, 0, 0}});
    ASSERT_EQ(clean.children.size(), 3u);
    EXPECT_TRUE(near(ring_of(clean), t.success));
    EXPECT_EQ(clean.children[2].all_text(), "nothing left to answer");
    EXPECT_TRUE(near(*clean.children[2].children[0].style.text_colour, t.success));
    Element broken = with(Preflight{Preflight::Counts{2, 1, 1}});
    EXPECT_TRUE(near(ring_of(broken), t.danger));
    EXPECT_EQ(broken.children[2].all_text(), "2 fixed 1 broken 1 finding still open");
    EXPECT_EQ(with(Preflight{Preflight::Counts{0, 0, 3}}).children[2].all_text(),
              "3 findings still open");
    EXPECT_TRUE(near(ring_of(with(Preflight{Preflight::Checking{}})), t.second_accent));
    EXPECT_EQ(with(Preflight{Preflight::Checking{}}).children[2].all_text(),
              "Checking what this would leave…");
    Element warn = with(Preflight{Preflight::Warning{"The date is not valid."}});
    EXPECT_TRUE(near(ring_of(warn), t.warning));
    EXPECT_EQ(warn.children[2].style.min_height, px(40));
    EXPECT_TRUE(near(ring_of(with(Preflight{Preflight::Note{"Fill in the date"}})), t.text[3]));
    EXPECT_FALSE(count(0, "fixed", t.success, Icon::CircleCheck));
    // Open: the arguments hide, the run control stays; the ring is faint.
    Console open = Console::make("c", catalogue())
                       .preflight(Preflight{Preflight::Counts{0, 1, 0}})
                       .arguments(div().with_id("args"))
                       .run(div().with_id("run"))
                       .sentence("Set the number to 7");
    open.open = true;
    Element o = ui.render(std::move(open));
    EXPECT_TRUE(near(ring_of(o), t.text[3]));
    EXPECT_EQ(o.find("args"), nullptr);
    EXPECT_NE(o.find("run"), nullptr);
    Console composing = Console::make("c", catalogue())
                            .picked(catalogue()[2])
                            .arguments(div().with_id("args"))
                            .run(div().with_id("run"))
                            .sentence("Add a line");
    composing.focused = true;
    Element comp = ui.render(std::move(composing));
    EXPECT_NE(comp.find("args"), nullptr);
    EXPECT_TRUE(near(comp.style.border_colour, t.accent.with_alpha(0.55f)));
    EXPECT_NE(comp.children[0].all_text().find("Add line"), std::string::npos);  // the picked chip
    EXPECT_EQ(comp.children.back().all_text(), "Add a line");
    // With a picked entry in a narrow console the placeholder is cut, not pushed over the count.
    ui.show([&](Window&, App&) {
        return div()
            .items(Align::Start)
            .child(div().w(px(300)).child(
                Console::make("n", catalogue()).picked(catalogue()[0]).into_element()));
    });
    const Element& line = ui.window.tree().children[0].children[0].children[0];
    const Element& field = line.children[2];
    const Element& count_box = line.children[3];
    EXPECT_LE(field.children.back().bounds.right(), count_box.bounds.left() + 0.01f);
}

TEST(ConsoleRender, EmptyListAndCountsFollowTheTypedQuery) {
    Ui ui;
    const Tokens t = ui.tokens();
    Console none = Console::make("c", catalogue()).query("zzzz");
    none.open = true;
    Element p = ui.render(std::move(none));
    EXPECT_EQ(p.children[0].children.back().all_text(), "0 of 4");
    ASSERT_EQ(p.children[2].children.size(), 1u);
    EXPECT_TRUE(near(*p.children[2].children[0].style.text_colour, t.text[2]));
    EXPECT_EQ(p.children[3].all_text(), "");  // an empty aim line
    Console blanks = Console::make("c", catalogue()).query("  ");
    blanks.open = true;
    Element b = ui.render(std::move(blanks));
    EXPECT_EQ(b.children[0].children.back().all_text(), "4 of 4");
    EXPECT_EQ(b.children[2].children.size(), 7u);  // still headed as for a blank query
}
