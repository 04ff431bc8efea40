// Strings compared under white-space rules (XML Schema Part 2, 4.3.6: preserve,
// replace, collapse), as enumeration facets compare them: the comparison reads
// both texts in place and must give the order of their normalised copies for
// every pair of rules and every place a blank can stand.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tovik_xsd/datatypes.hpp"
#include "tovik_xsd/datatypes/compare.hpp"

namespace {

using namespace tovik_xsd::datatypes;

// The text as its rule makes it, through the copying normalisations.
std::string normalised_copy(std::string_view text, std::uint32_t ws) {
    std::string buffer;
    if (ws == WS_REPLACE) return std::string(whitespace_replace(text, buffer));
    if (ws == WS_COLLAPSE) return std::string(collapse_string(text, buffer));
    return std::string(text);
}

int compared_in_place(std::string_view x, std::uint32_t xws, std::string_view y,
                      std::uint32_t yws) {
    return compare::compare_values_internal(XS_STRING, nullptr, x, xws, XS_STRING, nullptr, y, yws);
}

int order_of_copies(std::string_view x, std::uint32_t xws, std::string_view y, std::uint32_t yws) {
    const int c = normalised_copy(x, xws).compare(normalised_copy(y, yws));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

struct RulePair {
    std::uint32_t x, y;
};
// Every pair but preserve with preserve, which compares for equality only.
constexpr RulePair RULE_PAIRS[] = {
    {WS_PRESERVE, WS_REPLACE}, {WS_PRESERVE, WS_COLLAPSE}, {WS_REPLACE, WS_PRESERVE},
    {WS_REPLACE, WS_REPLACE},  {WS_REPLACE, WS_COLLAPSE},  {WS_COLLAPSE, WS_PRESERVE},
    {WS_COLLAPSE, WS_REPLACE}, {WS_COLLAPSE, WS_COLLAPSE},
};

// The words "a" and "b" with each kind of blank run leading, between them and
// trailing, and a few texts that are prefixes of others.
std::vector<std::string> texts() {
    const std::string_view blanks[] = {" ", "\t", "\r", "\n", "  ", "\r\n", " \t\r\n "};
    std::vector<std::string> out = {"", "a", "ab", "a b", "a b c", "a\tb\tc", "b", " ", "\t\n"};
    for (std::string_view blank : blanks) {
        for (std::string_view lead : {std::string_view(), blank})
            for (std::string_view inner : {std::string_view(" "), blank})
                for (std::string_view trail : {std::string_view(), blank})
                    out.push_back(std::string(lead) + "a" + std::string(inner) + "b" +
                                  std::string(trail));
        out.push_back(std::string(blank));
        out.push_back("a" + std::string(blank));
        out.push_back(std::string(blank) + "b");
    }
    return out;
}

TEST(WhiteSpaceCompare, InPlaceReadingOrdersAsTheNormalisedCopies) {
    const auto all = texts();
    for (const auto& rules : RULE_PAIRS) {
        for (const auto& x : all) {
            for (const auto& y : all) {
                ASSERT_EQ(compared_in_place(x, rules.x, y, rules.y),
                          order_of_copies(x, rules.x, y, rules.y))
                    << "rules " << rules.x << "/" << rules.y << " x=" << testing::PrintToString(x)
                    << " y=" << testing::PrintToString(y);
            }
        }
    }
}

// The copies the table above trusts, pinned on the cases that tell the rules
// apart.
TEST(WhiteSpaceCompare, RulesFoldBlanksTheirOwnWay) {
    struct Row {
        const char* x;
        std::uint32_t xws;
        const char* y;
        std::uint32_t yws;
        int expected;
    };
    const Row rows[] = {
        {" a\t\r\nb ", WS_COLLAPSE, "a b", WS_PRESERVE, 0},
        {" a\t\r\nb ", WS_REPLACE, "a b", WS_PRESERVE, -1},  // " a..." against "a b"
        {"a\tb", WS_REPLACE, "a b", WS_PRESERVE, 0},
        {"a\r\nb", WS_REPLACE, "a  b", WS_PRESERVE, 0},
        {"a\r\nb", WS_REPLACE, "a b", WS_COLLAPSE, -1},  // "a  b": a space before "b"
        {"a\n", WS_COLLAPSE, "a", WS_PRESERVE, 0},
        {"a\n", WS_REPLACE, "a", WS_PRESERVE, 1},  // a proper prefix is less
        {"a", WS_PRESERVE, "a\t", WS_REPLACE, -1},
        {"\t", WS_COLLAPSE, "", WS_PRESERVE, 0},
        {"\t", WS_PRESERVE, "", WS_COLLAPSE, 1},
        {"a \t b", WS_COLLAPSE, "a\tb", WS_COLLAPSE, 0},
        {"a b", WS_COLLAPSE, "a\tc", WS_REPLACE, -1},
        {"a\tb", WS_PRESERVE, "a b", WS_COLLAPSE, -1},  // a tab sorts before a space
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(r.x)) + " vs " +
                     testing::PrintToString(std::string(r.y)));
        EXPECT_EQ(compared_in_place(r.x, r.xws, r.y, r.yws), r.expected);
        EXPECT_EQ(order_of_copies(r.x, r.xws, r.y, r.yws), r.expected);
    }
}

}  // namespace
