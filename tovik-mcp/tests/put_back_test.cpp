// What one client is told about a document stays so while another works on
// it: work done on a copy goes back only onto the state it started from.

#include <tovik_mcp/server.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "mcp.hpp"
#include "tools_fixture.hpp"

namespace {

using tovik_mcp::server::Json;

struct Said {
    bool refused = false;
    std::string text;
};

Said call(const tovik_mcp::server::Server& server, std::string_view tool, Json arguments) {
    auto out = Json::parse(tovik_mcp::server::call_tool(server, tool, std::move(arguments), 1));
    const auto& result = out["result"];
    return {result["isError"].get<bool>(), result["content"][0]["text"].get<std::string>()};
}

Said ok(const tovik_mcp::server::Server& server, std::string_view tool, Json arguments) {
    auto said = call(server, tool, std::move(arguments));
    EXPECT_FALSE(said.refused) << tool << ": " << said.text;
    return said;
}

bool holds(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// A taken-back command that no longer runs shares its text with the one
// before it: an undo of it changes neither the text nor the next number, and
// a command worked out meanwhile must still not bring it back.
TEST(PutBack, AnUndoAnsweredDuringACommandOnACopyStaysDone) {
    constexpr int ROUNDS = 12;
    auto server =
        tovik_mcp::server::Server::sharing(tovik_mcp::root::Roots::unrestricted(), nullptr);
    const auto xml = tools_fixture::many_lines(400);
    for (int round = 0; round < ROUNDS; ++round) {
        const auto name = fmt::format("r{}", round);
        ok(server, "open_document", {{"xml", xml}, {"name", name}});
        ok(server, "set_line_quantity", {{"document", name}, {"line", "1"}, {"quantity", "3"}});
        ok(server, "add_line",
           {{"document", name},
            {"identifier", "X"},
            {"name", "Pen"},
            {"quantity", "2"},
            {"unit", "C62"},
            {"net_price", "5"},
            {"vat_category", "S"},
            {"vat_rate", "21"}});
        ok(server, "set_line_quantity", {{"document", name}, {"line", "X"}, {"quantity", "5"}});
        ok(server, "undo_command", {{"document", name}, {"command", 2}});
        ASSERT_TRUE(
            holds(ok(server, "document_history", {{"document", name}}).text, "#3 Change line X"));

        Said noted, undone;
        std::thread a([&] {
            noted = call(server, "add_note", {{"document", name}, {"note", "from A"}});
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 4 * 5));
        std::thread b([&] { undone = call(server, "undo_command", {{"document", name}}); });
        a.join();
        b.join();

        ASSERT_FALSE(undone.refused) << undone.text;
        const auto label = fmt::format("round {}: {}", round, undone.text);
        const auto history = ok(server, "document_history", {{"document", name}}).text;
        const auto xml_now = ok(server, "read_document_xml", {{"document", name}}).text;
        // Whichever came first, the undo took back the last command then.
        if (holds(undone.text, "#3 taken back")) {
            EXPECT_FALSE(holds(history, "#3 ")) << label << "\n" << history;
        } else {
            ASSERT_TRUE(holds(undone.text, "#4 taken back")) << label;
            EXPECT_FALSE(holds(history, "#4 ")) << label << "\n" << history;
        }
        EXPECT_EQ(holds(history, "Attach a note"), holds(xml_now, "from A")) << label << history;
        EXPECT_FALSE(noted.refused) << noted.text;

        // The stranded line change never acts again once taken back.
        ok(server, "replace_command",
           {{"document", name}, {"command", 1}, {"arguments", {{"line", "1"}, {"quantity", "4"}}}});
        const auto after = ok(server, "read_document_xml", {{"document", name}}).text;
        EXPECT_FALSE(holds(after, "<cbc:ID>X</cbc:ID>")) << label;
        ok(server, "close_document", {{"document", name}, {"force", true}});
    }
}

}  // namespace
