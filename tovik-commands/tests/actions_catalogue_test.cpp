// The catalogue: its table, rule lookup, schemas for callers, form fields and
// building actions from form values; the term and line lookups behind them.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>

#include <nlohmann/json.hpp>
#include <tovik_commands/amount.hpp>
#include <tovik_commands/date.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/registry/tool.hpp>
#include <tovik_commands/meta/shared/instance.hpp>
#include <tovik_commands/meta/shared/line.hpp>
#include <tovik_commands/meta/shared/term.hpp>
#include <tovik_commands/skeleton.hpp>
#include <tovik_formats.hpp>

#include "support.hpp"

namespace {

using namespace tovik_commands::meta;
using Json = nlohmann::ordered_json;

TEST(Catalogue, FamiliesAndPrioritiesAddUp) {
    std::map<int, int> families, priorities;
    for (const auto& t : tool::TOOLS) {
        ++families[static_cast<int>(t.family())];
        ++priorities[t.priority()];
    }
    EXPECT_EQ(families, (std::map<int, int>{{0, 24},
                                            {1, 3},
                                            {2, 19},
                                            {3, 2},
                                            {4, 34},
                                            {5, 6},
                                            {6, 5},
                                            {7, 8},
                                            {8, 9},
                                            {9, 3},
                                            {10, 4}}));
    EXPECT_EQ(priorities, (std::map<int, int>{{0, 27}, {1, 35}, {2, 24}, {3, 31}}));
    EXPECT_EQ(tool::TOOLS[0].name, "add_credit_transfer");
    EXPECT_EQ(tool::TOOLS[1].name, "add_instance");
    EXPECT_EQ(action::title(action::Family::Raw), "Raw");
}

std::vector<std::string_view> names(const std::vector<const tool::Tool*>& tools) {
    std::vector<std::string_view> out;
    for (const auto* t : tools) out.push_back(t->name);
    return out;
}

TEST(Catalogue, FixesForSortsByPriorityThenCatalogueOrder) {
    EXPECT_EQ(names(tool::fixes_for("BR-21")),
              (std::vector<std::string_view>{"remove_empty_instances", "renumber_lines"}));
    EXPECT_EQ(
        names(tool::fixes_for("BR-24")),
        (std::vector<std::string_view>{"recalculate_line_amounts", "remove_empty_instances"}));
    EXPECT_EQ(names(tool::fixes_for("BR-45")),
              (std::vector<std::string_view>{"recalculate_totals", "remove_empty_instances"}));
    EXPECT_TRUE(tool::fixes_for("br-21").empty());
}

TEST(Catalogue, PlainTextAndDescriptions) {
    EXPECT_EQ(tool::plain(" Opens the [`Foo`] breakdown\n and more.\n\n  Second\n paragraph. \n"),
              "Opens the `Foo` breakdown and more.\n\nSecond paragraph.");
    const auto* add = tool::find("add_instance");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->description(),
              "Opens one more of a repeatable group, named by its form key. The skeleton comes "
              "empty, so it breaks "
              "rules until it is filled in.");
    EXPECT_EQ(add->label(), "Open one more of a repeatable group");
    EXPECT_EQ(add->aliases().size(), 4u);
}

TEST(Catalogue, SchemasForCallers) {
    const auto* payee = tool::find("remove_payee");
    Json raw = payee->raw_schema();
    EXPECT_EQ(raw.dump(), R"({"type":"object","additionalProperties":false,"title":"RemovePayee",)"
                          R"("$schema":"https://json-schema.org/draft/2020-12/schema"})");
    EXPECT_TRUE(payee->schema()["properties"].is_object());
    Json field = tool::find("set_field")->schema();
    EXPECT_EQ(field["properties"]["key"]["description"],
              "The form key of the field, e.g. `/BG-25[0]/BG-31/BT-153`. The last section names "
              "the term.");
    Json with_term{{"type", "string"}, {"term", "BT-1"}, {"description", "Own text.\n\nMore."}};
    tool::for_the_caller(with_term);
    EXPECT_EQ(with_term["description"], "BT-1 Invoice number. An identifier as text. Own text.");
    EXPECT_EQ(with_term["term"], "BT-1");
    Json indexed{{"index_of", "BG-1"}};
    tool::for_the_caller(indexed);
    EXPECT_EQ(indexed["description"], "BG-1 Invoice note. Which one, counted from zero.");
    Json unknown{{"term", "BT-999"}};
    tool::for_the_caller(unknown);
    EXPECT_FALSE(unknown.contains("description"));
    Json line = tool::find("set_line_quantity")->raw_schema()["properties"]["line"];
    EXPECT_EQ(line["term"], "BT-126");
    EXPECT_EQ(line["picks"], "BG-25");
    Json delivery = tool::find("set_delivery")->raw_schema();
    EXPECT_EQ(delivery["properties"]["address"]["type"], Json::array({"object", "null"}));
    EXPECT_EQ(delivery["properties"]["address"]["required"], Json::array({"country"}));
    EXPECT_FALSE(delivery.contains("$defs"));
}

TEST(Catalogue, FieldsAndFormBuilding) {
    Json schema = Json::parse(R"({"type":"object","properties":{
        "at":{"type":"integer","index_of":"BG-17"},
        "amount":{"type":"string","term":"BT-92","description":"First.\n\nSecond."},
        "both":{"type":"string","term":"BT-1","index_of":"BG-1"},
        "line":{"type":"string","term":"BT-126","picks":"BG-25"},
        "lines":{"type":["array","null"],"items":{"type":"string","term":"BT-126","picks":"BG-25"}},
        "odd":{"type":"string","term":"BT-999"},
        "count":{"type":"integer"},
        "number":{"type":"number"},
        "address":{"type":["object","null"],"group":"BG-15","properties":{
            "city":{"type":["string","null"],"term":"BT-77"},"country":{"type":"string","term":"BT-80"}},
            "required":["country"]}},
        "required":["at","amount"]})");
    auto fields = field::read_at("", schema);
    ASSERT_EQ(fields.size(), 9u);
    EXPECT_EQ(fields[0].kind, field::Field::Kind::Index);
    EXPECT_TRUE(fields[0].required);
    EXPECT_EQ(fields[1].kind, field::Field::Kind::Term);
    EXPECT_EQ(fields[1].note, "First.");
    EXPECT_EQ(fields[2].kind, field::Field::Kind::Term);
    EXPECT_EQ(fields[3].kind, field::Field::Kind::Pick);
    EXPECT_TRUE(fields[4].list);
    EXPECT_EQ(fields[5].kind, field::Field::Kind::Plain);
    EXPECT_TRUE(fields[6].integer);
    EXPECT_FALSE(fields[7].integer);
    EXPECT_EQ(fields[8].kind, field::Field::Kind::Group);
    EXPECT_EQ(fields[8].fields[0].key, "address.city");
    EXPECT_EQ(field::Field::flatten(fields).size(), 11u);

    std::vector<std::string> missing;
    field::Values values{{"at", " 3 "}, {"amount", "12,50"}, {"count", "x"}};
    Json object = field::object(fields, values, missing);
    EXPECT_EQ(object.dump(), R"({"at":3,"amount":"12.50","count":null})");
    EXPECT_TRUE(missing.empty());
    values["address.city"] = "Köln";
    missing.clear();
    object = field::object(fields, values, missing);
    EXPECT_EQ(object["address"].dump(), R"({"city":"Köln"})");
    EXPECT_EQ(missing, std::vector<std::string>{"Deliver to country code"}) << missing.size();
    missing.clear();
    field::object(fields, {}, missing);
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[1], "Document level allowance amount");

    const auto* set_field = tool::find("set_field");
    auto incomplete = set_field->build({{"key", "/BT-1"}});
    ASSERT_FALSE(incomplete);
    EXPECT_EQ(incomplete.error().message(), "Es fehlt: text");
    auto built = set_field->build({{"key", "/BT-1"}, {"text", "A"}});
    ASSERT_TRUE(built);
    EXPECT_EQ(built->tool(), "set_field");
    EXPECT_TRUE(tool::find("recalculate_totals")->ready());
    EXPECT_FALSE(tool::find("set_invoice_number")->ready());
}

TEST(Lookups, TermsGroupsAndKeys) {
    EXPECT_EQ(term::indexed("BG-25")->kind, term::Indexed::Kind::Group);
    EXPECT_EQ(term::indexed("BT-158")->kind, term::Indexed::Kind::Term);
    EXPECT_FALSE(term::indexed("BG-4"));
    EXPECT_FALSE(term::indexed("BT-1"));
    EXPECT_FALSE(term::indexed("nope"));
    EXPECT_EQ(term::group_at("/BG-4/BG-5")->id, "BG-5");
    EXPECT_EQ(term::group_at("/BG-25[0]/BG-27[1]")->id, "BG-27");
    EXPECT_EQ(term::group_at(""), nullptr);
    EXPECT_EQ(term::group_at("/BG-25[2]/BT-126"), nullptr);
    EXPECT_EQ(term::name_at(" /BG-25[2] "), "BG-25 Invoice line");
    EXPECT_EQ(term::name_at(" /BG-4/BT-27 "), "/BG-4/BT-27");
    EXPECT_EQ(term::group(""), nullptr);
}

TEST(Lookups, LineReferences) {
    auto text = commands_test::ubl_sample();
    auto invoice = tovik_formats::read(text)->invoice;
    ASSERT_GE(invoice.lines.size(), 2u);
    EXPECT_EQ(line::LineRef{invoice.lines[1].identifier->text}.resolve(invoice).value(), 1u);
    auto missing = line::LineRef{"nope"}.resolve(invoice);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().message().starts_with("there is no line nope — there is 1, 2"));
    invoice.lines[1].identifier->text = invoice.lines[0].identifier->text;
    auto twice = line::LineRef{invoice.lines[0].identifier->text}.resolve(invoice);
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().message(),
              "line " + invoice.lines[0].identifier->text + " is there more than once");
    for (auto& l : invoice.lines) l.identifier.reset();
    EXPECT_EQ(line::LineRef{"1"}.resolve(invoice).error().message(),
              "there is no line 1 — this invoice has no lines");
}

TEST(Values, AmountsDatesAndPlaceholders) {
    using tovik_commands::amount::parse;
    EXPECT_EQ(parse("BT-92", " 12.50 ")->to_string(), "12.50");
    for (const char* bad : {"12,50", "12 EUR", "", "1_000.5"})
        EXPECT_EQ(parse("BT-92", bad).error().message(),
                  std::string("BT-92 is not a number: \"") + bad + "\"");
    auto limit = money::decimal::Decimal(1'000'000'000'000, 0);
    EXPECT_TRUE(tovik_commands::amount::within("BT-92", limit));
    EXPECT_TRUE(tovik_commands::amount::within("BT-92", limit.negated()));
    EXPECT_EQ(
        tovik_commands::amount::within("BT-92", *parse("x", "1000000000000.01")).error().message(),
        "BT-92 is too large to work out: 1000000000000.01");
    EXPECT_TRUE(tovik_commands::date::parse("BT-2", "2024-02-29"));
    EXPECT_TRUE(tovik_commands::date::parse("BT-2", "20000229"));
    for (const char* bad : {"2023-02-29", "2024-13-01", "2024-04-31", "0000-01-01", "2024-1-01",
                            "29.02.2024", "19000229"})
        EXPECT_EQ(tovik_commands::date::parse("BT-2", bad).error().message(),
                  std::string("BT-2 is not a date: \"") + bad + "\"");
    EXPECT_TRUE(tovik_commands::skeleton::is_placeholder(" ENTWURF "));
    EXPECT_FALSE(tovik_commands::skeleton::is_placeholder("entwurf"));
    EXPECT_FALSE(tovik_commands::skeleton::is_placeholder("ENTWURF 2"));
}

}  // namespace

namespace {

TEST(Lookups, InstancesForPickers) {
    using tovik_commands::meta::instance::instances;
    const auto text = commands_test::ubl_sample();
    auto invoice = tovik_formats::read(text)->invoice;
    auto lines = instances(text, *term::indexed("BG-25"));
    ASSERT_EQ(lines.size(), invoice.lines.size());
    EXPECT_EQ(lines[1].index, 1u);
    EXPECT_EQ(lines[1].line, invoice.lines[1].identifier->text);
    EXPECT_FALSE(lines[1].label.empty());
    // Nothing inside lines is listed from the root.
    EXPECT_TRUE(instances(text, *term::indexed("BG-27")).empty());
    EXPECT_TRUE(instances(text, *term::indexed("BG-25"), std::string_view("no such line")).empty());
    EXPECT_TRUE(instances("<x/>", *term::indexed("BG-25")).empty());
    auto long_id =
        tovik_commands::meta::instance::first(std::vector<tovik_format_en16931::value::Value>{
            {std::nullopt, std::nullopt, "", {}, {}},
            {std::nullopt, std::nullopt, std::string(40, 'a'), {}, {}}});
    EXPECT_EQ(long_id, std::string(32, 'a') + "…");
}

// The entries of a picker, word for word: each instance named by its first
// identifying texts, then its other texts, within a line when one is named,
// in CII as in UBL (the first entries of a long list).
TEST(Lookups, InstancesAreLabelledByTheirFirstTexts) {
    using tovik_commands::meta::instance::instances;
    const struct {
        std::string text;
        const char* target;
        std::optional<std::string_view> line;
        std::size_t count;
        std::string first;
    } cases[] = {
        {commands_test::ubl_sample(), "BG-25", std::nullopt, 20,
         "0|1|1 · PATAT FRITES 10MM 10KG · 166022\n1|2|2 · PKAAS 50PL. JONG BEL. 1KG · 661813\n"},
        {commands_test::ubl_sample(), "BG-23", std::nullopt, 2,
         "0|-|183.23 · 10.99 · S\n1|-|46.37 · 9.74 · S\n"},
        {commands_test::cii_sample(), "BG-25", std::nullopt, 20,
         "0|1|1 · PATAT FRITES 10MM 10KG · 166022\n1|2|2 · KAAS 50PL. JONG BEL. 1KG · 661813\n"},
        {commands_test::small("ubl"), "BG-27", std::string_view("1"), 1, "0|-|Discount · 5.00\n"},
    };
    for (const auto& c : cases) {
        const auto found = instances(c.text, *term::indexed(c.target), c.line);
        EXPECT_EQ(found.size(), c.count) << c.target;
        std::string listed;
        for (std::size_t i = 0; i < found.size() && i < 2; ++i)
            listed += fmt::format("{}|{}|{}\n", found[i].index, found[i].line.value_or("-"),
                                  found[i].label);
        EXPECT_EQ(listed, c.first) << c.target;
    }
}

}  // namespace

namespace {

// An amount or quantity argument is read only in the lexical form of
// xs:decimal and only where the decimal type keeps it exactly; anything else
// is refused, never read as another number.
TEST(Values, AmountsAreDecimalsKeptExactly) {
    struct Case {
        const char* text;
        const char* value;  // nullptr: refused
        const char* message;
    };
    const Case cases[] = {
        {"+.5", "0.5", nullptr},
        {"7.", "7", nullptr},
        {"-0.0000000000000000000000000001", "-0.0000000000000000000000000001", nullptr},
        {"79228162514264337593543950335", "79228162514264337593543950335", nullptr},
        {"1_000", nullptr, "BT-129 is not a number: \"1_000\""},
        // An exponent is refused as no decimal number, or as too large where
        // the value is beyond what a decimal holds.
        {"1E3", nullptr, "BT-129 is not a decimal number: write it without an exponent (\"1E3\")"},
        {" -1.5e-2 ", nullptr,
         "BT-129 is not a decimal number: write it without an exponent (\" -1.5e-2 \")"},
        {"0e999999", nullptr,
         "BT-129 is not a decimal number: write it without an exponent (\"0e999999\")"},
        {"7.9228162514264337593543950335E28", nullptr,
         "BT-129 is not a decimal number: write it without an exponent "
         "(\"7.9228162514264337593543950335E28\")"},
        {"7.92281625142643375935439503351E+28", nullptr,
         "BT-129 is too large to work out: 7.92281625142643375935439503351E+28"},
        {"1e308", nullptr, "BT-129 is too large to work out: 1e308"},
        {"1E+999999", nullptr, "BT-129 is too large to work out: 1E+999999"},
        {"-1e99999999999999999999", nullptr,
         "BT-129 is too large to work out: -1e99999999999999999999"},
        {"1e", nullptr, "BT-129 is not a number: \"1e\""},
        {"e5", nullptr, "BT-129 is not a number: \"e5\""},
        {"1e+-5", nullptr, "BT-129 is not a number: \"1e+-5\""},
        {".", nullptr, "BT-129 is not a number: \".\""},
        {"--1", nullptr, "BT-129 is not a number: \"--1\""},
        {"0.000000000000000000000000000001", nullptr,
         "BT-129 has more than 28 decimals: \"0.000000000000000000000000000001\""},
        {"79228162514264337593543950336", nullptr,
         "BT-129 is too large to work out: 79228162514264337593543950336"},
        {"7922816251426433759354395033.55", nullptr,
         "BT-129 has more digits than can be kept exactly: \"7922816251426433759354395033.55\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = tovik_commands::amount::parse("BT-129", c.text);
        if (c.value != nullptr) {
            ASSERT_TRUE(parsed) << parsed.error().message();
            EXPECT_EQ(parsed->to_string(), c.value);
        } else {
            ASSERT_FALSE(parsed) << parsed->to_string();
            EXPECT_EQ(parsed.error().message(), c.message);
        }
    }
}

}  // namespace
