// Removing empty group instances through the apply pipeline.

#include "support.hpp"

namespace {

using namespace commands_test;

TEST(RemoveEmptyGroups, RemovesEmptyLineAllowancesAndKeepsFilledOnes) {
    auto filled = apply(fixture(), "add_line_allowance",
                        {{"line", "1"}, {"amount", "2"}, {"reason", "Early"}});
    ASSERT_TRUE(filled.ok) << filled.error;
    auto first = apply(filled.text, "add_instance", {{"key", "/BG-25[0]/BG-27"}});
    ASSERT_TRUE(first.ok) << first.error;
    auto second = apply(first.text, "add_instance", {{"key", "/BG-25[0]/BG-27"}});
    ASSERT_TRUE(second.ok) << second.error;
    ASSERT_EQ(read(second.text).lines[0].allowances.size(), 3u);
    auto out = apply(second.text, "remove_empty_instances", Json::object());
    ASSERT_TRUE(out.ok) << out.error;
    auto invoice = read(out.text);
    ASSERT_EQ(invoice.lines[0].allowances.size(), 1u);
    EXPECT_EQ(text_of(invoice.lines[0].allowances[0].reason), "Early");
    EXPECT_EQ(invoice.lines.size(), 2u);
}

TEST(RemoveEmptyGroups, NothingEmptyChangesNothing) {
    auto out = apply(fixture(), "remove_empty_instances", Json::object());
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.text, fixture());
}

}  // namespace
