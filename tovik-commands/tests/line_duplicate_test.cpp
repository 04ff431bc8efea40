// Copying a line through the apply pipeline.

#include "support.hpp"

namespace {

using namespace commands_test;

TEST(LineDuplicate, DuplicateCopiesEverythingUnderANewIdentifier) {
    auto first = apply(fixture(), "add_line_allowance",
                       {{"line", "1"}, {"amount", "2"}, {"reason", "Early"}});
    ASSERT_TRUE(first.ok) << first.error;
    auto second = apply(first.text, "add_line_allowance",
                        {{"line", "1"}, {"amount", "3"}, {"reason_code", "95"}});
    ASSERT_TRUE(second.ok) << second.error;
    auto out = apply(second.text, "duplicate_line", {{"line", "1"}, {"identifier", " 3 "}});
    ASSERT_TRUE(out.ok) << out.error;
    auto invoice = read(out.text);
    ASSERT_EQ(invoice.lines.size(), 3u);
    const auto& source = invoice.lines[0];
    const auto& copy = invoice.lines[2];
    EXPECT_EQ(text_of(copy.identifier), "3");
    EXPECT_EQ(text_of(copy.quantity), text_of(source.quantity));
    EXPECT_EQ(text_of(copy.quantity_unit), text_of(source.quantity_unit));
    EXPECT_EQ(text_of(copy.net_amount), text_of(source.net_amount));
    ASSERT_EQ(copy.allowances.size(), 2u);
    EXPECT_EQ(text_of(copy.allowances[0].amount), "2.00");
    EXPECT_EQ(text_of(copy.allowances[0].reason), "Early");
    EXPECT_EQ(text_of(copy.allowances[1].reason), "<absent>");
    EXPECT_EQ(text_of(copy.allowances[1].reason_code), "95");
    ASSERT_TRUE(copy.item && source.item);
    EXPECT_EQ(text_of(copy.item->name), text_of(source.item->name));
}

TEST(LineDuplicate, DuplicateRefusals) {
    EXPECT_EQ(apply(fixture(), "duplicate_line", {{"line", "1"}, {"identifier", " 2 "}}).error,
              "line 2 is already there");
    EXPECT_FALSE(apply(fixture(), "duplicate_line", {{"line", "9"}, {"identifier", "3"}}).ok);
}

}  // namespace

namespace {

using namespace commands_test;

TEST(LineDuplicate, DuplicateAndChangeOnCii) {
    const std::string cii = fixture("../header_small_cii.xml");
    ASSERT_FALSE(cii.empty());
    auto copied = apply(cii, "duplicate_line", {{"line", "2"}, {"identifier", "3"}});
    ASSERT_TRUE(copied.ok) << copied.error;
    auto invoice = read(copied.text);
    ASSERT_EQ(invoice.lines.size(), 3u);
    EXPECT_EQ(text_of(invoice.lines[2].identifier), "3");
    EXPECT_EQ(text_of(invoice.lines[2].net_amount), text_of(invoice.lines[1].net_amount));
    auto changed = apply(copied.text, "set_document_allowance",
                         {{"at", 0}, {"amount", "7.5"}, {"vat_category", "S"}, {"reason", ""}});
    ASSERT_TRUE(changed.ok) << changed.error;
    auto after = read(changed.text);
    ASSERT_EQ(after.allowances.size(), 1u);
    EXPECT_EQ(text_of(after.allowances[0].amount), "7.50");
    EXPECT_EQ(text_of(after.allowances[0].reason), "<absent>");
}

}  // namespace
