// Amounts in the view's number format, argument summaries and edit lines.

#include <tovik_document_view_commands/words.hpp>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_due_date.hpp>
#include <tovik_commands/meta/lines/add_line.hpp>
#include <tovik_commands/meta/raw/set_field.hpp>
#include <tovik_xml_patch.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace {

namespace words = tovik_document_view_commands::words;
using Command = tovik_xml_patch::Command;

TEST(Words, AmountTextsReadAsCentsCuttingFurtherDecimals) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> cents;
    };
    const Case cases[] = {
        {"12", 1200},
        {"12.5", 1250},
        {"12.", 1200},
        {"1234.567", 123456},
        {"-3.456", -345},
        {" 7.05 ", 705},
        {"\xC2\xA0"
         "7.05\t",
         705},
        {"0.005", 0},
        {"-0.5", -50},
        {"92233720368547758.07", std::numeric_limits<std::int64_t>::max()},
        {".5", std::nullopt},
        {"-", std::nullopt},
        {"1,50", std::nullopt},
        {"+5", std::nullopt},
        {"\xE2\x88\x92"
         "5",
         std::nullopt},
        {"1e3", std::nullopt},
        {"12.5.0", std::nullopt},
        {"", std::nullopt},
        {"92233720368547758.08", std::nullopt},
        {"12345678901234567890", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(words::cents(c.text), c.cents) << c.text;
}

TEST(Words, CentsAreWrittenWithGroupsCommaAndTheMinusSign) {
    struct Case {
        std::int64_t cents;
        const char* sign;
        const char* shown;
    };
    const Case cases[] = {
        {0, "", "0,00"},
        {5, "", "0,05"},
        {99900, "", "999,00"},
        {100000, "", "1.000,00"},
        {123456789, "", "1.234.567,89"},
        {-100, "",
         "\xE2\x88\x92"
         "1,00"},
        {1200, "+", "+12,00"},
        {-350, "+",
         "\xE2\x88\x92"
         "3,50"},
        {std::numeric_limits<std::int64_t>::min(), "",
         "\xE2\x88\x92"
         "92.233.720.368.547.758,08"},
    };
    for (const auto& c : cases) EXPECT_EQ(words::write(c.cents, c.sign), c.shown) << c.cents;
}

TEST(Words, MoneyShowsAmountsAndLeavesOtherTextsAsWritten) {
    EXPECT_EQ(words::money("1234.5"), "1.234,50");
    EXPECT_EQ(words::money("-0.005"), "0,00");
    EXPECT_EQ(words::money("1000000000000000"), "1.000.000.000.000.000,00");
    EXPECT_EQ(words::money("  abc "), "abc");
    EXPECT_EQ(words::money("12345678901234567890"), "12345678901234567890");
}

TEST(Words, AmountArgumentsCarryTheEuroSign) {
    using tovik_commands::meta::add_line::AddLine;
    const tovik_commands::meta::Meta line(AddLine{"3", "Chair", "2", "C62", "1234.5", "S", "19"});
    EXPECT_EQ(words::arguments(line),
              (std::vector<std::string>{"Chair", "2 C62", "1.234,50 \xE2\x82\xAC", "19 % (S)"}));
    const tovik_commands::meta::Meta odd(AddLine{"3", "Chair", "2", "C62", "abc", "E", {}});
    EXPECT_EQ(words::arguments(odd),
              (std::vector<std::string>{"Chair", "2 C62", "abc \xE2\x82\xAC", "E"}));
}

// Whatever command carries a huge value, its summaries cite it by its start
// and length, a plain text as much as an amount.
TEST(Words, EveryArgumentCitesAHugeValue) {
    using namespace tovik_commands::meta;
    const std::string huge(1'000'000, '7');
    const Meta commands[] = {
        Meta(set_field::SetField{"/BT-1", huge}),
        Meta(set_field::SetField{"/BG-25[0]/BT-146", huge}),
        Meta(set_due_date::SetDueDate{huge}),
        Meta(add_line::AddLine{"3", huge, "2", "C62", huge, "S", "19"}),
    };
    for (const Meta& command : commands) {
        SCOPED_TRACE(command.headline());
        std::size_t cited = 0;
        for (const auto& summary : words::arguments(command)) {
            EXPECT_LT(summary.size(), 300u) << summary.substr(0, 40);
            if (summary.find("(1000000 characters)") != std::string::npos ||
                summary.find("(1000007 characters)") != std::string::npos)
                ++cited;
        }
        EXPECT_GE(cited, 1u);
    }
}

TEST(Words, EditCommandsInOneLine) {
    EXPECT_EQ(words::edit(Command{Command::SetValue{"/BT-1", "R-1"}}), "/BT-1 = R-1");
    EXPECT_EQ(words::edit(Command{Command::CreateInstance{"/BG-25"}}), "+ /BG-25");
    EXPECT_EQ(words::edit(Command{Command::MoveInstance{"/BG-25[1]", 3}}),
              "/BG-25[1] \xE2\x86\x92 3");
    EXPECT_EQ(words::edit(Command{Command::DeleteValue{"/BT-22"}}), "\xE2\x88\x92 /BT-22");
    EXPECT_EQ(words::edit(Command{Command::DeleteInstance{"/BG-25[0]"}}), "\xE2\x88\x92 /BG-25[0]");
}

}  // namespace
