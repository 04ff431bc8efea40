// Facts of a document and next-step suggestions.

#include <gtest/gtest.h>

#include <tovik_commands/facts.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/suggest.hpp>
#include <tovik_formats.hpp>

#include "support.hpp"

namespace {

using namespace tovik_commands;

std::string with(std::string text, const std::vector<std::pair<std::string, std::string>>& writes) {
    meta::Run run(std::move(text));
    for (const auto& [key, value] : writes) {
        auto done = run.set(key, value, meta::Subject::structure());
        if (!done) throw std::runtime_error(done.error().message());
    }
    return run.take_text();
}

std::string_view tool_of(const suggest::Offers& offers, const suggest::Suggestion& s) {
    return offers.tools[s.index]->name;
}

TEST(Facts, ReadFromASampleInvoice) {
    const auto text = commands_test::ubl_sample();
    auto facts = facts::Facts::read(text);
    auto invoice = tovik_formats::read(text)->invoice;
    EXPECT_EQ(facts.lines, invoice.lines.size());
    EXPECT_EQ(facts.total, "250.33");
    EXPECT_TRUE(facts.stated.contains("BT-1"));
    EXPECT_FALSE(facts.frame_line);
    EXPECT_TRUE(facts.placeholders.empty());
    EXPECT_EQ(facts.next_line, std::to_string(invoice.lines.size() + 0 + 1));

    // The rule of next_line_identifier: the largest 64-bit identifier has a
    // successor, a larger one does not count.
    auto big = facts::Facts::read(
        with(text, {{"/BG-25[0]/BT-126", "+18446744073709551615"}, {"/BG-25[1]/BT-126", "x"}}));
    EXPECT_EQ(big.next_line, "18446744073709551616");
    auto too_big = facts::Facts::read(
        with(text, {{"/BG-25[0]/BT-126", "+99999999999999999999"}, {"/BG-25[1]/BT-126", "x"}}));
    EXPECT_EQ(too_big.next_line, std::to_string(invoice.lines.size() + 1));

    auto unreadable = facts::Facts::read("<x/>");
    EXPECT_EQ(unreadable.next_line, "1");
    EXPECT_EQ(unreadable.lines, 0u);
    EXPECT_TRUE(unreadable.stated.empty());
}

TEST(Suggest, SkeletonLineAndPlaceholders) {
    const auto offers = suggest::Offers::make();
    ASSERT_EQ(offers.tools.size(), 117u);
    EXPECT_EQ(static_cast<int>(offers.tools.front()->family()), 1);
    const auto text = with(commands_test::ubl_sample(),
                           {{"/BT-1", "ENTWURF"}, {"/BG-25[0]/BT-126", " ENTWURF "}});
    auto facts = facts::Facts::read(text);
    EXPECT_EQ(facts.frame_line, "ENTWURF");
    ASSERT_FALSE(facts.placeholders.empty());
    EXPECT_EQ(facts.placeholders[0].first->id, "BT-1");
    auto suggestions = suggest::next(offers, facts);
    ASSERT_FALSE(suggestions.empty());
    EXPECT_LE(suggestions.size(), 5u);
    bool removal = false;
    for (const auto& s : suggestions) {
        if (tool_of(offers, s) == "remove_line") {
            removal = true;
            EXPECT_EQ(s.reason, "line `ENTWURF` is the empty frame's and has done its work");
        }
        EXPECT_EQ(s.reason.find("Invoice line identifier still says"), std::string::npos);
    }
    EXPECT_TRUE(removal);
}

TEST(Suggest, FindingsByRuleAndAtMostFive) {
    const auto offers = suggest::Offers::make();
    facts::Facts none = facts::Facts::read("<x/>");
    suggest::Findings findings;
    findings.rules = {
        {"lines need identifiers", "BR-21"}, {"again", "BR-21"}, {"unknown", "BR-999"}};
    auto s = suggest::next(offers, none, &findings);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(tool_of(offers, s[0]), "remove_empty_instances");
    EXPECT_EQ(s[0].reason, "lines need identifiers");
    for (int i = 0; i < 10; ++i) findings.rules.push_back({"r", "BR-CO-1" + std::to_string(i)});
    findings.rules.push_back({"x", "BR-24"});
    findings.rules.push_back({"y", "BR-CO-18"});
    findings.rules.push_back({"z", "BR-12"});
    EXPECT_LE(suggest::next(offers, none, &findings).size(), 5u);
}

}  // namespace
