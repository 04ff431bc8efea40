// A value of another type than a written tool's schema gives is refused
// with a sentence naming the argument and what it takes; it is never read as
// left out, so no call does something else than what was asked. (The tools
// of the editing commands take a number given for a text as its digits.)

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <fmt/format.h>

#include <tovik_commands/meta/registry/tool.hpp>

#include "tools/tools.hpp"
#include "tools_fixture.hpp"

namespace tools = tovik_mcp::tools;
namespace fs = std::filesystem;
using tools_fixture::example;
using tools_fixture::slurp;
using tovik_mcp::root::Roots;
using tovik_mcp::session::Session;
using tovik_mcp::tools::Json;

namespace {

bool takes(const Json& types, const Json& value) {
    const auto one = [&](const Json& type) {
        if (type == "string") return value.is_string();
        if (type == "boolean") return value.is_boolean();
        if (type == "integer") return value.is_number_integer();
        if (type == "number") return value.is_number();
        if (type == "object") return value.is_object();
        if (type == "array") return value.is_array();
        return false;
    };
    if (types.is_array()) return std::any_of(types.begin(), types.end(), one);
    return one(types);
}

// The first of these that the property does not take.
Json wrong_for(const Json& property) {
    const Json candidates[] = {Json(7), Json("7"), Json::array({"x"}), Json(true)};
    for (const auto& candidate : candidates)
        if (!takes(property["type"], candidate)) return candidate;
    return Json::object();
}

std::map<std::string, std::string> contents(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) out[entry.path().string()] = slurp(entry.path());
    return out;
}

struct ArgumentTypes : ::testing::Test {
    fs::path dir;
    Session session{{}, {}, Roots::unrestricted(), nullptr};
    void SetUp() override {
        char pattern[] = "/tmp/tovik-mcp-types-XXXXXX";
        dir = fs::canonical(mkdtemp(pattern));
        session.roots = Roots::of({dir.string()});
        std::ofstream(dir / "orig.xml", std::ios::binary) << example("en16931-ubl");
        ASSERT_TRUE(tools::call(session, "open_document",
                                Json{{"path", (dir / "orig.xml").string()}, {"name", "inv"}}));
        // An edit, so that a save that took its path as left out would write.
        ASSERT_TRUE(tools::call(session, "add_note", Json{{"document", "inv"}, {"note", "n"}}));
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ArgumentTypes, EveryWrittenToolRefusesEachPropertyOfAnotherType) {
    const auto files = contents(dir);
    const auto text = session.documents.front().history.document();
    std::size_t calls = 0;
    for (const auto& tool : tools::written()) {
        for (const auto& [property, schema] : tool.schema["properties"].items()) {
            Json arguments = Json::object();
            if (tool.schema["properties"].contains("document") && property != "document")
                arguments["document"] = "inv";
            arguments[property] = wrong_for(schema);
            const auto label = fmt::format("{} {}", tool.name, arguments.dump());
            auto answer = tools::call(session, tool.name, arguments);
            ++calls;
            ASSERT_FALSE(answer) << label << " → " << answer->text;
            EXPECT_NE(answer.error().find(fmt::format("`{}`", property)), std::string::npos)
                << label << " → " << answer.error();
            EXPECT_EQ(answer.error().find(" is missing"), std::string::npos)
                << label << " → " << answer.error();
        }
    }
    EXPECT_GT(calls, 60u);
    EXPECT_EQ(contents(dir), files);
    ASSERT_EQ(session.documents.size(), 1u);
    EXPECT_EQ(session.documents.front().history.document(), text);
}

// Whether an editing command's property takes the value as sent: its record
// takes exactly the JSON types its schema names, a number also for a text.
bool command_takes(const Json& types, const Json& value) {
    const auto one = [&](const Json& type) {
        if (type == "string") return value.is_string() || value.is_number();
        if (type == "integer") return value.is_number_integer();
        if (type == "object") return value.is_object();
        if (type == "array") return value.is_array();
        if (type == "null") return value.is_null();
        return false;
    };
    if (types.is_array()) return std::any_of(types.begin(), types.end(), one);
    return one(types);
}

TEST_F(ArgumentTypes, EveryCommandRefusesEachArgumentOfAnotherTypeByName) {
    const auto files = contents(dir);
    const auto text = session.documents.front().history.document();
    const auto commands = session.documents.front().history.stages().size();
    const Json wrong[] = {Json(true),         Json("7"),      Json(1.5),
                          Json::array({"x"}), Json::object(), Json(nullptr)};
    std::size_t calls = 0, tools = 0;
    for (const auto& entry : tovik_commands::meta::tool::TOOLS) {
        ++tools;
        const auto properties = entry.schema()["properties"];
        for (const auto& [property, schema] : properties.items()) {
            for (const auto& value : wrong) {
                if (command_takes(schema["type"], value)) continue;
                const Json arguments{{"document", "inv"}, {property, value}};
                const auto label = fmt::format("{} {}", entry.name, arguments.dump());
                auto answer = tools::call(session, std::string(entry.name), arguments);
                ++calls;
                ASSERT_FALSE(answer) << label << " → " << answer->text;
                EXPECT_TRUE(answer.error().starts_with(
                    fmt::format("{}: `{}` takes ", entry.name, property)))
                    << label << " → " << answer.error();
            }
        }
    }
    EXPECT_EQ(tools, 117u);
    EXPECT_GT(calls, 900u);
    EXPECT_EQ(contents(dir), files);
    ASSERT_EQ(session.documents.size(), 1u);
    EXPECT_EQ(session.documents.front().history.document(), text);
    EXPECT_EQ(session.documents.front().history.stages().size(), commands);
}

TEST_F(ArgumentTypes, ACommandsRefusalNamesTheArgumentInsideRecordsAndLists) {
    const struct {
        std::string tool;
        Json arguments;
        std::string said;
    } cases[] = {
        {"add_line",
         Json{{"identifier", true},
              {"name", "x"},
              {"quantity", 1},
              {"unit", "C62"},
              {"net_price", 1},
              {"vat_category", "S"}},
         "add_line: `identifier` takes a text, not true."},
        {"set_delivery", Json{{"address", {{"city", true}, {"country", "DE"}}}},
         "set_delivery: `address.city` takes a text, not true."},
        {"set_delivery", Json{{"period", "2024-01-01"}},
         "set_delivery: `period` takes an object, not \"2024-01-01\"."},
        {"set_vat_rate", Json{{"rate", "19"}, {"only", Json::array({"1", 2})}},
         "set_vat_rate: `only[1]` takes a text, not 2."},
        {"remove_note", Json{{"at", -1}}, "remove_note: `at` is 0 at least, not -1."},
        {"remove_note", Json{{"at", 1.0}}, "remove_note: `at` takes a whole number, not 1.0."},
        {"remove_note", Json{{"at", "1"}}, "remove_note: `at` takes a whole number, not \"1\"."},
        {"set_seller_address", Json{{"country", nullptr}},
         "set_seller_address: `country` takes a text, not null."},
        // The first of two in the order sent.
        {"set_payee", Json{{"identifier", false}, {"name", true}},
         "set_payee: `identifier` takes a text, not false."},
        // What the record does not know is the decoder's to say, also
        // before a value of another type.
        {"set_payee", Json{{"nickname", "x"}, {"name", true}},
         "set_payee: unknown field `nickname`, expected one of `name`, `identifier`, "
         "`identifier_scheme`, `legal_registration_identifier`, `legal_registration_scheme`"},
        {"set_delivery", Json{{"address", {{"street", "x"}, {"city", true}}}},
         "set_delivery: unknown field `street`, expected one of `line1`, `line2`, `line3`, "
         "`city`, `post_code`, `country_subdivision`, `country`"},
        // A document that is no text keeps its own words, on a command and
        // on a written tool alike.
        {"set_invoice_number", Json{{"number", true}, {"document", 42}},
         "`document` is a name, not 42"},
        {"read_field", Json{{"term", "BT-1"}, {"document", 42}}, "`document` is a name, not 42"},
    };
    for (const auto& c : cases) {
        Json arguments = c.arguments;
        if (!arguments.contains("document")) arguments["document"] = "inv";
        auto answer = tools::call(session, c.tool, arguments);
        ASSERT_FALSE(answer) << c.tool << " " << arguments.dump() << " → " << answer->text;
        EXPECT_EQ(answer.error(), c.said) << c.tool << " " << arguments.dump();
    }
    // Null stands for a field left out where the record has it optional,
    // and a number for a text is taken as its digits.
    auto taken = tools::call(session, "set_seller_address",
                             Json{{"document", "inv"}, {"city", nullptr}, {"country", "DE"}});
    EXPECT_TRUE(taken) << taken.error();
    auto digits =
        tools::call(session, "set_invoice_number", Json{{"document", "inv"}, {"number", 42}});
    EXPECT_TRUE(digits) << digits.error();
}

TEST_F(ArgumentTypes, APageIsAWholeNumberFromNought) {
    const struct {
        Json page;
        std::string said;
    } cases[] = {
        {Json("2"), "render_page: `page` takes a whole number, not \"2\"."},
        {Json(-1), "render_page: `page` is 0 at least, not -1."},
        {Json(1.5), "render_page: `page` takes a whole number, not 1.5."},
        {Json(nullptr), ""},
    };
    for (const auto& c : cases) {
        auto answer =
            tools::call(session, "render_page", Json{{"document", "inv"}, {"page", c.page}});
        if (c.said.empty()) {
            EXPECT_TRUE(answer) << c.page.dump() << ": " << answer.error();
            continue;
        }
        ASSERT_FALSE(answer) << c.page.dump();
        EXPECT_EQ(answer.error(), c.said);
    }
    // Far past the last page is the last page, as the schema says.
    auto far = tools::call(session, "render_page", Json{{"document", "inv"}, {"page", 1e308}});
    ASSERT_TRUE(far) << far.error();
    auto last = tools::call(session, "render_page", Json{{"document", "inv"}, {"page", 1000}});
    ASSERT_TRUE(last) << last.error();
    EXPECT_EQ((*far->structured)["page"], (*last->structured)["page"]);
}

}  // namespace
