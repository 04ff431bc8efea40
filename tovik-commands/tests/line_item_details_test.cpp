// The item detail actions of a line: plain values, optional values and
// identifiers with their schemes, applied through the pipeline on the small
// UBL invoice.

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
using tovik_format_en16931::terms::lines::InvoiceLine;

std::string item_value(const InvoiceLine& line,
                       tovik_format_en16931::terms::OptValue
                           tovik_format_en16931::terms::lines::ItemInformation::*term) {
    return line.item ? text_of((*line.item).*term) : "<absent>";
}

// Applies the calls one after the other and gives the new text.
std::string after(const std::vector<std::pair<std::string, Json>>& calls,
                  std::string text = fixture()) {
    for (const auto& [tool, arguments] : calls) {
        auto out = apply(text, tool, arguments);
        EXPECT_TRUE(out.ok) << tool << ": " << out.error;
        if (!out.ok) return text;
        text = std::move(out.text);
    }
    return text;
}

std::string summary(std::string_view tool, const Json& arguments) {
    auto meta = tovik_commands::meta::Meta::from_tool(tool, arguments);
    EXPECT_TRUE(meta) << tool;
    if (!meta) return {};
    auto items = meta->arguments();
    EXPECT_EQ(items.size(), 1u) << tool;
    return items.empty() ? std::string() : items[0].text;
}

TEST(LineItemDetails, PlainValuesAreWrittenTrimmedAndBlanksRemoveThem) {
    struct Case {
        std::string tool, key;
        std::string (*value)(const InvoiceLine&);
        std::string written_summary, removed_summary;
    };
    using Info = tovik_format_en16931::terms::lines::ItemInformation;
    const std::vector<Case> cases = {
        {"set_line_note", "note", [](const InvoiceLine& l) { return text_of(l.note); },
         "Bemerkung X-1", "Bemerkung entfernt"},
        {"set_line_order_reference", "order_line_reference",
         [](const InvoiceLine& l) { return text_of(l.order_line_reference); },
         "Bestellposition X-1", "Bestellposition entfernt"},
        {"set_line_item_description", "description",
         [](const InvoiceLine& l) { return item_value(l, &Info::description); }, "Beschreibung X-1",
         "Beschreibung entfernt"},
        {"set_line_seller_item_id", "seller_identifier",
         [](const InvoiceLine& l) { return item_value(l, &Info::seller_identifier); },
         "seller item number X-1", "seller item number removed"},
        {"set_line_buyer_item_id", "buyer_identifier",
         [](const InvoiceLine& l) { return item_value(l, &Info::buyer_identifier); },
         "buyer item number X-1", "buyer item number removed"},
        {"set_line_accounting_reference", "buyer_accounting_reference",
         [](const InvoiceLine& l) { return text_of(l.buyer_accounting_reference); }, "X-1",
         "Buchungsreferenz entfernt"},
        {"set_line_origin_country", "country_of_origin",
         [](const InvoiceLine& l) { return item_value(l, &Info::country_of_origin); }, "X-1",
         "Ursprungsland entfernt"},
    };
    for (const auto& c : cases) {
        const Json set{{"line", "2"}, {c.key, "  X-1 "}};
        const Json blank{{"line", "2"}, {c.key, "   "}};
        const std::string text = after({{c.tool, set}});
        EXPECT_EQ(c.value(read(text).lines[1]), "X-1") << c.tool;
        EXPECT_EQ(c.value(read(text).lines[0]), "<absent>") << c.tool;
        EXPECT_EQ(c.value(read(after({{c.tool, blank}}, text)).lines[1]), "<absent>") << c.tool;
        EXPECT_EQ(summary(c.tool, set), c.written_summary) << c.tool;
        EXPECT_EQ(summary(c.tool, blank), c.removed_summary) << c.tool;
        auto meta = tovik_commands::meta::Meta::from_tool(c.tool, set);
        ASSERT_TRUE(meta);
        EXPECT_NE(meta->headline().find("line 2"), std::string::npos) << meta->headline();
        auto unknown = apply(fixture(), c.tool, Json{{"line", "7"}, {c.key, "X"}});
        EXPECT_FALSE(unknown.ok) << c.tool;
    }
}

TEST(LineItemDetails, ItemNameAndCountryAsGiven) {
    const Json name{{"line", "1"}, {"name", "  Gadget "}};
    EXPECT_EQ(summary("set_line_item_name", name), "Artikel   Gadget ");
    auto line =
        read(after({{"set_line_item_name", name},
                    {"set_line_origin_country", Json{{"line", "1"}, {"country_of_origin", "de"}}}}))
            .lines[0];
    EXPECT_EQ(text_of(line.item->name), "Gadget");
    EXPECT_EQ(text_of(line.item->country_of_origin), "de");
}

TEST(LineItemDetails, OptionalValueLeftOutWritesNothing) {
    const Json left_out{{"line", "1"}};
    auto out = apply(fixture(), "set_line_accounting_reference", left_out);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.text, fixture());
    EXPECT_EQ(summary("set_line_accounting_reference", left_out), "Buchungsreferenz entfernt");
    EXPECT_EQ(summary("set_line_standard_item_id", left_out), "Artikelkennung entfernt");
    auto neither = apply(fixture(), "set_line_standard_item_id", left_out);
    ASSERT_TRUE(neither.ok) << neither.error;
    EXPECT_EQ(neither.text, fixture());
    EXPECT_FALSE(apply(fixture(), "set_line_accounting_reference", Json{{"line", "9"}}).ok);
}

TEST(LineItemDetails, StandardIdentifierAndItsScheme) {
    using Info = tovik_format_en16931::terms::lines::ItemInformation;
    auto state = [](const std::string& text) {
        const auto line = read(text).lines[0];
        return item_value(line, &Info::standard_identifier) + " " +
               item_value(line, &Info::standard_identifier_scheme);
    };
    const std::string tool = "set_line_standard_item_id";
    const std::string gtin = after({{tool, Json{{"line", "1"},
                                                {"standard_identifier", " 4000001000005 "},
                                                {"standard_identifier_scheme", "0160"}}}});
    EXPECT_EQ(state(gtin), "4000001000005 0160");
    EXPECT_EQ(summary(tool, Json{{"line", "1"},
                                 {"standard_identifier", " 400 "},
                                 {"standard_identifier_scheme", "0160"}}),
              "400");

    struct Case {
        Json arguments;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {Json{{"line", "1"}, {"standard_identifier_scheme", "0088"}}, "4000001000005 0088"},
        {Json{{"line", "1"}, {"standard_identifier_scheme", " "}}, "4000001000005 <absent>"},
        {Json{{"line", "1"}, {"standard_identifier", "123"}, {"standard_identifier_scheme", ""}},
         "123 <absent>"},
        {Json{{"line", "1"}, {"standard_identifier", "123"}}, "123 0160"},
        {Json{{"line", "1"}, {"standard_identifier", " "}}, "<absent> <absent>"},
        // An empty identifier with a scheme leaves no scheme on its own.
        {Json{{"line", "1"}, {"standard_identifier", ""}, {"standard_identifier_scheme", "0088"}},
         "<absent> <absent>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(state(after({{tool, c.arguments}}, gtin)), c.expected) << c.arguments.dump();

    // A scheme alone on a line without an identifier writes nothing.
    const Json alone{{"line", "1"}, {"standard_identifier_scheme", "0160"}};
    EXPECT_EQ(after({{tool, alone}}), fixture());
    EXPECT_EQ(after({{tool, Json{{"line", "1"},
                                 {"standard_identifier", ""},
                                 {"standard_identifier_scheme", "0160"}}}}),
              fixture());
}

TEST(LineItemDetails, ObjectIdentifierAndItsScheme) {
    auto state = [](const std::string& text) {
        const auto line = read(text).lines[1];
        return text_of(line.object_identifier) + " " + text_of(line.object_identifier_scheme);
    };
    const std::string tool = "set_line_object";
    const std::string meter = after({{tool, Json{{"line", "2"},
                                                 {"object_identifier", "M-77"},
                                                 {"object_identifier_scheme", "AAB"}}}});
    EXPECT_EQ(state(meter), "M-77 AAB");
    const Json removed{{"line", "2"}, {"object_identifier", ""}};
    EXPECT_EQ(state(after({{tool, removed}}, meter)), "<absent> <absent>");
    EXPECT_EQ(state(after({{tool, Json{{"line", "2"},
                                       {"object_identifier", " "},
                                       {"object_identifier_scheme", "AAB"}}}},
                          meter)),
              "<absent> <absent>");
    EXPECT_EQ(summary(tool, removed), "Objektkennung entfernt");
    auto meta = tovik_commands::meta::Meta::from_tool(tool, removed);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->headline(), "Set the object identifier of line 2");
}

}  // namespace
