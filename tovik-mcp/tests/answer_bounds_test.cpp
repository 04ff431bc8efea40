// Answers on a large invoice keep to a bound: the text and the data name the
// first values and findings, count the rest and say which call gives them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <fmt/format.h>

#include "tools_fixture.hpp"

using tools_fixture::example;
using tools_fixture::many_lines;
using tools_fixture::ToolCalls;
using tovik_mcp::root::Roots;
using tovik_mcp::session::Session;
using tovik_mcp::tools::Json;

namespace {

constexpr std::size_t MEGABYTE = 1'000'000;

struct Bounds : ToolCalls {
    Session session{{}, {}, Roots::unrestricted(), nullptr};
    Session& called() override { return session; }

    // The bytes of an answer: its text and its data as JSON text.
    std::size_t size_of(std::string_view tool, Json arguments) {
        auto reply = ok(tool, std::move(arguments));
        return reply.text.size() + (reply.structured ? reply.structured->dump().size() : 0);
    }
    std::size_t opened(std::string_view name, std::size_t lines) {
        return size_of("open_document", {{"xml", many_lines(lines, true)}, {"name", name}});
    }
};

struct Call {
    std::string_view tool;
    Json arguments;
};

}  // namespace

// Twice the lines give an answer of the same size (only the counts in it grow
// by a digit or so), and it stays well under a megabyte.
TEST_F(Bounds, EveryAnswerKeepsItsSizeAsTheLinesGrow) {
    constexpr std::size_t FEW = 400, MANY = 800;
    const auto opened_few = opened("few", FEW);
    const auto opened_many = opened("many", MANY);
    EXPECT_LE(opened_many, opened_few + 200);
    EXPECT_LE(opened_many, MEGABYTE);
    const std::vector<Call> calls = {
        {"describe_document", Json::object()},
        {"validate_document", Json{{"pdfa", false}}},
        {"list_fixes", Json::object()},
        {"suggest_next", Json::object()},
        {"read_field", Json{{"term", "BT-126"}}},
        {"read_field", Json{{"term", "BT-131"}, {"from", 150}}},
        {"explain_amount", Json::object()},
        {"explain_amount", Json{{"term", "BT-106"}}},
    };
    for (const auto& call : calls) {
        auto with = [&](std::string_view document) {
            auto arguments = call.arguments;
            arguments["document"] = document;
            return size_of(call.tool, std::move(arguments));
        };
        const auto few = with("few");
        const auto many = with("many");
        EXPECT_LE(many, few + 400) << call.tool << " " << call.arguments.dump();
        EXPECT_LE(many, MEGABYTE) << call.tool << " " << call.arguments.dump();
    }
}

TEST_F(Bounds, TheRestIsCountedAndNamed) {
    ok("open_document", {{"xml", many_lines(300, true)}, {"name", "big"}});
    auto validated = ok("validate_document", {{"document", "big"}, {"pdfa", false}});
    EXPECT_NE(validated.text.find("more findings are not named here"), std::string::npos);
    EXPECT_NE(validated.text.find("BR-25        300"), std::string::npos) << validated.text;
    const auto& findings = (*validated.structured)["report"]["findings"];
    EXPECT_EQ(findings["shown"], 100);
    EXPECT_EQ(findings["per_rule"]["BR-25"], 300);

    auto described = ok("describe_document", {{"document", "big"}});
    EXPECT_NE(described.text.find("more values are not shown here. `read_field`"),
              std::string::npos);
    EXPECT_EQ((*described.structured)["values"]["shown"], 200);

    auto first = ok("read_field", {{"document", "big"}, {"term", "BT-126"}});
    EXPECT_NE(first.text.find("Instances 1 to 200 of 300. `read_field` with `from` 201 gives "
                              "the next."),
              std::string::npos);
    auto rest = ok("read_field", {{"document", "big"}, {"term", "BT-126"}, {"from", 201}});
    EXPECT_EQ((*rest.structured)["occurrences"].size(), 100u);
    EXPECT_EQ((*rest.structured)["occurrences"][0]["values"][0], "201");
    EXPECT_NE(rest.text.find("Instances 201 to 300 of 300."), std::string::npos);
}

// An accepted command cites a long value as a refusal does, instead of
// repeating it whole in the command line and in its steps.
TEST_F(Bounds, AnAcceptedCommandCitesALongValue) {
    ok("open_document", {{"xml", example("en16931-ubl")}, {"name", "inv"}});
    const std::string note(1 << 20, 'n');
    auto answer = ok("add_note", {{"document", "inv"}, {"note", note}});
    EXPECT_LT(answer.text.size(), 4096u) << answer.text.substr(0, 4096);
    EXPECT_NE(answer.text.find(std::string(100, 'n')), std::string::npos);
}

// Answers count the length of values, not only how many there are: a long
// value is cited with its length, reached whole in pieces on asking, and no
// answer passes the bound.
TEST_F(Bounds, LongValuesAreCitedAndReachedInPieces) {
    constexpr std::size_t ANSWER = 1'000'000;
    const std::string blob(3 * (1 << 20), 'Q');
    auto xml = example("en16931-ubl");
    xml.insert(
        xml.find("<cac:AccountingSupplierParty>"),
        "<cac:AdditionalDocumentReference><cbc:ID>att</cbc:ID><cac:Attachment>"
        "<cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\" filename=\"a.pdf\">" +
            blob +
            "</cbc:EmbeddedDocumentBinaryObject></cac:Attachment>"
            "</cac:AdditionalDocumentReference>");
    EXPECT_LE(size_of("open_document", {{"xml", xml}, {"name", "att"}}), ANSWER);
    ok("open_document", {{"xml", example("en16931-ubl")}, {"name", "notes"}});
    for (char c : {'a', 'b', 'c'})
        ok("add_note", {{"document", "notes"}, {"note", std::string(1 << 20, c)}});
    const std::vector<Call> calls = {
        {"describe_document", {{"document", "att"}}},
        {"read_field", {{"document", "att"}, {"term", "BT-125"}}},
        {"describe_document", {{"document", "notes"}}},
        {"read_field", {{"document", "notes"}, {"term", "BT-22"}}},
        {"document_history", {{"document", "notes"}}},
    };
    for (const auto& call : calls)
        EXPECT_LE(size_of(call.tool, call.arguments), 100'000u) << call.arguments.dump();
    const auto cited = ok("read_field", {{"document", "att"}, {"term", "BT-125"}});
    EXPECT_NE(cited.text.find("(3145728 characters)"), std::string::npos) << cited.text;

    // Piece by piece, the value comes back whole.
    std::string whole;
    Json arguments = {{"document", "att"}, {"term", "BT-125"}, {"whole", true}};
    for (int pieces = 0; pieces < 100; ++pieces) {
        auto piece = ok("read_field", arguments);
        ASSERT_LE(piece.text.size(), ANSWER);
        whole += piece.text.substr(piece.text.find('\n') + 1);
        const auto& next = (*piece.structured)["next"];
        if (next.is_null()) break;
        arguments["offset"] = next;
    }
    EXPECT_EQ(whole, blob);
}

// A log line of a command that no longer runs on a large invoice stays a
// line, and the findings past the first hundred are reached by `from`.
TEST_F(Bounds, RefusalsInTheLogAreCutAndFindingsArePaged) {
    ok("open_document", {{"xml", many_lines(300, true)}, {"name", "big"}});
    ok("add_line", {{"document", "big"},
                    {"identifier", "X"},
                    {"name", "Pen"},
                    {"quantity", "2"},
                    {"unit", "C62"},
                    {"net_price", "5"},
                    {"vat_category", "S"},
                    {"vat_rate", "21"}});
    for (const char* quantity : {"3", "4", "5"})
        ok("set_line_quantity", {{"document", "big"}, {"line", "X"}, {"quantity", quantity}});
    ok("undo_command", {{"document", "big"}, {"command", 1}});
    const auto history = ok("document_history", {{"document", "big"}}).text;
    EXPECT_LT(history.size(), 2'000u) << history;

    auto next = ok("validate_document", {{"document", "big"}, {"pdfa", false}, {"from", 101}});
    const auto& findings = (*next.structured)["report"]["findings"];
    const auto all = findings["count"].get<std::size_t>();
    ASSERT_GT(all, 200u);
    EXPECT_NE(next.text.find(fmt::format("Findings 101 to 200 of {} are named here; "
                                         "`validate_document` with `from` 201 gives the next.",
                                         all)),
              std::string::npos)
        << next.text.substr(0, 2000);
    EXPECT_EQ(findings["from"], 101);
    EXPECT_EQ(findings["shown"], 100);
    auto past = ok("validate_document", {{"document", "big"}, {"pdfa", false}, {"from", all + 1}});
    EXPECT_NE(past.text.find(fmt::format(
                  "There are only {} findings; `from` {} lies past the last.", all, all + 1)),
              std::string::npos);
}

namespace {

// Lines without an item name (an error each) and with a unit no code list
// holds (an error each), and a UUID on the invoice (a warning): the warning
// is found between the two runs of errors, so that the order the checks ran
// in is not the order of severity.
std::string mixed_severities(std::size_t lines) {
    auto xml = many_lines(lines, true);
    std::string::size_type at = 0;
    while ((at = xml.find("unitCode=\"", at)) != std::string::npos) {
        at += 10;
        xml.replace(at, xml.find('"', at) - at, "NO-UNIT");
    }
    const std::string id = "<cbc:ID>20150483</cbc:ID>";
    xml.insert(xml.find(id) + id.size(), "<cbc:UUID>u-1</cbc:UUID>");
    return xml;
}

// A finding as the text names it and as the data carries it: severity, rule, place.
using Named = std::multiset<std::string>;

Named named_in_text(std::string_view text) {
    Named out;
    std::size_t at = 0;
    while (at < text.size()) {
        auto end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const auto line = text.substr(at, end - at);
        at = end + 1;
        for (std::string_view severity : {"Error", "Warning", "Info"}) {
            if (!line.starts_with(fmt::format("  {} ", severity))) continue;
            const auto rest = line.substr(severity.size() + 3);
            const auto rule = rest.substr(0, rest.find(' '));
            const auto place = line.ends_with("]") ? line.substr(line.rfind("  [") + 3) : "";
            out.insert(fmt::format("{} {} {}", severity, rule, place.substr(0, place.size() - 1)));
        }
    }
    return out;
}

std::string data_name(const Json& finding) {
    std::string severity = finding["severity"];
    severity[0] = static_cast<char>(severity[0] - 'a' + 'A');
    return fmt::format("{} {} {}", severity, finding.value("rule", "—"),
                       finding.value("location", ""));
}

}  // namespace

// Past the first hundred findings the text and the data of one page name
// the same findings: the flat list and the steps alike, whatever the
// severities and whichever tool pages them.
TEST_F(Bounds, APageNamesTheSameFindingsInItsTextAndItsData) {
    const auto xml = mixed_severities(150);
    ok("open_document", {{"xml", xml}, {"name", "mixed"}});
    const auto file =
        std::filesystem::temp_directory_path() / fmt::format("tovik-mcp-pages-{}.xml", ::getpid());
    std::ofstream(file, std::ios::binary) << xml;
    const std::pair<std::string_view, Json> calls[] = {
        {"validate_document", {{"document", "mixed"}, {"pdfa", false}}},
        {"validate_file", {{"path", file.string()}, {"pdfa", false}}},
    };
    for (const auto& [tool, arguments] : calls) {
        bool mixed = false;
        for (std::size_t from : {1, 101}) {
            auto paged = arguments;
            paged["from"] = from;
            const auto answer = ok(tool, paged);
            const auto& report = (*answer.structured)["report"];
            Named in_list, in_steps;
            for (const auto& finding : report["issues"]) in_list.insert(data_name(finding));
            for (const auto& step : report["steps"])
                for (const auto& finding : step["issues"]) in_steps.insert(data_name(finding));
            const auto in_text = named_in_text(answer.text);
            EXPECT_EQ(in_text.size(), 100u) << tool << " " << from;
            EXPECT_EQ(in_list, in_text) << tool << " " << from;
            EXPECT_EQ(in_steps, in_text) << tool << " " << from;
            // The page of the first findings ends before the warning, the
            // next one holds it among errors.
            const bool warned = std::any_of(in_text.begin(), in_text.end(),
                                            [](const auto& n) { return n.starts_with("Warning"); });
            EXPECT_EQ(warned, from == 101) << tool << " " << from;
            mixed = mixed || warned;
            if (from == 1) {
                EXPECT_NE(
                    answer.text.find(fmt::format("`{}` with `from` 101 gives the next.", tool)),
                    std::string::npos)
                    << answer.text.substr(answer.text.size() - 2000);
            }
        }
        EXPECT_TRUE(mixed) << tool;
    }
    std::filesystem::remove(file);
}

// A `from` past the last finding is cited as the call wrote it.
TEST_F(Bounds, AFromPastTheLastIsCitedAsSent) {
    ok("open_document", {{"xml", many_lines(3, true)}, {"name", "few"}});
    const std::pair<Json, std::string_view> cases[] = {
        {250, "`from` 250 lies past the last."},
        {1e15, "`from` 1e+15 lies past the last."},
        {1e308, "`from` 1e+308 lies past the last."},
    };
    for (const auto& [from, cited] : cases) {
        const auto answer =
            ok("validate_document", {{"document", "few"}, {"pdfa", false}, {"from", from}});
        EXPECT_NE(answer.text.find(cited), std::string::npos) << from.dump() << answer.text;
    }
}
