#include "tools/tools.hpp"

#include "mcp.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include <fmt/format.h>
#include <tovik_examples/examples.hpp>

using tovik_mcp::tools::Json;
namespace tools = tovik_mcp::tools;

namespace {

tovik_mcp::session::Session fresh() {
    return {{}, {}, tovik_mcp::root::Roots::unrestricted(), nullptr};
}

std::string refusal(tovik_mcp::session::Session& session, std::string_view name,
                    std::optional<Json> arguments) {
    auto answer = tools::call(session, name, std::move(arguments));
    EXPECT_FALSE(answer.has_value()) << name;
    return answer ? std::string() : answer.error();
}

const tovik_examples::Example& ubl_example() {
    for (const auto& example : tovik_examples::examples())
        if (example.syntax == "UBL" && example.format == "en16931-ubl") return example;
    return tovik_examples::examples().front();
}

}  // namespace

TEST(ToolList, WrittenToolsThenOnePerActionWithDocumentAdded) {
    auto list = tools::tools();
    auto written = tools::written();
    ASSERT_EQ(list.size(), written.size() + 117);
    std::set<std::string> names;
    for (const auto& tool : list) EXPECT_TRUE(names.insert(tool.name).second) << tool.name;
    for (std::size_t i = written.size(); i < list.size(); ++i) {
        const auto& tool = list[i];
        EXPECT_EQ(tool.name, tovik_commands::meta::tool::TOOLS[i - written.size()].name);
        EXPECT_EQ(tool.reach, tools::Reach::Edits);
        EXPECT_FALSE(tool.schema.contains("title"));
        EXPECT_FALSE(tool.schema.contains("$schema"));
        ASSERT_TRUE(tool.schema["required"].is_array()) << tool.name;
        EXPECT_EQ(tool.schema["required"][0], "document") << tool.name;
        EXPECT_EQ(tool.schema["properties"].items().begin().key() == "document",
                  tool.schema["properties"].size() == 1)
            << tool.name;
        EXPECT_EQ(std::prev(tool.schema["properties"].end()).key(), "document") << tool.name;
        EXPECT_EQ(tool.schema["properties"]["document"], tools::document_property());
    }
    EXPECT_EQ(
        tools::document_property().dump(),
        R"({"type":"string","description":"Which open document: a name from `list_documents`, or a path."})");
}

TEST(Dispatch, NearestNamesForAnUnknownTool) {
    struct Case {
        std::string_view asked, answer;
    } cases[] = {
        {"set_invoice_numbr",
         "set_invoice_numbr is not a tool here. Nearest: `add_preceding_invoice`, "
         "`remove_preceding_invoice`, `set_invoice_number`, `set_invoice_type`."},
        {"invoice_number",
         "invoice_number is not a tool here. Nearest: `set_invoice_number`, "
         "`add_preceding_invoice`, `remove_preceding_invoice`, `set_invoice_type`."},
        {"remove_line_note",
         "remove_line_note is not a tool here. Nearest: `remove_line`, `remove_line_allowance`, "
         "`remove_line_attribute`, `remove_line_charge`, `remove_line_classification`."},
        {"set_due",
         "set_due is not a tool here. `server_info` says how many there are; the list the "
         "client was given at the start names them."},
    };
    auto session = fresh();
    for (const auto& c : cases) EXPECT_EQ(refusal(session, c.asked, std::nullopt), c.answer);
}

TEST(Dispatch, RefusalsBeforeAnyTool) {
    auto session = fresh();
    struct Case {
        std::string_view name;
        std::optional<Json> arguments;
        std::string_view text;
    } cases[] = {
        {"set_due", Json::array({1}), "arguments have to be an object, not [1]"},
        {"list_formats", Json("x"), "arguments have to be an object, not \"x\""},
        {"list_formats", Json(3), "arguments have to be an object, not 3"},
        {"list_formats", Json(true), "arguments have to be an object, not true"},
        {"list_formats", Json{{"x", 1}}, "list_formats: unknown field `x`, expected no fields"},
        {"identify_document", Json{{"path", "a"}, {"what", 1}},
         "identify_document: unknown field `what`, expected `path` or `xml`"},
        {"validate_file", Json{{"paht", "a"}},
         "validate_file: unknown field `paht`, expected one of `path`, `rules`, `pdfa`, `from`"},
        {"set_invoice_number", Json{{"number", "1"}},
         "`document` is missing: which document is meant?"},
        {"set_invoice_number", Json{{"number", "1"}, {"document", 5}},
         "`document` is a name, not 5"},
        {"set_invoice_number", Json{{"number", "1"}, {"document", "R-1"}},
         "R-1 is not open. `list_documents` says what is open."},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(session, c.name, c.arguments), c.text);
    EXPECT_TRUE(tools::call(session, "list_formats", std::nullopt).has_value());
    EXPECT_TRUE(tools::call(session, "list_formats", Json(nullptr)).has_value());
}

TEST(Dispatch, NumbersBecomeTextWhereTheActionWantsText) {
    auto turned = tools::numbers_as_text("set_invoice_number",
                                         Json{{"number", 19.50}, {"other", 7}, {"document", "d"}});
    EXPECT_EQ(turned.dump(), R"({"number":"19.5","other":7,"document":"d"})");
    EXPECT_EQ(tools::numbers_as_text("set_invoice_number", Json{{"number", -12}}).dump(),
              R"({"number":"-12"})");
    EXPECT_EQ(tools::numbers_as_text("no_such_tool", Json{{"number", 1}}).dump(),
              R"({"number":1})");
    Json schema = Json::parse(
        R"({"properties":{"a":{"type":"string"},"b":{"type":["null","string"]},"c":{"type":"number"},"d":{}}})");
    EXPECT_TRUE(tools::wants_text(schema, "a"));
    EXPECT_TRUE(tools::wants_text(schema, "b"));
    EXPECT_FALSE(tools::wants_text(schema, "c"));
    EXPECT_FALSE(tools::wants_text(schema, "d"));
    EXPECT_FALSE(tools::wants_text(schema, "e"));
}

TEST(Dispatch, CommandsRunInTheDocumentsOwnLog) {
    auto session = fresh();
    auto& document = session.open(std::string(ubl_example().xml), std::nullopt, "mine");
    auto before = document.history.document();

    auto refused =
        tools::call(session, "remove_line", Json{{"document", "mine"}, {"line", "nope"}});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().rfind("Remove", 0), 0u) << refused.error();
    EXPECT_EQ(session.documents[0].history.document(), before);
    EXPECT_TRUE(session.documents[0].history.stages().empty());

    auto ran =
        tools::call(session, "set_invoice_number", Json{{"document", "mine"}, {"number", 4711}});
    ASSERT_TRUE(ran.has_value()) << ran.error();
    EXPECT_EQ(ran->text.rfind("#2 ", 0), 0u) << ran->text;  // #1 was used by the refusal
    EXPECT_NE(ran->text.find("\n\nSteps\n  given BT-1"), std::string::npos) << ran->text;
    EXPECT_NE(ran->text.find("\n\nIt is still called `mine` here. The name was taken when the "
                             "document came in and does not follow BT-1, so `4711` addresses "
                             "nothing — every call keeps naming `mine`.\n\nCheck: "),
              std::string::npos)
        << ran->text;
    EXPECT_NE(session.documents[0].history.document().find(">4711<"), std::string::npos);
}

TEST(Dispatch, WayOutNamesOtherToolsOnce) {
    using tovik_commands::meta::MetaError;
    const auto* number = tovik_commands::meta::tool::find("set_invoice_number");
    ASSERT_NE(number, nullptr);
    MetaError missing{MetaError::Missing{"BT-1"}};
    EXPECT_EQ(tools::way_out("set_invoice_number", missing), "");
    EXPECT_EQ(tools::way_out("add_line", missing),
              fmt::format("\n  → `set_invoice_number` — {}", number->label()));
    MetaError broken{MetaError::Broken{{{"BR-CO-15", "a", std::nullopt, std::nullopt},
                                        {"BR-CO-16", "b", std::nullopt, std::nullopt}}}};
    EXPECT_EQ(tools::way_out("add_line", broken),
              "\n  → `recalculate_totals` — Work the totals out again");
    EXPECT_EQ(tools::way_out("recalculate_totals", broken), "");
    EXPECT_EQ(tools::way_out("add_line", MetaError{MetaError::Unreadable{}}), "");
}

TEST(Dispatch, StrandedNamesTheCommandsThatNoLongerRun) {
    auto text = std::string(ubl_example().xml);
    auto history = tovik_commands::history::History(text);
    EXPECT_EQ(tools::stranded(history), "");
    history.push(
        *tovik_commands::meta::Meta::from_tool("set_invoice_number", Json{{"number", "9"}}));
    auto failing = *tovik_commands::meta::Meta::from_tool("remove_line", Json{{"line", "nope"}});
    auto headline = failing.headline();
    auto id = history.push(std::move(failing));
    auto reason = history.stage(id)->result.error().message();
    EXPECT_EQ(tools::stranded(history),
              fmt::format("\n\nThese commands no longer run:\n  #2 {}: {}", headline, reason));
}

// A long value the action's summary cites already is cited once in the
// command line, as it is in the steps.
TEST(Dispatch, ACommandLineCitesALongValueOnce) {
    auto session = fresh();
    session.open(std::string(ubl_example().xml), std::nullopt, "mine");
    const std::string number(150, '7');
    auto ran =
        tools::call(session, "set_invoice_number", Json{{"document", "mine"}, {"number", number}});
    ASSERT_TRUE(ran.has_value()) << ran.error();
    const auto citation = "\"" + std::string(100, '7') + "…\" (150 characters)";
    EXPECT_EQ(ran->text.substr(0, ran->text.find('\n')),
              "#1 Change the invoice number — Nummer " + citation);
    EXPECT_NE(ran->text.find("/BT-1 = " + citation + "\n"), std::string::npos) << ran->text;
}

TEST(Dispatch, AnswersQuoteAtMostAHundredCharactersOfTheCallersText) {
    const std::string huge(1'000'000, 'q');
    const std::string shown = "\"" + std::string(100, 'q') + "…\" (1000000 characters)";
    auto session = fresh();
    session.open(std::string(ubl_example().xml), std::nullopt, "d");
    // "HUGE" stands for the huge text, in the tool name or in a value.
    struct Case {
        std::string_view tool;
        Json arguments;
    } cases[] = {
        {"HUGE", Json::object()},
        {"set_invoice_number", {{"document", "HUGE"}, {"number", "1"}}},
        {"read_field", {{"document", "HUGE"}, {"term", "BT-1"}}},
        {"read_field", {{"document", "d"}, {"term", "HUGE"}}},
        {"term_info", {{"term", "HUGE"}}},
        {"code_list", {{"term", "BT-5"}, {"code", "HUGE"}}},
        {"new_document", {{"profile", "HUGE"}, {"syntax", "ubl"}}},
        {"new_document", {{"profile", "en16931"}, {"syntax", "HUGE"}}},
        {"open_example", {{"ruleset", "HUGE"}}},
        {"explain_rule", {{"ruleset", "HUGE"}, {"rule", "BR-1"}}},
        {"validate_document", {{"document", "d"}, {"ruleset", "HUGE"}}},
        {"render_pdf", {{"document", "d"}, {"template", "HUGE"}, {"bytes", true}}},
        {"render_pdf", {{"document", "d"}, {"fields", {{"thanks", "HUGE"}}}, {"bytes", true}}},
        {"explain_rule", {{"rule", "HUGE"}}},
        {"server_info", {{"HUGE", 1}}},
    };
    // The same for paths, refused by roots that do not hold them.
    auto rooted = fresh();
    rooted.roots = tovik_mcp::root::Roots::of({"/tovik-no-such-root"});
    rooted.open(std::string(ubl_example().xml), std::nullopt, "d");
    const Case paths[] = {
        {"open_document", {{"path", "HUGE"}}},
        {"list_files", {{"path", "HUGE"}}},
        {"save_document", {{"document", "d"}, {"path", "HUGE"}}},
        {"render_pdf", {{"document", "d"}, {"path", "HUGE"}}},
        {"identify_document", {{"path", "HUGE"}}},
        {"validate_file", {{"path", "HUGE"}}},
    };
    // Inside the roots, but longer than any path the system takes.
    const Case too_long[] = {
        {"open_document", {{"path", "/tovik-no-such-root/HUGE"}}},
        {"save_document", {{"document", "d"}, {"path", "/tovik-no-such-root/HUGE"}}},
        {"render_pdf", {{"document", "d"}, {"path", "/tovik-no-such-root/HUGE"}}},
    };
    auto filled = [&](Json value, auto& self) -> Json {
        if (value == "HUGE") return huge;
        if (value == "/tovik-no-such-root/HUGE") return "/tovik-no-such-root/" + huge;
        if (value.is_object()) {
            Json out = Json::object();
            for (auto& member : value.items())
                out[member.key() == "HUGE" ? huge : member.key()] = self(member.value(), self);
            return out;
        }
        return value;
    };
    auto check = [&](tovik_mcp::session::Session& on, const Case& c, std::string_view part) {
        auto answer = tools::call(on, c.tool == "HUGE" ? std::string_view(huge) : c.tool,
                                  filled(c.arguments, filled));
        const std::string said = answer ? answer->text : answer.error();
        EXPECT_NE(said.find(part), std::string::npos) << c.tool << ": " << said.substr(0, 300);
        EXPECT_LT(said.size(), 1000u) << c.tool << " " << c.arguments.dump();
    };
    for (const auto& c : cases) check(session, c, shown);
    for (const auto& c : paths) check(rooted, c, shown + ": outside what this server may touch.");
    for (const auto& c : too_long) check(rooted, c, "…\" (1000020 characters): File name too long");
    // Arguments that are no object are cited as JSON.
    auto not_object = tools::call(session, "list_formats", Json(huge));
    ASSERT_FALSE(not_object);
    EXPECT_LT(not_object.error().size(), 1000u);

    std::string protocol;
    auto server = tovik_mcp::server::Server::sharing(tovik_mcp::root::Roots::of({}), nullptr);
    auto unknown = Json::parse(tovik_mcp::server::answer(
        server, Json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", huge}}, protocol));
    EXPECT_EQ(unknown["error"]["message"], "Method not found: " + shown);
}

// Whatever argument of whatever tool is a megabyte long, a refusal stays the
// size of a sentence, and so does what an edit reports it did: the caller's
// text comes back cited, not whole.
TEST(ToolCall, AMegabyteArgumentComesBackCited) {
    constexpr std::size_t BOUND = 5'000;
    Json numbers = Json::array();  // not const: one list of pointers takes both
    for (int i = 0; i < 100'000; ++i) numbers.push_back(1'000'000 + i);
    Json text = std::string(1'000'000, '7');
    // Answers that are the document or a file itself, not a report of a call.
    const std::set<std::string> whole = {"read_document_xml", "export_history", "pdf_text",
                                         "render_pdf", "render_page"};
    auto session = fresh();
    const auto open = [&session] {
        session = fresh();
        ASSERT_TRUE(tools::call(session, "open_document",
                                Json{{"xml", std::string(ubl_example().xml)}, {"name", "inv"}}));
    };
    open();
    for (const auto& tool : tools::tools()) {
        const auto& properties = tool.schema["properties"];
        bool first = true;
        for (const auto& [property, _] : properties.items()) {
            // A long text everywhere; a long array, which no field takes, once a tool.
            for (Json* value : {&text, first ? &numbers : nullptr}) {
                if (value == nullptr) continue;
                Json arguments = Json::object();
                if (properties.contains("document")) arguments["document"] = "inv";
                arguments[property] = *value;
                auto answer = tools::call(session, tool.name, std::move(arguments));
                const auto label = fmt::format("{} {} {}", tool.name, property,
                                               value->is_array() ? "array" : "text");
                if (!answer) {
                    EXPECT_LE(answer.error().size(), BOUND)
                        << label << ": " << answer.error().substr(0, 300);
                    continue;
                }
                if (!whole.contains(tool.name)) {
                    EXPECT_LE(answer->text.size(), BOUND)
                        << label << ": " << answer->text.substr(0, 300);
                }
                open();  // what an accepted call changed goes
            }
            first = false;
        }
    }
}
