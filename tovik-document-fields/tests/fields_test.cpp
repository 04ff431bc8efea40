// The field editor: the control chosen for a term and its value, the numeric
// test, the values given back and the code-list entries.

#include <tovik_document_fields/fields.hpp>

#include <gtest/gtest.h>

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
    };
    for (const Case& c : cases)
        EXPECT_EQ(kind_of(term(c.term), c.value), c.kind) << c.term << " " << c.value;
}

TEST(Fields, ValuesGivenBack) {
    using tovik_format_en16931::date::DateStyle;
    auto number = Editor::make(Kind::Number, term("BT-112"), " 12,5 ", {});
    EXPECT_EQ(number.text(DateStyle::Hyphenated), "12.5");
    auto& n = std::get<Number>(number.control());
    EXPECT_FALSE(n.edit("12,5a"));
    EXPECT_EQ(n.text, " 12,5 ");

    auto date = Editor::make(Kind::Date, term("BT-2"), "2024-01-31", {});
    EXPECT_EQ(date.text(DateStyle::Hyphenated), "2024-01-31");
    EXPECT_EQ(date.text(DateStyle::Compact), "20240131");
    EXPECT_EQ(std::get<DatePick>(date.control()).shown(), "31.01.2024");
    auto no_day = Editor::make(Kind::Date, term("BT-2"), "2024-13-40", {});
    EXPECT_EQ(no_day.text(DateStyle::Hyphenated), "");

    auto code = Editor::make(Kind::Code, term("BT-5"), "", {});
    EXPECT_EQ(code.text(DateStyle::Hyphenated), "");
    code.set_text("EUR");
    EXPECT_EQ(code.text(DateStyle::Hyphenated), "EUR");
    code.set_text("QQQ");
    EXPECT_EQ(code.text(DateStyle::Hyphenated), "");

    auto area = Editor::make(Kind::Text, term("BT-22"), "a\nb\nc\nd\ne\nf\ng", {"", true});
    EXPECT_EQ(std::get<Area>(area.control()).rows(), 6u);
    auto line = Editor::make(Kind::Text, term("BT-1"), "\xC2\xA0 R-1 \t", {});
    EXPECT_EQ(line.text(DateStyle::Hyphenated), "R-1");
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
}

}  // namespace
