// Adding, removing, moving and renumbering lines through the apply pipeline,
// and the next free line identifier.

#include <tovik_commands/meta/lines/add_line.hpp>

#include "support.hpp"

namespace {

using namespace commands_test;

// The fixture with its line identifiers replaced (the fixture has two lines;
// more identifiers give copies of line 2).
std::string with_identifiers(const std::vector<std::string>& ids) {
    std::string text = fixture();
    const std::string first = "<cbc:ID>1</cbc:ID>\n    <cbc:InvoicedQuantity";
    const std::string second = "<cbc:ID>2</cbc:ID>\n    <cbc:InvoicedQuantity";
    const std::size_t line2 = text.find("<cac:InvoiceLine>", text.find(second) - 40);
    const std::size_t end = text.find("</Invoice>");
    const std::string line_text = text.substr(line2, end - line2);
    text.erase(line2, end - line2);
    for (std::size_t i = 1; i < ids.size(); ++i) {
        std::string copy = line_text;
        copy.replace(copy.find("<cbc:ID>2</cbc:ID>"), 18, "<cbc:ID>" + ids[i] + "</cbc:ID>");
        text.insert(text.find("</Invoice>"), copy);
    }
    text.replace(text.find(first), 18, "<cbc:ID>" + ids[0] + "</cbc:ID>");
    return text;
}

std::vector<std::string> identifiers(std::string_view text) {
    std::vector<std::string> out;
    for (const auto& line : read(text).lines) out.push_back(text_of(line.identifier));
    return out;
}

TEST(LinesOrder, NextLineIdentifier) {
    struct Case {
        std::vector<std::string> ids;
        const char* next;
    };
    const Case cases[] = {
        {{"1", "7", "A3"}, "8"},
        {{"+5", "0009"}, "10"},
        {{"-3", "x"}, "1"},
        {{" 12 ", "1 2", "+"}, "13"},
        {{"18446744073709551615", "3"}, "18446744073709551616"},
        {{"18446744073709551616", "4"}, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        auto next = tovik_commands::meta::add_line::next_line_identifier(with_identifiers(c.ids));
        ASSERT_TRUE(next) << next.error().message();
        EXPECT_EQ(*next, c.next);
    }
    auto unreadable = tovik_commands::meta::add_line::next_line_identifier("<nothing/>");
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().message(), "the document is no longer readable after the change");
}

Json line_args(const char* id, const char* category, Json rate) {
    return {{"identifier", id},     {"name", "Gadget"},         {"quantity", "3"}, {"unit", "C62"},
            {"net_price", "19.99"}, {"vat_category", category}, {"vat_rate", rate}};
}

TEST(LinesOrder, AddLineWritesACompleteLine) {
    auto out = apply(fixture(), "add_line", line_args(" 3 ", "S", "19"));
    ASSERT_TRUE(out.ok) << out.error;
    auto invoice = read(out.text);
    ASSERT_EQ(invoice.lines.size(), 3u);
    const auto& line = invoice.lines[2];
    EXPECT_EQ(text_of(line.identifier), "3");
    EXPECT_EQ(text_of(line.quantity), "3");
    EXPECT_EQ(text_of(line.quantity_unit), "C62");
    EXPECT_EQ(text_of(line.net_amount), "59.97");
    ASSERT_TRUE(line.price && line.vat && line.item);
    EXPECT_EQ(text_of(line.price->net_price), "19.99");
    EXPECT_EQ(text_of(line.vat->category_code), "S");
    EXPECT_EQ(text_of(line.vat->rate), "19");
    EXPECT_EQ(text_of(line.item->name), "Gadget");
    // The S 19 entry takes it; the totals follow.
    ASSERT_EQ(invoice.vat_breakdowns.size(), 2u);
    EXPECT_EQ(text_of(invoice.vat_breakdowns[0].taxable_amount), "159.97");
    EXPECT_EQ(text_of(invoice.vat_breakdowns[0].tax_amount), "30.39");
    EXPECT_EQ(text_of(invoice.totals->amount_due), "297.36");
}

TEST(LinesOrder, AddLineOpensAnEntryForANewCategory) {
    auto out = apply(fixture(), "add_line", line_args("3", "E", nullptr));
    ASSERT_TRUE(out.ok) << out.error;
    auto invoice = read(out.text);
    EXPECT_EQ(text_of(invoice.lines[2].vat->rate), "<absent>");
    ASSERT_EQ(invoice.vat_breakdowns.size(), 3u);
    EXPECT_EQ(text_of(invoice.vat_breakdowns[2].category_code), "E");
    EXPECT_EQ(text_of(invoice.vat_breakdowns[2].taxable_amount), "59.97");
    EXPECT_EQ(text_of(invoice.vat_breakdowns[2].tax_amount), "0.00");
}

TEST(LinesOrder, AddLineRefusals) {
    struct Case {
        Json arguments;
        const char* error;
    };
    const Case cases[] = {
        {line_args(" 2 ", "S", "19"), "line 2 is already there"},
        {line_args("3", "s", "19"), "\"s\" is on no list for BT-151"},
        {line_args("3", "  ", nullptr), "BT-151 is missing"},
        {line_args("3", "S", "19 %"), "BT-152 is not a number: \"19 %\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        auto out = apply(fixture(), "add_line", c.arguments);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, c.error);
    }
    Json big = line_args("3", "S", "19");
    big["quantity"] = "1000000000001";
    EXPECT_EQ(apply(fixture(), "add_line", big).error,
              "BT-129 is too large to work out: 1000000000001.00");
}

TEST(LinesOrder, AddLineSummary) {
    auto meta = tovik_commands::meta::Meta::from_tool("add_line", line_args("3", "S", "19"));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->headline(), "Add line 3");
    std::vector<std::string> items;
    for (const auto& item : meta->arguments()) items.push_back(item.text);
    EXPECT_EQ(items, (std::vector<std::string>{"Gadget", "3 C62", "19.99", "19 % (S)"}));
}

TEST(LinesOrder, MoveLine) {
    struct Case {
        const char* line;
        Json before;
        std::vector<std::string> order;  // empty: refused
    };
    const Case cases[] = {
        {"1", "3", {"2", "1", "3", "4"}},
        {"4", "2", {"1", "4", "2", "3"}},
        {"3", nullptr, {"1", "2", "4", "3"}},
        {"1", "2", {}},
        {"2", "2", {}},
        {"4", nullptr, {}},
    };
    const std::string base = with_identifiers({"1", "2", "3", "4"});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " before " + c.before.dump());
        auto out = apply(base, "move_line", {{"line", c.line}, {"before", c.before}});
        if (c.order.empty()) {
            EXPECT_FALSE(out.ok);
            EXPECT_EQ(out.error, std::string("line ") + c.line + " already stands there");
        } else {
            ASSERT_TRUE(out.ok) << out.error;
            EXPECT_EQ(identifiers(out.text), c.order);
        }
    }
    EXPECT_EQ(apply(base, "move_line", {{"line", "9"}}).error,
              "there is no line 9 — there is 1, 2, 3, 4");
}

TEST(LinesOrder, RemoveLineClosesTheEntryNothingFeeds) {
    auto out = apply(fixture(), "remove_line", {{"line", "2"}});
    ASSERT_TRUE(out.ok) << out.error;
    auto invoice = read(out.text);
    ASSERT_EQ(invoice.lines.size(), 1u);
    ASSERT_EQ(invoice.vat_breakdowns.size(), 1u);
    EXPECT_EQ(text_of(invoice.vat_breakdowns[0].rate), "19");
    EXPECT_EQ(text_of(invoice.totals->vat_total), "19.00");
    EXPECT_EQ(text_of(invoice.totals->amount_due), "119.00");
    auto last = apply(out.text, "remove_line", {{"line", "1"}});
    EXPECT_FALSE(last.ok);
    EXPECT_EQ(last.error, "Structure failed: Required");
}

TEST(LinesOrder, RenumberLines) {
    auto out = apply(with_identifiers({"10", "A", "10"}), "renumber_lines", Json::object());
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(identifiers(out.text), (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
