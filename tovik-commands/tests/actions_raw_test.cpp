// The raw-structure actions on the sample invoices, through the pipeline.

#include <gtest/gtest.h>

#include <tovik_commands/meta.hpp>
#include <tovik_formats.hpp>

#include "support.hpp"

namespace {

using namespace tovik_commands::meta;
using commands_test::meta;
using Json = nlohmann::ordered_json;

TEST(RawActions, SetFieldWritesAndRefuses) {
    for (const std::string& text : {commands_test::ubl_sample(), commands_test::cii_sample()}) {
        auto written = tovik_commands::meta::apply(
            text, meta("set_field", Json{{"key", " /BT-1 "}, {"text", " N-77 "}}));
        ASSERT_TRUE(written) << written.error().message();
        EXPECT_EQ(tovik_formats::read(written->text)->invoice.number->text, "N-77");
        ASSERT_EQ(written->effect.steps.size(), 1u);
        EXPECT_EQ(written->effect.steps[0].subject, Subject::given("BT-1"));
        EXPECT_EQ(written->effect.edit().size(), 1u);

        struct Case {
            const char* key;
            const char* text;
            const char* message;
        };
        const Case refusals[] = {
            {"/BG-22/BT-112", "1", "BT-112 is worked out by the invoice itself"},
            {" /BG-25[0] ", "1", "/BG-25[0] names no field of the model"},
            {"/BT-2", "2023-02-29", "BT-2 is not a date: \"2023-02-29\""},
            {"/BT-2", "20240230", "BT-2 is not a date: \"20240230\""},
        };
        for (const auto& c : refusals) {
            auto refused = tovik_commands::meta::apply(
                text, meta("set_field", Json{{"key", c.key}, {"text", c.text}}));
            ASSERT_FALSE(refused) << c.key;
            EXPECT_EQ(refused.error().message(), c.message);
        }
        EXPECT_TRUE(tovik_commands::meta::apply(
            text, meta("set_field", Json{{"key", "/BG-22/BT-113"}, {"text", "1.00"}})));
    }
}

TEST(RawActions, DatesAreWrittenInTheSyntaxStyle) {
    for (const auto& given : {"2024-02-29", "20240229"}) {
        auto ubl =
            tovik_commands::meta::apply(commands_test::ubl_sample(),
                                        meta("set_field", Json{{"key", "/BT-2"}, {"text", given}}));
        ASSERT_TRUE(ubl) << ubl.error().message();
        EXPECT_NE(ubl->text.find("<cbc:IssueDate>2024-02-29</cbc:IssueDate>"), std::string::npos);
        auto cii =
            tovik_commands::meta::apply(commands_test::cii_sample(),
                                        meta("set_field", Json{{"key", "/BT-2"}, {"text", given}}));
        ASSERT_TRUE(cii) << cii.error().message();
        EXPECT_EQ(tovik_formats::read(cii->text)->invoice.issue_date->text, "20240229");
    }
}

TEST(RawActions, EmptyTextRemovesTheValue) {
    auto removed = tovik_commands::meta::apply(
        commands_test::ubl_sample(), meta("set_field", Json{{"key", "/BT-10"}, {"text", "  "}}));
    ASSERT_TRUE(removed) << removed.error().message();
    EXPECT_FALSE(tovik_formats::read(removed->text)->invoice.buyer_reference);
}

TEST(RawActions, InstancesAreOpenedMovedAndRemoved) {
    const std::string text = commands_test::ubl_sample();
    const auto lines = tovik_formats::read(text)->invoice.lines.size();
    auto added = tovik_commands::meta::apply(text, meta("add_instance", Json{{"key", " /BG-25 "}}));
    ASSERT_TRUE(added) << added.error().message();
    EXPECT_EQ(tovik_formats::read(added->text)->invoice.lines.size(), lines + 1);
    const auto* created =
        std::get_if<tovik_xml_patch::Change::Created>(&added->effect.steps[0].change.value);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->key, "/BG-25[" + std::to_string(lines) + "]");

    auto moved = tovik_commands::meta::apply(
        text, meta("move_instance", Json{{"key", "/BG-25[1]"}, {"to", 0}}));
    ASSERT_TRUE(moved) << moved.error().message();
    auto before = tovik_formats::read(text)->invoice.lines;
    auto after = tovik_formats::read(moved->text)->invoice.lines;
    EXPECT_EQ(after[0].identifier->text, before[1].identifier->text);
    EXPECT_EQ(moved->effect.remap().size(), 1u);

    auto beyond = tovik_commands::meta::apply(
        text, meta("move_instance", Json{{"key", "/BG-25[1]"}, {"to", 999}}));
    EXPECT_FALSE(beyond);

    auto removed =
        tovik_commands::meta::apply(text, meta("remove_instance", Json{{"key", "/BG-25[0]"}}));
    ASSERT_TRUE(removed) << removed.error().message();
    EXPECT_EQ(tovik_formats::read(removed->text)->invoice.lines.size(), lines - 1);

    auto absent =
        tovik_commands::meta::apply(text, meta("remove_instance", Json{{"key", "/BG-10"}}));
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error().message(), "Structure failed: NotPresent");
}

// A key that names no term shows in the headline cited, not whole.
TEST(RawActions, HeadlineCitesAHugeKey) {
    const Meta field(set_field::SetField{"/" + std::string(1'000'000, 'K'), "x"});
    const std::string headline = field.headline();
    EXPECT_LT(headline.size(), 200u);
    EXPECT_NE(headline.find("(1000001 characters)"), std::string::npos) << headline;
}

}  // namespace
