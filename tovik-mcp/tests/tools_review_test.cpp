#include "tools/review.hpp"

#include <gtest/gtest.h>

#include <set>

#include <tovik_examples/examples.hpp>

#include "tools/frames.hpp"
#include "tools/read.hpp"
#include "tools/tools.hpp"
#include "tools_fixture.hpp"

namespace review = tovik_mcp::tools::review;
namespace tools = tovik_mcp::tools;
using tools_fixture::example;
using tools_fixture::ToolCalls;
using tovik_mcp::root::Roots;
using tovik_mcp::session::Session;
using tovik_mcp::tools::Json;

namespace {

struct Review : ToolCalls {
    Session session{{}, {}, Roots::unrestricted(), nullptr};
    Session& called() override { return session; }
    std::string ok(std::string_view name, Json arguments) {
        return ToolCalls::ok(name, std::move(arguments)).text;
    }
    void open(std::string_view name) {
        ok("open_document", {{"xml", example("en16931-ubl")}, {"name", name}});
    }
};

}  // namespace

TEST(ReviewTools, DefinitionsInListOrder) {
    std::vector<std::string> names;
    for (const auto& tool : review::tools()) {
        names.push_back(tool.name);
        EXPECT_EQ(tool.schema["required"][0], "document") << tool.name;
        EXPECT_EQ(tool.schema["properties"].begin().key(), "document") << tool.name;
        EXPECT_NE(review::handler(tool.name), nullptr);
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "describe_document", "validate_document", "suggest_next", "list_fixes",
                         "document_history", "export_history", "undo_command", "replace_command"}));
    EXPECT_EQ(
        tools::one_document().dump(),
        R"({"type":"object","additionalProperties":false,"required":["document"],"properties":{"document":{"type":"string","description":"Which open document: a name from `list_documents`, or a path."}}})");
}

TEST(ReviewTools, TermReadingFollowsTheForm) {
    const auto text = tovik_mcp::tools::frames::find("xrechnung", "ubl")->text;
    EXPECT_EQ(tovik_mcp::tools::read::term_values(text, "BT-24"),
              (std::vector<std::string>{
                  "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0"}));
    EXPECT_TRUE(tovik_mcp::tools::read::term_key(text, "BT-24").has_value());
    EXPECT_FALSE(tovik_mcp::tools::read::term_key(text, "BT-999").has_value());
    EXPECT_TRUE(tovik_mcp::tools::read::term_in("no invoice", "BT-1").empty());
}

TEST_F(Review, ValidateAnswersWithTheReportAndReadsAsAnotherRuleset) {
    open("inv");
    EXPECT_EQ(refused("validate_document", {{"document", "inv"}, {"ruleset", 3}}),
              "validate_document: `ruleset` takes a text, not 3.");
    auto answer = call("validate_document", {{"document", "inv"}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_TRUE(answer->text.starts_with("inv\n\n")) << answer->text;
    EXPECT_EQ(answer->structured->begin().key(), "document");
    EXPECT_TRUE((*answer->structured)["read_as"].is_null());
    EXPECT_TRUE((*answer->structured)["report"].is_object());
    EXPECT_TRUE((*answer->structured)["fixes"].is_array());

    const std::string before = session.documents[0].history.document();
    answer = call("validate_document", {{"document", "inv"}, {"ruleset", "xrechnung"}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_TRUE(answer->text.starts_with(
        "inv\n\nRead as XRechnung 3.0: BT-24 says "
        "`urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0` for this run "
        "and for nothing else — inv is unchanged, and the pages of a PDF are left out of it.\n\n"))
        << answer->text;
    EXPECT_EQ((*answer->structured)["read_as"], "xrechnung");
    EXPECT_EQ(session.documents[0].history.document(), before);
    EXPECT_TRUE(session.documents[0].history.stages().empty());

    for (std::string_view bad : {"XRechnung", "peppol"})
        EXPECT_EQ(refused("validate_document", {{"document", "inv"}, {"ruleset", bad}}),
                  fmt::format("`ruleset` is `en16931` or `xrechnung`, not `{}`. Peppol is not one "
                              "of them: it is a ruleset a document is sent under, not one it can "
                              "be read as.",
                              bad));
    EXPECT_EQ(refused("validate_document", {{"document", "/no/such.xml"}}),
              "/no/such.xml is not open. `list_documents` says what is open.");
}

TEST_F(Review, ListFixesOnACleanFrame) {
    ok("new_document", {{"profile", "en16931"}, {"syntax", "cii"}, {"name", "clean"}});
    auto answer = call("list_fixes", {{"document", "clean"}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->text, "clean: no finding here leads to a command.");
    EXPECT_EQ(answer->structured->dump(), R"({"fixes":[]})");
}

// Only a command's number names a command, and only a command left out means
// the last one: a text, a sign, a fraction or a number beyond any id is
// refused, and the log stays as it was.
TEST_F(Review, CommandIsANumberOrLeftOut) {
    open("inv");
    ok("set_invoice_number", {{"document", "inv"}, {"number", "H-1"}});
    ok("set_invoice_number", {{"document", "inv"}, {"number", "H-2"}});
    const std::string before = session.documents[0].history.document();
    const Json bad[] = {"1", "#1", -1, 1.5, 1e30, true, Json::array({1}), Json::object()};
    for (const auto& command : bad) {
        SCOPED_TRACE(command.dump());
        const std::string refusal =
            "`command` takes the number `document_history` lists a command under, 3 for #3, not " +
            command.dump();
        EXPECT_EQ(refused("undo_command", {{"document", "inv"}, {"command", command}}), refusal);
        EXPECT_EQ(refused("replace_command", {{"document", "inv"},
                                              {"command", command},
                                              {"arguments", {{"number", "H-9"}}}}),
                  refusal);
        EXPECT_EQ(session.documents[0].history.stages().size(), 2u);
        EXPECT_EQ(session.documents[0].history.document(), before);
    }
    // The number itself, also written as a whole number with a point, and a
    // null that stands for a command left out.
    EXPECT_TRUE(ok("replace_command",
                   {{"document", "inv"}, {"command", 1.0}, {"arguments", {{"number", "H-0"}}}})
                    .starts_with("#1 was: "));
    EXPECT_TRUE(ok("undo_command", {{"document", "inv"}, {"command", nullptr}})
                    .starts_with("#2 taken back: "));
    EXPECT_TRUE(
        ok("undo_command", {{"document", "inv"}, {"command", 1}}).starts_with("#1 taken back: "));
}

TEST_F(Review, HistoryUndoReplaceAndExportRoundTrip) {
    open("inv");
    EXPECT_EQ(ok("document_history", {{"document", "inv"}}), "inv: nothing changed yet.");
    EXPECT_EQ(refused("undo_command", {{"document", "inv"}}), "inv: nothing to take back.");
    EXPECT_EQ(refused("undo_command", {{"document", "inv"}, {"command", 7}}),
              "there is no #7 in inv.");
    EXPECT_EQ(refused("replace_command", {{"document", "nobody"}}),
              "`arguments` is missing: what should it say instead?");
    EXPECT_EQ(refused("replace_command", {{"document", "nobody"}, {"arguments", {1}}}),
              "`arguments` holds the command's own values, not [1]");
    EXPECT_EQ(refused("replace_command", {{"document", "inv"}, {"arguments", Json::object()}}),
              "inv: nothing has been issued yet.");

    ok("set_invoice_number", {{"document", "inv"}, {"number", "H-1"}});
    ok("set_buyer_name", {{"document", "inv"}, {"name", "Erste Käuferin"}});
    ok("set_invoice_number", {{"document", "inv"}, {"number", "H-3"}});
    auto listing = ok("document_history", {{"document", "inv"}});
    EXPECT_TRUE(listing.starts_with("inv, 3 commands\n  #1 ")) << listing;

    // A refused replacement leaves the log exactly as it was.
    auto exported_before = call("export_history", {{"document", "inv"}})->structured->dump();
    const std::string text_before = session.documents[0].history.document();
    auto refusal = refused("replace_command", {{"document", "inv"},
                                               {"command", 2},
                                               {"tool", "remove_line"},
                                               {"arguments", {{"line", "no-such-line"}}}});
    EXPECT_FALSE(refusal.empty());
    EXPECT_EQ(call("export_history", {{"document", "inv"}})->structured->dump(), exported_before);
    EXPECT_EQ(session.documents[0].history.document(), text_before);
    EXPECT_EQ(refused("replace_command", {{"document", "inv"},
                                          {"command", 2},
                                          {"tool", "no_such_tool"},
                                          {"arguments", Json::object()}}),
              refused("replace_command", {{"document", "inv"},
                                          {"command", 2},
                                          {"tool", "no_such_tool"},
                                          {"arguments", Json::object()}}));
    EXPECT_EQ(call("export_history", {{"document", "inv"}})->structured->dump(), exported_before);

    auto replaced =
        ok("replace_command", {{"document", "inv"}, {"arguments", {{"number", "H-9"}}}});
    EXPECT_TRUE(replaced.starts_with("#3 was: ")) << replaced;

    auto undone = ok("undo_command", {{"document", "inv"}});
    EXPECT_TRUE(undone.starts_with("#3 taken back: ")) << undone;
    ok("set_invoice_number", {{"document", "inv"}, {"number", "H-4"}});
    EXPECT_EQ(session.documents[0].history.stages().back().id.value, 4u);

    auto exported = call("export_history", {{"document", "inv"}});
    ASSERT_TRUE(exported);
    EXPECT_TRUE(exported->text.starts_with("inv, 3 commands. The `history` field"))
        << exported->text;
    const Json& data = *exported->structured;
    EXPECT_EQ(data["document"], "inv");
    EXPECT_TRUE(data["path"].is_null());
    EXPECT_EQ(data["history"]["origin"], example("en16931-ubl"));
    ASSERT_EQ(data["history"]["commands"].size(), 3u);
    EXPECT_EQ(data["history"]["commands"][2]["id"], 4);
    EXPECT_EQ(data["history"]["commands"][2]["tool"], "set_invoice_number");

    ok("open_document", {{"history", data["history"]}, {"name", "again"}});
    const auto& again = session.documents[1].history;
    EXPECT_EQ(again.document(), session.documents[0].history.document());
    ASSERT_EQ(again.stages().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(again.stages()[i].id, session.documents[0].history.stages()[i].id);
    EXPECT_EQ(again.next_id().value, 5u);

    EXPECT_EQ(refused("open_document", {{"history", data}}),
              "`history.commands` is missing: which commands are to run again?");
}

TEST_F(Review, SuggestionsForAFreshFrameAndAFilledInvoice) {
    ok("new_document", {{"profile", "xrechnung"}, {"syntax", "ubl"}, {"name", "fresh"}});
    EXPECT_EQ(refused("suggest_next", {{"document", "fresh"}, {"rules", "false"}}),
              "suggest_next: `rules` takes `true` or `false`, not \"false\".");
    auto answer = call("suggest_next", {{"document", "fresh"}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ((*answer->structured)["checked"], true);
    const auto& listed = (*answer->structured)["suggestions"];
    ASSERT_GE(listed.size(), 2u);
    EXPECT_LE(listed.size(), 5u);
    EXPECT_TRUE(answer->text.starts_with(
        fmt::format("fresh: {} things worth doing next.\n  ", listed.size())))
        << answer->text;
    std::set<std::string> tools;
    for (const auto& entry : listed) {
        EXPECT_TRUE(tools.insert(entry["tool"].get<std::string>()).second) << entry.dump();
        std::vector<std::string> keys;
        for (const auto& [key, value] : entry.items()) keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"tool", "label", "why"}));
        const std::string tool = entry["tool"];
        EXPECT_NE(
            answer->text.find(fmt::format("\n  {}{} {}", tool,
                                          std::string(tool.size() < 28 ? 28 - tool.size() : 0, ' '),
                                          entry["why"].get<std::string>())),
            std::string::npos)
            << answer->text;
    }
    answer = call("suggest_next", {{"document", "fresh"}, {"rules", false}});
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer->structured)["checked"], false);
    EXPECT_EQ(refused("suggest_next", {{"document", "gone"}}),
              "gone is not open. `list_documents` says what is open.");
}
