// Action values: the case tables, the JSON form of every record and the
// decoder's refusals.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/raw/move_instance.hpp>
#include <tovik_commands/meta/raw/remove_instance.hpp>
#include <tovik_commands/meta/raw/set_field.hpp>
#include <tovik_commands/meta/registry/tool.hpp>

namespace {

using Json = nlohmann::ordered_json;
using tovik_commands::meta::Meta;
namespace tool = tovik_commands::meta::tool;

// A value for every property of a raw schema: texts, indices, lists and
// nested records, with optional fields alternately null and given.
Json sample_for(const Json& schema, int& counter) {
    Json out = Json::object();
    if (!schema.contains("properties")) return out;
    for (const auto& [name, property] : schema["properties"].items()) {
        ++counter;
        const Json& type = property["type"];
        const bool optional = type.is_array() && type.size() == 2 && type[1] == "null";
        const std::string base = optional ? type[0].get<std::string>() : type.get<std::string>();
        if (optional && counter % 3 == 0) {
            out[name] = nullptr;
        } else if (base == "string") {
            out[name] = " value " + std::to_string(counter) + " ";
        } else if (base == "integer") {
            out[name] = counter;
        } else if (base == "array") {
            out[name] = Json::array({"1", "x2"});
        } else if (base == "object") {
            out[name] = sample_for(property, counter);
        }
    }
    return out;
}

TEST(Meta, EveryRecordDecodesAndEncodesBackToEqualJson) {
    int counter = 0;
    ASSERT_EQ(tool::TOOLS.size(), 117u);
    for (std::size_t i = 0; i < tool::TOOLS.size(); ++i) {
        const auto& t = tool::TOOLS[i];
        Json arguments = sample_for(t.raw_schema(), counter);
        auto meta = Meta::from_tool(t.name, arguments);
        ASSERT_TRUE(meta) << t.name << ": " << meta.error().message();
        EXPECT_EQ(meta->index(), i);
        EXPECT_EQ(meta->tool(), t.name);
        EXPECT_EQ(meta->family(), t.family());
        EXPECT_EQ(meta->to_arguments().dump(), arguments.dump()) << t.name;
        // Copies are deep and keep the case.
        Meta copy = *meta;
        EXPECT_EQ(copy.to_arguments(), meta->to_arguments());
        // The array form gives the fields positionally.
        Json array = Json::array();
        for (const auto& [k, v] : arguments.items()) array.push_back(v);
        auto positional = Meta::from_tool(t.name, array);
        ASSERT_TRUE(positional) << t.name << ": " << positional.error().message();
        EXPECT_EQ(positional->to_arguments().dump(), arguments.dump()) << t.name;
    }
}

TEST(Meta, CaseTablesFollowTheCatalogue) {
    auto delivery = Meta::from_tool("set_delivery", Json::object());
    ASSERT_TRUE(delivery);
    EXPECT_EQ(delivery->index(), 54u);
    EXPECT_EQ(delivery->tool(), "set_delivery");
    EXPECT_EQ(static_cast<int>(delivery->family()), 3);
    auto rate = Meta::from_tool("set_vat_rate", Json{{"rate", "19"}});
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->index(), 116u);
    EXPECT_EQ(static_cast<int>(rate->family()), 7);
    EXPECT_EQ(rate->to_arguments().dump(), R"({"rate":"19","only":null})");
}

TEST(Meta, EncodingKeepsEveryFieldInOrder) {
    auto payee = Meta::from_tool("remove_payee", Json::object());
    ASSERT_TRUE(payee);
    EXPECT_EQ(payee->to_arguments().dump(), "{}");
    auto address = Meta::from_tool("set_seller_address", Json{{"country", "DE"}});
    ASSERT_TRUE(address);
    EXPECT_EQ(address->to_arguments().dump(),
              R"({"line1":null,"line2":null,"line3":null,"city":null,"post_code":null,)"
              R"("country_subdivision":null,"country":"DE"})");
    auto note = Meta::from_tool("set_note", Json{{"at", 0}, {"note", "n"}});
    ASSERT_TRUE(note);
    EXPECT_EQ(note->to_arguments().dump(), R"({"at":0,"subject_code":null,"note":"n"})");
    auto number = Meta::from_tool("set_invoice_number", Json{{"number", " 42 "}});
    ASSERT_TRUE(number);
    EXPECT_EQ(number->to_arguments().dump(), R"({"number":" 42 "})");
    auto rate = Meta::from_tool("set_vat_rate", Json{{"rate", "7"}, {"only", {"1", "2"}}});
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->to_arguments().dump(), R"({"rate":"7","only":["1","2"]})");
    auto empty = Meta::from_tool("set_vat_rate", Json{{"rate", "7"}, {"only", Json::array()}});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->to_arguments().dump(), R"({"rate":"7","only":[]})");
    auto delivery = Meta::from_tool("set_delivery", Json{{"address", nullptr}});
    ASSERT_TRUE(delivery);
    EXPECT_TRUE(delivery->to_arguments()["address"].is_null());
}

struct Refusal {
    const char* tool;
    const char* arguments;  // JSON text
    const char* message;
};

// Arguments from outside: an object with more keys than any action takes is
// refused before it is built, and no message repeats more than 100
// characters of a caller's key or tool name.
TEST(Meta, LargeArgumentsAreRefusedBriefly) {
    std::string many = "{";
    for (int i = 0; i < 100000; ++i) many += fmt::format(R"({}"k{}": 1)", i == 0 ? "" : ",", i);
    many += "}";
    const std::string long_key(50000, 'k');
    struct Case {
        std::string tool, arguments, message;
    };
    const Case cases[] = {
        {"set_invoice_number", many,
         "set_invoice_number: an object of more than 64 keys; no action takes more than 8 "
         "arguments"},
        {"set_delivery", R"({"address": )" + many + "}",
         "set_delivery: an object of more than 64 keys; no action takes more than 8 arguments"},
        {"set_invoice_number", R"({"number": "1", ")" + long_key + R"(": 1})",
         "set_invoice_number: unknown field `" + std::string(100, 'k') + "…`, expected `number`"},
        {"set_invoice_number", "{", "set_invoice_number: the arguments are no JSON"},
        {std::string(50000, 'n'), "{}", std::string(100, 'n') + "… is not a command"},
    };
    for (const auto& c : cases) {
        auto meta = Meta::from_tool_text(c.tool, c.arguments);
        ASSERT_FALSE(meta) << c.tool.substr(0, 30);
        EXPECT_EQ(meta.error().message(), c.message);
    }
    auto good = Meta::from_tool_text("set_invoice_number", R"({"number": "7"})");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->tool(), "set_invoice_number");
}

TEST(Meta, DecoderRefusalsCarryExactMessages) {
    const Refusal cases[] = {
        {"set_invoice_number", "{}", "set_invoice_number: missing field `number`"},
        {"set_invoice_number", R"({"number": 42})",
         "set_invoice_number: invalid type: integer `42`, expected a string"},
        {"set_invoice_number", R"({"number": "1", "document": "x"})",
         "set_invoice_number: unknown field `document`, expected `number`"},
        {"set_line_quantity", R"({"x": 1})",
         "set_line_quantity: unknown field `x`, expected `line` or `quantity`"},
        {"set_seller_address", R"({"street": "x"})",
         "set_seller_address: unknown field `street`, expected one of `line1`, `line2`, `line3`, "
         "`city`, "
         "`post_code`, `country_subdivision`, `country`"},
        {"remove_payee", R"({"a": 1})", "remove_payee: unknown field `a`, there are no fields"},
        {"remove_note", R"({"at": -1})",
         "remove_note: invalid value: integer `-1`, expected usize"},
        {"remove_note", R"({"at": "1"})",
         "remove_note: invalid type: string \"1\", expected usize"},
        {"remove_note", R"({"at": 1.0})",
         "remove_note: invalid type: floating point `1.0`, expected usize"},
        {"remove_note", R"({"at": 1.5})",
         "remove_note: invalid type: floating point `1.5`, expected usize"},
        {"remove_note", R"({"at": true})",
         "remove_note: invalid type: boolean `true`, expected usize"},
        {"set_seller_address", "{}", "set_seller_address: missing field `country`"},
        {"set_seller_address", R"({"country": null})",
         "set_seller_address: invalid type: null, expected a string"},
        {"set_delivery", R"({"address": {"street": "x"}})",
         "set_delivery: unknown field `street`, expected one of `line1`, `line2`, `line3`, `city`, "
         "`post_code`, `country_subdivision`, `country`"},
        {"set_delivery", R"({"address": {}})", "set_delivery: missing field `country`"},
        {"set_delivery", R"({"address": "x"})",
         "set_delivery: invalid type: string \"x\", expected struct DeliveryAddress"},
        {"set_vat_rate", R"({"rate": "1", "only": "1"})",
         "set_vat_rate: invalid type: string \"1\", expected a sequence"},
        {"set_vat_rate", R"({"rate": "1", "only": [1]})",
         "set_vat_rate: invalid type: integer `1`, expected a string"},
        {"set_invoice_number", "null",
         "set_invoice_number: invalid type: null, expected struct SetInvoiceNumber"},
        {"set_invoice_number", "\"a\\\"b\\n\"",
         "set_invoice_number: invalid type: string \"a\\\"b\\n\", expected struct "
         "SetInvoiceNumber"},
        {"set_invoice_number", "[1, 2]",
         "set_invoice_number: invalid length 2, expected fewer elements in array"},
        {"set_currency", "[]",
         "set_currency: invalid length 0, expected struct SetCurrency with 1 element"},
        {"set_line_quantity", R"(["1"])",
         "set_line_quantity: invalid length 1, expected struct SetLineQuantity with 2 elements"},
        {"remove_payee", "[1]", "remove_payee: invalid length 1, expected fewer elements in array"},
        {"set_note", R"({"bad": 1, "note": 3})",
         "set_note: unknown field `bad`, expected one of `at`, `subject_code`, `note`"},
        {"set_note", R"({"note": 3, "at": "x"})",
         "set_note: invalid type: integer `3`, expected a string"},
        {"Set_Invoice_Number", "{}", "Set_Invoice_Number is not a command"},
        {"set_invoice_number ", "{}", "set_invoice_number  is not a command"},
        {"invoice number", "{}", "invoice number is not a command"},
        {"", "{}", " is not a command"},
    };
    for (const auto& c : cases) {
        auto meta = Meta::from_tool(c.tool, Json::parse(c.arguments));
        ASSERT_FALSE(meta) << c.tool << " " << c.arguments;
        EXPECT_EQ(meta.error().message(), c.message) << c.arguments;
    }
    auto unknown = Meta::from_tool("nope", Json::object());
    EXPECT_EQ(unknown.error().kind, tool::ToolError::Kind::Unknown);
}

TEST(Meta, AcceptedShapes) {
    auto currency = Meta::from_tool("set_currency", Json::parse(R"(["EUR"])"));
    ASSERT_TRUE(currency);
    EXPECT_EQ(currency->to_arguments().dump(), R"({"currency":"EUR"})");
    EXPECT_TRUE(Meta::from_tool("remove_payee", Json::array()));
    auto number = Meta::from_tool("set_invoice_number", Json{{"number", " R-1 "}});
    ASSERT_TRUE(number);
    EXPECT_EQ(number->index(), 65u);
}

TEST(Meta, RawActionHeadlinesAndSummaries) {
    using tovik_commands::meta::action::Argument;
    auto field = [](std::string key, std::string text) {
        return Meta(tovik_commands::meta::set_field::SetField{std::move(key), std::move(text)});
    };
    EXPECT_EQ(field("/BT-1", " R-7 ").headline(), "Change Invoice number");
    EXPECT_EQ(field("/BT-1", " ").headline(), "Remove Invoice number");
    EXPECT_EQ(field("/BT-1", "").arguments(),
              std::vector<Argument>{Argument::plain("field cleared")});
    EXPECT_EQ(field("/BG-22/BT-113", " 5.00 ").arguments(),
              std::vector<Argument>{Argument::amount("5.00")});
    EXPECT_EQ(field(" /BG-99/XX ", "a").headline(), "Change /BG-99/XX");
    Meta move(tovik_commands::meta::move_instance::MoveInstance{" /BG-25[2] ", 0});
    EXPECT_EQ(move.headline(), "Move BG-25 Invoice line");
    EXPECT_EQ(move.arguments(),
              (std::vector<Argument>{Argument::plain("/BG-25[2]"), Argument::plain("to 0")}));
    Meta add = *Meta::from_tool("add_instance", Json{{"key", "/BG-4/BT-27"}});
    EXPECT_EQ(add.headline(), "Add /BG-4/BT-27");
    Meta remove(tovik_commands::meta::remove_instance::RemoveInstance{"/BG-25[0]"});
    EXPECT_EQ(remove.headline(), "Remove BG-25 Invoice line");
    ASSERT_NE(remove.as<tovik_commands::meta::remove_instance::RemoveInstance>(), nullptr);
    EXPECT_EQ(remove.as<tovik_commands::meta::set_field::SetField>(), nullptr);
}

}  // namespace
