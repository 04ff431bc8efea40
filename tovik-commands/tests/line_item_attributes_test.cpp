// Item attributes and item classifications of a line, applied through the
// pipeline on the small UBL invoice and on a CII invoice.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support.hpp"

namespace {

using commands_test::apply;
using commands_test::fixture;
using commands_test::Json;
using commands_test::read;
using commands_test::text_of;

// Applies the calls one after the other; fails the test on the first refusal.
std::string after(std::vector<std::pair<std::string, Json>> calls) {
    std::string text = fixture();
    for (auto& [tool, arguments] : calls) {
        auto out = apply(text, tool, arguments);
        EXPECT_TRUE(out.ok) << tool << ": " << out.error;
        if (!out.ok) return text;
        text = std::move(out.text);
    }
    return text;
}

Json attribute(std::string_view name, std::string_view value) {
    return Json{{"line", "1"}, {"name", name}, {"value", value}};
}
Json classification(std::string_view identifier, std::string_view scheme) {
    return Json{{"line", "1"}, {"identifier", identifier}, {"scheme", scheme}};
}

TEST(LineAttributes, AddCreatesOneAttributeWithHeadlineAndChip) {
    auto meta =
        tovik_commands::meta::Meta::from_tool("add_line_attribute", attribute("Colour", "red"));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->headline(), "Attach an attribute to line 1");
    ASSERT_EQ(meta->arguments().size(), 1u);
    EXPECT_EQ(meta->arguments()[0].text, "Colour: red");

    const auto invoice = read(after({{"add_line_attribute", attribute(" Colour ", " red ")}}));
    ASSERT_TRUE(invoice.lines[0].item);
    const auto& attributes = invoice.lines[0].item->attributes;
    ASSERT_EQ(attributes.size(), 1u);
    EXPECT_EQ(text_of(attributes[0].name), "Colour");
    EXPECT_EQ(text_of(attributes[0].value), "red");
    EXPECT_TRUE(invoice.lines[1].item->attributes.empty());
}

TEST(LineAttributes, SetFindsTrimmedNameAndRefusesABlankValue) {
    const std::string text = after({{"add_line_attribute", attribute("Size", "M")},
                                    {"add_line_attribute", attribute("Colour", "red")},
                                    {"set_line_attribute", attribute("  Colour", "blue")}});
    auto attributes = read(text).lines[0].item->attributes;
    ASSERT_EQ(attributes.size(), 2u);
    EXPECT_EQ(text_of(attributes[0].value), "M");
    EXPECT_EQ(text_of(attributes[1].value), "blue");

    // The syntax requires an attribute's value: a blank one is refused.
    auto blank = apply(text, "set_line_attribute", attribute("Colour", "  "));
    EXPECT_FALSE(blank.ok);
    EXPECT_NE(blank.error.find("BT-161"), std::string::npos) << blank.error;
}

TEST(LineAttributes, RemoveTakesOnlyTheNamedAttribute) {
    const std::string text =
        after({{"add_line_attribute", attribute("Size", "M")},
               {"add_line_attribute", attribute("Colour", "red")},
               {"remove_line_attribute", Json{{"line", "1"}, {"name", "Size"}}}});
    const auto attributes = read(text).lines[0].item->attributes;
    ASSERT_EQ(attributes.size(), 1u);
    EXPECT_EQ(text_of(attributes[0].name), "Colour");
}

TEST(LineAttributes, RefusalsLeaveTheTextAlone) {
    const std::string twice = after({{"add_line_attribute", attribute("Colour", "red")},
                                     {"add_line_attribute", attribute("Colour", "green")}});
    struct Case {
        std::string text;
        std::string tool;
        Json arguments;
        std::string error;
    };
    const std::vector<Case> cases = {
        {fixture(), "set_line_attribute", attribute("Colour", "x"),
         "the line has no attribute \"Colour\""},
        {fixture(), "remove_line_attribute", Json{{"line", "1"}, {"name", "Colour"}},
         "the line has no attribute \"Colour\""},
        {twice, "set_line_attribute", attribute("colour", "x"),
         "the line has no attribute \"colour\""},
        {twice, "set_line_attribute", attribute(" Colour ", "x"),
         "the line has several attributes \"Colour\""},
        {twice, "remove_line_attribute", Json{{"line", "1"}, {"name", "Colour"}},
         "the line has several attributes \"Colour\""},
        {twice, "remove_line_attribute", Json{{"line", "1"}, {"name", "a\"b"}},
         "the line has no attribute \"a\\\"b\""},
    };
    for (const auto& c : cases) {
        auto out = apply(c.text, c.tool, c.arguments);
        EXPECT_FALSE(out.ok) << c.tool;
        EXPECT_EQ(out.error, c.error) << c.tool;
    }
    auto unknown = apply(fixture(), "add_line_attribute",
                         Json{{"line", "9"}, {"name", "Colour"}, {"value", "red"}});
    EXPECT_FALSE(unknown.ok);
}

// The line's classifications as "identifier scheme version" read element by
// element, "-" for a missing scheme or version.
std::vector<std::string> classifications(const std::string& text, std::size_t line = 0) {
    const auto invoice = read(text);
    std::vector<std::string> out;
    if (!invoice.lines[line].item) return out;
    const auto& item = *invoice.lines[line].item;
    auto on = [](const tovik_format_en16931::terms::Values& values, const auto& element) {
        for (const auto& v : values)
            if (v.element == element) return v.text;
        return std::string("-");
    };
    for (const auto& id : item.classification_identifiers)
        out.push_back(id.text + " " + on(item.classification_schemes, id.element) + " " +
                      on(item.classification_scheme_versions, id.element));
    // No scheme or version may stand on an element that is no classification.
    std::size_t schemes = 0, versions = 0;
    for (const auto& id : item.classification_identifiers) {
        schemes += on(item.classification_schemes, id.element) != "-" ? 1 : 0;
        versions += on(item.classification_scheme_versions, id.element) != "-" ? 1 : 0;
    }
    EXPECT_EQ(schemes, item.classification_schemes.size());
    EXPECT_EQ(versions, item.classification_scheme_versions.size());
    return out;
}

TEST(LineClassifications, AddWritesSchemeAfterExistingOnes) {
    auto meta = tovik_commands::meta::Meta::from_tool("add_line_classification",
                                                      classification("43211503", "STI"));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->headline(), "Classify line 1");
    EXPECT_EQ(meta->arguments()[0].text, "STI 43211503");

    Json blank_version = classification("55", "TST");
    blank_version["scheme_version"] = " ";
    const std::string text = after({{"add_line_classification", classification("1111", "CC")},
                                    {"add_line_classification", classification(" 2222 ", "CC")},
                                    {"add_line_classification", blank_version}});
    EXPECT_EQ(classifications(text),
              (std::vector<std::string>{"1111 CC -", "2222 CC -", "55 TST -"}));
    EXPECT_TRUE(read(text).lines[1].item->classification_identifiers.empty());
}

// The writer puts a new scheme or version on the first classification that
// lacks one; the action must still keep each on its own classification.
TEST(LineClassifications, SchemeAndVersionLandOnTheNewClassification) {
    Json versioned = classification("43211503", "STI");
    versioned["scheme_version"] = "v1";
    struct Case {
        std::vector<std::pair<std::string, Json>> calls;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        // an earlier classification without a scheme
        {{{"add_line_classification", classification("1111", "")},
          {"add_line_classification", classification("2222", "CC")}},
         {"2222 CC -", "1111 - -"}},
        {{{"add_line_classification", classification("1111", "CC")},
          {"add_line_classification", classification("0000", " ")},
          {"add_line_classification", classification("2222", "HS")}},
         {"1111 CC -", "2222 HS -", "0000 - -"}},
        // earlier classifications without a version
        {{{"add_line_classification", classification("1111", "CC")},
          {"add_line_classification", versioned}},
         {"43211503 STI v1", "1111 CC -"}},
    };
    for (const auto& c : cases) EXPECT_EQ(classifications(after(c.calls)), c.expected);
}

// A classification that would have to be written anew but carries more than
// the action can write again is not taken apart: the action refuses.
TEST(LineClassifications, RefusesRatherThanLoseAnUnreadAttribute) {
    std::string text = fixture();
    const std::string name = "<cbc:Name>Widget</cbc:Name>";
    const auto at = text.find(name);
    ASSERT_NE(at, std::string::npos);
    text.insert(
        at + name.size(),
        "\n      <cac:CommodityClassification><cbc:ItemClassificationCode "
        "listAgencyID=\"6\">9999</cbc:ItemClassificationCode></cac:CommodityClassification>");
    ASSERT_EQ(classifications(text), (std::vector<std::string>{"9999 - -"}));
    auto out = apply(text, "add_line_classification", classification("2222", "CC"));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "the classifications of the line cannot be rewritten without losing data");
    // Without a scheme to place, nothing has to move.
    auto plain = apply(text, "add_line_classification", classification("2222", ""));
    ASSERT_TRUE(plain.ok) << plain.error;
    EXPECT_EQ(classifications(plain.text), (std::vector<std::string>{"9999 - -", "2222 - -"}));
}

TEST(LineClassifications, RemoveByIdentifierAndItsRefusals) {
    const std::string text = after({{"add_line_classification", classification("1111", "CC")},
                                    {"add_line_classification", classification("2222", "CC")},
                                    {"add_line_classification", classification("2222", "HS")}});
    auto removed =
        apply(text, "remove_line_classification", Json{{"line", "1"}, {"identifier", " 1111 "}});
    ASSERT_TRUE(removed.ok) << removed.error;
    const auto invoice = read(removed.text);
    const auto& item = *invoice.lines[0].item;
    ASSERT_EQ(item.classification_identifiers.size(), 2u);
    EXPECT_EQ(item.classification_identifiers[0].text, "2222");

    auto several =
        apply(text, "remove_line_classification", Json{{"line", "1"}, {"identifier", "2222"}});
    EXPECT_EQ(several.error, "the line has several classifications \"2222\"");
    auto none =
        apply(fixture(), "remove_line_classification", Json{{"line", "2"}, {"identifier", "2222"}});
    EXPECT_EQ(none.error, "the line has no classification \"2222\"");
}

TEST(LineItemDataCii, AttributesClassificationsAndStandardIdentifier) {
    std::string text = fixture("../header_small_cii.xml");
    ASSERT_NE(text.find("CrossIndustryInvoice"), std::string::npos);
    const std::vector<std::pair<std::string, Json>> calls = {
        {"add_line_attribute", attribute("Colour", "red")},
        {"add_line_attribute", attribute("Size", "M")},
        {"set_line_attribute", attribute("Size", "L")},
        {"remove_line_attribute", Json{{"line", "1"}, {"name", "Colour"}}},
        {"add_line_classification", classification("1111", "")},
        {"add_line_classification", classification("2222", "TST")},
        {"set_line_standard_item_id", Json{{"line", "1"},
                                           {"standard_identifier", "4000001000005"},
                                           {"standard_identifier_scheme", "0160"}}},
    };
    for (const auto& [tool, arguments] : calls) {
        auto out = apply(text, tool, arguments);
        ASSERT_TRUE(out.ok) << tool << ": " << out.error;
        text = std::move(out.text);
    }
    const auto line = read(text).lines[0];
    ASSERT_TRUE(line.item);
    ASSERT_EQ(line.item->attributes.size(), 1u);
    EXPECT_EQ(text_of(line.item->attributes[0].name), "Size");
    EXPECT_EQ(text_of(line.item->attributes[0].value), "L");
    EXPECT_EQ(classifications(text), (std::vector<std::string>{"2222 TST -", "1111 - -"}));
    EXPECT_EQ(text_of(line.item->standard_identifier_scheme), "0160");

    auto emptied = apply(
        text, "set_line_standard_item_id",
        Json{{"line", "1"}, {"standard_identifier", ""}, {"standard_identifier_scheme", "0088"}});
    ASSERT_TRUE(emptied.ok) << emptied.error;
    const auto after_emptying = read(emptied.text).lines[0];
    EXPECT_FALSE(after_emptying.item->standard_identifier);
    EXPECT_FALSE(after_emptying.item->standard_identifier_scheme);
}

}  // namespace
