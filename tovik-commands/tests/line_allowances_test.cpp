// The line allowance and charge actions through the apply pipeline.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support.hpp"

namespace {

using commands_test::apply;
using commands_test::fixture;
using commands_test::Json;
using commands_test::read;
using commands_test::text_of;

Json added(std::string_view line, std::string_view amount) {
    return Json{{"line", line}, {"amount", amount}};
}

// Two allowances of 10 and 5 on line 1 (net 100 - 15 = 85).
std::string two_allowances() {
    auto first = apply(fixture(), "add_line_allowance", added("1", "10"));
    EXPECT_TRUE(first.ok) << first.error;
    auto second = apply(first.text, "add_line_allowance",
                        Json{{"line", "1"}, {"amount", "5"}, {"reason", "Rabatt"}});
    EXPECT_TRUE(second.ok) << second.error;
    return second.text;
}

TEST(LineAllowances, AddWritesTheValuesAndTheLineNet) {
    struct Case {
        std::string_view tool, amount, written, net;
    };
    const Case cases[] = {
        {"add_line_allowance", "12.345", "12.35", "87.65"},
        {"add_line_allowance", " 7 ", "7.00", "93.00"},
        {"add_line_allowance", "-5", "-5.00", "105.00"},
        {"add_line_charge", "7", "7.00", "107.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + std::string(c.amount));
        auto out = apply(fixture(), c.tool, added("1", c.amount));
        ASSERT_TRUE(out.ok) << out.error;
        const auto invoice = read(out.text);
        const auto& line = invoice.lines.at(0);
        const auto& amount =
            c.tool == "add_line_charge" ? line.charges.at(0).amount : line.allowances.at(0).amount;
        EXPECT_EQ(text_of(amount), c.written);
        EXPECT_EQ(text_of(line.net_amount), c.net);
        EXPECT_EQ(text_of(invoice.lines.at(1).net_amount), "100.00");
    }
}

TEST(LineAllowances, AddWritesOptionalValuesUnrelated) {
    auto out = apply(fixture(), "add_line_charge",
                     Json{{"line", "2"},
                          {"amount", "5"},
                          {"base_amount", "100"},
                          {"percentage", "10"},
                          {"reason", "  "},
                          {"reason_code", " FC "}});
    ASSERT_TRUE(out.ok) << out.error;
    const auto charge = read(out.text).lines.at(1).charges.at(0);
    EXPECT_EQ(text_of(charge.amount), "5.00");
    EXPECT_EQ(text_of(charge.base_amount), "100.00");
    EXPECT_EQ(text_of(charge.percentage), "10");
    EXPECT_EQ(text_of(charge.reason), "<absent>");
    EXPECT_EQ(text_of(charge.reason_code), "FC");
}

TEST(LineAllowances, Refusals) {
    const std::string two = two_allowances();
    struct Case {
        std::string_view text_name;
        std::string_view tool;
        Json arguments;
        std::string_view message;
    };
    const Case cases[] = {
        {"fixture", "add_line_allowance", added("1", "   "), "BT-136 is missing"},
        {"fixture", "add_line_charge", added("1", ""), "BT-141 is missing"},
        {"fixture", "add_line_allowance", added("1", "1000000000000.005"),
         "BT-136 is too large to work out: 1000000000000.01"},
        {"fixture", "add_line_allowance", added("1", "ten"), R"(BT-136 is not a number: "ten")"},
        {"two", "set_line_allowance", Json{{"line", "1"}, {"at", 2}, {"amount", "1"}},
         "the line has no allowance 2"},
        {"two", "remove_line_allowance", Json{{"line", "1"}, {"at", 2}},
         "the line has no allowance 2"},
        {"two", "remove_line_charge", Json{{"line", "1"}, {"at", 0}}, "the line has no charge 0"},
        {"fixture", "set_line_charge", Json{{"line", "1"}, {"at", 0}, {"amount", "1"}},
         "the line has no charge 0"},
        {"two", "set_line_allowance",
         Json{{"line", "1"}, {"at", 0}, {"amount", "1"}, {"base_amount", "ten"}}, ""},
        {"two", "remove_line_allowance", Json{{"line", "9"}, {"at", 0}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments.dump());
        auto out = apply(c.text_name == "two" ? two : fixture(), c.tool, c.arguments);
        ASSERT_FALSE(out.ok);
        if (!c.message.empty()) {
            EXPECT_EQ(out.error, c.message);
        }
    }
}

TEST(LineAllowances, SetChangesOneByPosition) {
    auto out = apply(two_allowances(), "set_line_allowance",
                     Json{{"line", "1"},
                          {"at", 1},
                          {"amount", "20"},
                          {"base_amount", "200"},
                          {"percentage", "2.50"},
                          {"reason", "Treue"}});
    ASSERT_TRUE(out.ok) << out.error;
    auto line = read(out.text).lines.at(0);
    EXPECT_EQ(text_of(line.allowances.at(0).amount), "10.00");
    EXPECT_EQ(text_of(line.allowances.at(1).amount), "20.00");
    EXPECT_EQ(text_of(line.allowances.at(1).base_amount), "200.00");
    EXPECT_EQ(text_of(line.allowances.at(1).percentage), "2.50");
    EXPECT_EQ(text_of(line.allowances.at(1).reason), "Treue");
    EXPECT_EQ(text_of(line.net_amount), "70.00");

    // Empty texts take values out; absent ones leave them.
    auto emptied = apply(out.text, "set_line_allowance",
                         Json{{"line", "1"},
                              {"at", 1},
                              {"amount", "20"},
                              {"base_amount", ""},
                              {"percentage", nullptr},
                              {"reason", ""},
                              {"reason_code", "95"}});
    ASSERT_TRUE(emptied.ok) << emptied.error;
    line = read(emptied.text).lines.at(0);
    EXPECT_EQ(text_of(line.allowances.at(1).base_amount), "<absent>");
    EXPECT_EQ(text_of(line.allowances.at(1).percentage), "2.50");
    EXPECT_EQ(text_of(line.allowances.at(1).reason), "<absent>");
    EXPECT_EQ(text_of(line.allowances.at(1).reason_code), "95");
}

TEST(LineAllowances, RemoveTakesOneOffAndMendsTheNet) {
    auto out = apply(two_allowances(), "remove_line_allowance", Json{{"line", "1"}, {"at", 0}});
    ASSERT_TRUE(out.ok) << out.error;
    auto line = read(out.text).lines.at(0);
    ASSERT_EQ(line.allowances.size(), 1u);
    EXPECT_EQ(text_of(line.allowances.at(0).amount), "5.00");
    EXPECT_EQ(text_of(line.net_amount), "95.00");

    auto charged = apply(fixture(), "add_line_charge", added("2", "3"));
    ASSERT_TRUE(charged.ok) << charged.error;
    auto uncharged = apply(charged.text, "remove_line_charge", Json{{"line", "2"}, {"at", 0}});
    ASSERT_TRUE(uncharged.ok) << uncharged.error;
    EXPECT_TRUE(read(uncharged.text).lines.at(1).charges.empty());
    EXPECT_EQ(text_of(read(uncharged.text).lines.at(1).net_amount), "100.00");
}

TEST(LineAllowances, HeadlinesAndChips) {
    using tovik_commands::meta::Meta;
    using Kind = tovik_commands::meta::action::Argument::Kind;
    struct Case {
        std::string_view tool;
        Json arguments;
        std::string_view headline;
        std::vector<std::string> chips;
    };
    const Case cases[] = {
        {"add_line_allowance",
         Json{{"line", "3"}, {"amount", " 5 "}, {"percentage", ""}, {"reason", " "}},
         "Give an allowance on line 3",
         {" 5 ", " %", " "}},
        {"add_line_charge",
         Json{{"line", "3"}, {"amount", "5"}, {"reason_code", "FC"}},
         "Add a charge on line 3",
         {"5", "FC"}},
        {"set_line_allowance",
         Json{{"line", "3"},
              {"at", 0},
              {"amount", "5"},
              {"percentage", " 10 "},
              {"reason", " "},
              {"reason_code", " 95 "}},
         "Change the allowance on line 3",
         {"5", "10 %", "95"}},
        {"set_line_charge",
         Json{{"line", "3"}, {"at", 0}, {"amount", "5"}, {"percentage", " "}},
         "Change the charge on line 3",
         {"5"}},
        {"remove_line_allowance",
         Json{{"line", "3"}, {"at", 0}},
         "Take the allowance off line 3",
         {"1. Nachlass"}},
        {"remove_line_charge",
         Json{{"line", "3"}, {"at", 1}},
         "Take the charge off line 3",
         {"2. Zuschlag"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        auto meta = Meta::from_tool(c.tool, c.arguments);
        ASSERT_TRUE(meta);
        EXPECT_EQ(meta->headline(), c.headline);
        const auto chips = meta->arguments();
        std::vector<std::string> texts;
        for (const auto& chip : chips) texts.push_back(chip.text);
        EXPECT_EQ(texts, c.chips);
        if (!c.tool.starts_with("remove")) {
            EXPECT_EQ(chips.at(0).kind, Kind::Amount);
        }
    }
}

}  // namespace

namespace {

TEST(LineAllowances, AnUnreadableStatedAmountBlocksTheLine) {
    std::string text = two_allowances();
    const std::string stated = R"(<cbc:Amount currencyID="EUR">10.00</cbc:Amount>)";
    const auto at = text.find(stated);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, stated.size(), R"(<cbc:Amount currencyID="EUR">lots</cbc:Amount>)");
    const std::pair<std::string_view, Json> calls[] = {
        {"add_line_charge", added("1", "1")},
        {"set_line_allowance", Json{{"line", "1"}, {"at", 0}, {"amount", "1"}}},
        {"remove_line_allowance", Json{{"line", "1"}, {"at", 0}}},
    };
    for (const auto& [tool, arguments] : calls) {
        auto out = apply(text, tool, arguments);
        ASSERT_FALSE(out.ok) << tool;
        EXPECT_EQ(out.error, R"(BT-136 is not a number: "lots")") << tool;
    }
}

}  // namespace

namespace {

std::string cii() {
    std::ifstream in(std::filesystem::path(TOVIK_TEST_DATA_DIR) / "header_small_cii.xml",
                     std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Line 1 of the CII fixture: 2 × 10.00 with an allowance of 5.00, net 15.00.
TEST(LineAllowances, CiiLineFollowsEachAction) {
    struct Case {
        std::string_view tool;
        Json arguments;
        std::string_view net;
        std::size_t allowances, charges;
    };
    const Case cases[] = {
        {"add_line_charge", added("1", "2.5"), "17.50", 1, 1},
        {"add_line_allowance", added("1", "1"), "14.00", 2, 0},
        {"set_line_allowance", Json{{"line", "1"}, {"at", 0}, {"amount", "8"}}, "12.00", 1, 0},
        {"remove_line_allowance", Json{{"line", "1"}, {"at", 0}}, "20.00", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        auto out = apply(cii(), c.tool, c.arguments);
        ASSERT_TRUE(out.ok) << out.error;
        const auto line = read(out.text).lines.at(0);
        EXPECT_EQ(text_of(line.net_amount), c.net);
        EXPECT_EQ(line.allowances.size(), c.allowances);
        EXPECT_EQ(line.charges.size(), c.charges);
    }
}

}  // namespace
