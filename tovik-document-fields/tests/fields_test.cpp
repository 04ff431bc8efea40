// The field editor: the control chosen for a term and its value, the numeric
// test, the values given back and the code-list entries.

#include <tovik_document_fields/fields.hpp>

#include <tovik_ui/window.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace tovik_document_fields;
using tovik_format_en16931::term_meta::TermMeta;

const TermMeta& term(std::string_view id) {
    for (const TermMeta* t : tovik_format_en16931::term_meta::root().terms())
        if (t->id == id) return *t;
    ADD_FAILURE() << "no term " << id;
    static const TermMeta none{};
    return none;
}

TEST(Fields, LooksNumeric) {
    for (std::string_view yes : {"", "-", "12", "-12,50", "12.", ".5", ","})
        EXPECT_TRUE(looks_numeric(yes)) << yes;
    for (std::string_view no : {"1.234,56", "1 000", "+5", "1e3", "--1", "١٢"})
        EXPECT_FALSE(looks_numeric(no)) << no;
}

TEST(Fields, KindFollowsTheTermAndItsValue) {
    struct Case {
        const char* term;
        const char* value;
        Kind kind;
    };
    const Case cases[] = {
        {"BT-112", "abc", Kind::Text},      {"BT-112", "", Kind::Number},
        {"BT-112", "-", Kind::Number},      {"BT-5", "EUR", Kind::Code},
        {"BT-5", "eur", Kind::Text},        {"BT-5", " EUR", Kind::Text},
        {"BT-5", "", Kind::Code},           {"BT-2", "2024-01-31", Kind::Date},
        {"BT-2", "20240131", Kind::Date},   {"BT-2", "31.01.2024", Kind::Text},
        {"BT-2", "2024-13-40", Kind::Date}, {"BT-1", "123", Kind::Text},
        {"BT-3", "389", Kind::Code},        {"BT-3", "527", Kind::Code},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kind_of(term(c.term), c.value), c.kind) << c.term << " " << c.value;
}

// A headless window for the controls.
struct Ui {
    struct Empty final : tovik_ui::View {
        tovik_ui::Element render(tovik_ui::Window&, tovik_ui::App&) override {
            return tovik_ui::div();
        }
    };
    tovik_ui::App app{std::make_shared<tovik_ui::FakeClock>(),
                      std::make_shared<tovik_ui::Platform>(),
                      std::make_shared<tovik_ui::FakeTextSystem>()};
    tovik_ui::Window& window = app.open_window(
        {400, 300}, [](tovik_ui::Window&, tovik_ui::App&) { return std::make_shared<Empty>(); });
    Editor make(const char* id, std::string_view value, EditorOptions options = {}) {
        return Editor::make(kind_of(term(id), value), term(id), value, options, window, app);
    }
};

TEST(Fields, ValuesGivenBack) {
    using tovik_format_en16931::date::DateStyle;
    Ui ui;
    // Blanks around it make the value plain text to `kind_of`; a view may still ask for a number.
    auto number = Editor::make(Kind::Number, term("BT-112"), " 12,5 ", {}, ui.window, ui.app);
    EXPECT_EQ(number.text(DateStyle::Hyphenated, ui.app), "12.5");
    const auto& input = std::get<Editor::Number>(number.control()).input;
    tovik_ui::TextInput::key(ui.app, input, {*tovik_ui::Keystroke::parse("a"), "a"});
    EXPECT_EQ(input->text(), " 12,5 ");

    auto date = ui.make("BT-2", "2024-01-31");
    EXPECT_EQ(date.text(DateStyle::Hyphenated, ui.app), "2024-01-31");
    EXPECT_EQ(date.text(DateStyle::Compact, ui.app), "20240131");
    EXPECT_EQ(std::get<Editor::Date>(date.control()).picker->text(), "31.01.2024");
    auto no_day = ui.make("BT-2", "2024-13-40");
    EXPECT_EQ(no_day.text(DateStyle::Hyphenated, ui.app), "");

    auto code = ui.make("BT-5", "");
    EXPECT_EQ(code.text(DateStyle::Hyphenated, ui.app), "");
    code.set_text("EUR", ui.window, ui.app);
    EXPECT_EQ(code.text(DateStyle::Hyphenated, ui.app), "EUR");
    code.set_text("QQQ", ui.window, ui.app);
    EXPECT_EQ(code.text(DateStyle::Hyphenated, ui.app), "");
    EXPECT_EQ(ui.make("BT-5", "EUR").text(DateStyle::Hyphenated, ui.app), "EUR");

    auto area = ui.make("BT-22", "a\nb\nc\nd\ne\nf\ng", {"", true});
    EXPECT_EQ(std::get<Editor::Area>(area.control()).input->rows(), 6u);
    auto short_area = ui.make("BT-22", "a", {"", true});
    EXPECT_EQ(std::get<Editor::Area>(short_area.control()).input->rows(), 1u);
    auto line = ui.make("BT-1", "\xC2\xA0 R-1 \t", {"Invoice number", false});
    EXPECT_EQ(line.text(DateStyle::Hyphenated, ui.app), "R-1");
    EXPECT_EQ(std::get<Editor::Line>(line.control()).input->placeholder(), "Invoice number");
}

// The date picker and the code select show their own placeholders while empty;
// a picked date or a chosen code takes their place.
TEST(Fields, DateAndCodeControlsShowTheirPlaceholders) {
    Ui ui;
    EditorOptions options;
    options.date_placeholder = "Date";
    options.code_placeholder = "Code";
    options.search_placeholder = "Code or name";
    const auto drawn = [&](const Editor& e) {
        return std::visit(
            [&](const auto& c) {
                using C = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<C, Editor::Date>)
                    return tovik_ui::date_picker(c.picker, ui.window, ui.app).all_text();
                else if constexpr (std::is_same_v<C, Editor::Code>)
                    return tovik_ui::select(c.select, ui.window, ui.app).all_text();
                else
                    return std::string("<not a choice>");
            },
            e.control());
    };
    struct Case {
        const char* term;
        const char* value;
        const char* shown;
    };
    const Case cases[] = {
        {"BT-2", "", "Date"},
        {"BT-2", "2024-01-31", "31.01.2024"},
        {"BT-5", "", "Code"},
        {"BT-5", "EUR", "EUR — Euro"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawn(ui.make(c.term, c.value, options)), c.shown) << c.term;
    const auto code = ui.make("BT-5", "", options);
    EXPECT_EQ(std::get<Editor::Code>(code.control()).select->search()->placeholder(),
              "Code or name");
    // Without them the controls stay blank, as before.
    EXPECT_EQ(drawn(ui.make("BT-2", "")), "");
    EXPECT_EQ(drawn(ui.make("BT-5", "")), "");
}

TEST(Fields, NumberInputTakesOnlyNumericEdits) {
    Ui ui;
    struct Case {
        const char* given;
        const char* typed;   // the text after typing it key by key
        const char* pasted;  // the text after pasting it whole
    };
    const Case cases[] = {{"1e5", "15", ""},     {"+1", "1", ""}, {"12,", "12,", "12,"},
                          {".5", ".5", ".5"},    {"-", "-", "-"}, {"--1", "-1", ""},
                          {"1,2,3", "1,23", ""}, {"x", "", ""},   {"-12,50", "-12,50", "-12,50"}};
    for (const Case& c : cases) {
        auto typed = ui.make("BT-112", "");
        const auto& input = std::get<Editor::Number>(typed.control()).input;
        for (const char* p = c.given; *p; ++p)
            tovik_ui::TextInput::key(ui.app, input, {*tovik_ui::Keystroke::parse("a"), {*p}});
        EXPECT_EQ(input->text(), c.typed) << c.given;

        auto pasted = ui.make("BT-112", "");
        const auto& target = std::get<Editor::Number>(pasted.control()).input;
        ui.app.platform().write_clipboard(c.given);
        tovik_ui::TextInput::key(ui.app, target, {*tovik_ui::Keystroke::parse("ctrl-v"), ""});
        EXPECT_EQ(target->text(), c.pasted) << c.given;
    }
}

TEST(Fields, DatesGoRoundThroughBothStyles) {
    using tovik_format_en16931::date::DateStyle;
    Ui ui;
    struct Case {
        const char* hyphenated;
        const char* compact;
        const char* shown;
    };
    const Case cases[] = {{"2024-01-31", "20240131", "31.01.2024"},
                          {"2024-02-29", "20240229", "29.02.2024"},
                          {"0999-12-01", "09991201", "01.12.0999"}};
    for (const Case& c : cases) {
        for (const char* given : {c.hyphenated, c.compact}) {
            auto editor = ui.make("BT-2", given);
            ASSERT_TRUE(std::holds_alternative<Editor::Date>(editor.control())) << given;
            EXPECT_EQ(editor.text(DateStyle::Hyphenated, ui.app), c.hyphenated);
            EXPECT_EQ(editor.text(DateStyle::Compact, ui.app), c.compact);
            EXPECT_EQ(std::get<Editor::Date>(editor.control()).picker->text(), c.shown);
            // Shown again from its own output, in the other style.
            editor.set_text(editor.text(DateStyle::Compact, ui.app), ui.window, ui.app);
            EXPECT_EQ(editor.text(DateStyle::Hyphenated, ui.app), c.hyphenated);
        }
    }
    auto editor = ui.make("BT-2", "2024-01-31");
    editor.set_text("2023-02-29", ui.window, ui.app);  // no such day: cleared
    EXPECT_EQ(editor.text(DateStyle::Hyphenated, ui.app), "");
}

// A date is typed as the field shows it or as the invoice writes it; the
// typing line's placeholder shows the field's form.
TEST(Fields, TypedDatesAreReadInTheShownAndTheInvoicesForm) {
    using tovik_format_en16931::date::DateStyle;
    Ui ui;
    struct Case {
        const char* typed;
        const char* taken;  // hyphenated, or empty when refused
    };
    const Case cases[] = {{"12.01.2015", "2015-01-12"}, {" 29.02.2024 ", "2024-02-29"},
                          {"2015-01-12", "2015-01-12"}, {"20150112", "2015-01-12"},
                          {"29.02.2023", ""},           {"1.2.2015", ""},
                          {"12.13.2015", ""},           {"12/01/2015", ""}};
    for (const Case& c : cases) {
        auto editor = ui.make("BT-2", "2015-01-09");
        const auto& picker = std::get<Editor::Date>(editor.control()).picker;
        tovik_ui::DatePicker::set_open(ui.app, picker, true);
        EXPECT_NE(tovik_ui::date_picker(picker, ui.window, ui.app).all_text().find("DD.MM.YYYY"),
                  std::string::npos);
        for (const char* p = c.typed; *p; ++p)
            tovik_ui::DatePicker::key(ui.app, picker, {*tovik_ui::Keystroke::parse("a"), {*p}});
        tovik_ui::DatePicker::key(ui.app, picker, {*tovik_ui::Keystroke::parse("enter"), ""});
        if (*c.taken) {
            EXPECT_EQ(editor.text(DateStyle::Hyphenated, ui.app), c.taken) << c.typed;
            EXPECT_EQ(picker->refusal(), "") << c.typed;
        } else {
            EXPECT_EQ(editor.text(DateStyle::Hyphenated, ui.app), "2015-01-09") << c.typed;
            EXPECT_EQ(picker->refusal().rfind("BT-2 is not a date: ", 0), 0u) << c.typed;
        }
    }
}

TEST(Fields, FocusHandleFollowsTheOpenSelect) {
    Ui ui;
    auto code = ui.make("BT-5", "EUR");
    const auto& select = std::get<Editor::Code>(code.control()).select;
    EXPECT_EQ(code.handle(ui.app), select->focus_handle());
    code.focus(ui.window, ui.app);
    EXPECT_TRUE(code.is_focused(ui.window, ui.app));
    tovik_ui::Select::set_open(ui.app, ui.window, select, true);
    EXPECT_EQ(code.handle(ui.app), select->search()->focus_handle());
    EXPECT_TRUE(code.is_focused(ui.window, ui.app));
    // Typing into the search field filters the entries by title.
    for (char c : std::string("euro"))
        tovik_ui::TextInput::key(ui.app, select->search(), {*tovik_ui::Keystroke::parse("a"), {c}});
    bool found = false;
    for (std::size_t i : select->matches()) found |= select->items()[i].title == "EUR — Euro";
    EXPECT_TRUE(found);

    auto line = ui.make("BT-1", "");
    EXPECT_FALSE(line.is_focused(ui.window, ui.app));
    line.focus(ui.window, ui.app);
    EXPECT_TRUE(line.is_focused(ui.window, ui.app));
    EXPECT_FALSE(code.is_focused(ui.window, ui.app));
}

// Code inputs over one list hold the same entries (made once), and a search
// in one of them leaves the others as they were.
TEST(Fields, CodeInputsShareTheirListsEntries) {
    Ui ui;
    auto seller = ui.make("BT-40", "DE");
    auto buyer = ui.make("BT-55", "FR");
    auto currency = ui.make("BT-5", "EUR");
    const auto& a = std::get<Editor::Code>(seller.control()).select;
    const auto& b = std::get<Editor::Code>(buyer.control()).select;
    const auto& c = std::get<Editor::Code>(currency.control()).select;
    EXPECT_EQ(a->items().data(), b->items().data());
    EXPECT_NE(a->items().data(), c->items().data());
    EXPECT_EQ(a->items().size(), CodeItem::list("BT-40").size());
    EXPECT_EQ(seller.text({}, ui.app), "DE");
    EXPECT_EQ(buyer.text({}, ui.app), "FR");
    tovik_ui::Select::set_open(ui.app, ui.window, a, true);
    for (char ch : std::string("germ"))
        tovik_ui::TextInput::key(ui.app, a->search(), {*tovik_ui::Keystroke::parse("a"), {ch}});
    EXPECT_LT(a->matches().size(), a->items().size());
    EXPECT_EQ(b->matches().size(), b->items().size());
}

// Lists prepared on other threads, while an editor is made, are those the
// code inputs show: the same entries as the term's code items, made once.
TEST(Fields, CodeListsPreparedAheadAreTheOnesCodeInputsShow) {
    Ui ui;
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < 3; ++i) threads.emplace_back([] { prepare_code_lists(); });
        auto early = ui.make("BT-5", "EUR");
        EXPECT_EQ(early.text({}, ui.app), "EUR");
    }
    struct Case {
        const char* term;
        const char* value;
    };
    for (const Case c : {Case{"BT-40", "DE"}, Case{"BT-5", "EUR"}, Case{"BT-3", "380"}}) {
        auto first = ui.make(c.term, c.value);
        auto second = ui.make(c.term, "");
        const auto& select = std::get<Editor::Code>(first.control()).select;
        EXPECT_EQ(select->items().data(),
                  std::get<Editor::Code>(second.control()).select->items().data())
            << c.term;
        const auto codes = CodeItem::list(c.term);
        ASSERT_EQ(select->items().size(), codes.size()) << c.term;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            EXPECT_EQ(select->items()[i].value, codes[i].code) << c.term;
            EXPECT_EQ(select->items()[i].title, codes[i].title()) << c.term;
        }
        EXPECT_EQ(first.text({}, ui.app), c.value);
    }
}

TEST(Fields, CodeItemsAreSharedPerListAndSearchable) {
    const auto countries_a = CodeItem::list("BT-40");
    const auto countries_b = CodeItem::list("BT-55");
    ASSERT_FALSE(countries_a.empty());
    EXPECT_EQ(countries_a.size(), countries_b.size());
    EXPECT_TRUE(CodeItem::list("BT-1").empty());
    const auto currencies = CodeItem::list("BT-5");
    auto eur = std::find_if(currencies.begin(), currencies.end(),
                            [](const CodeItem& c) { return c.code == "EUR"; });
    ASSERT_NE(eur, currencies.end());
    EXPECT_EQ(eur->title().rfind("EUR — ", 0), 0u);
    EXPECT_TRUE(eur->answers("euro"));
    EXPECT_TRUE(eur->answers("eur"));
    // A type code is shown by its name, the self-billed debit note as the others.
    const auto types = CodeItem::list("BT-3");
    for (const char* title :
         {"380 — Commercial invoice", "389 — Self-billed invoice", "527 — Self-billed debit note"})
        EXPECT_NE(std::find_if(types.begin(), types.end(),
                               [&](const CodeItem& c) { return c.title() == title; }),
                  types.end())
            << title;
}

}  // namespace
