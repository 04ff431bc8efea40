// Long values in answers: the data marks what it cites, a diff shows two
// different long values apart, and `whole` gives a value byte for byte.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "tools_fixture.hpp"

namespace fs = std::filesystem;
using tools_fixture::example;
using tools_fixture::ToolCalls;
using tovik_mcp::root::Roots;
using tovik_mcp::session::Session;
using tovik_mcp::tools::Json;

namespace {

// The example invoice with its note (BT-22) written as `note` stands in XML.
std::string with_note(std::string_view note) {
    auto xml = example("en16931-ubl");
    const auto begin = xml.find("<cbc:Note>");
    const std::string_view close = "</cbc:Note>";
    const auto end = xml.find(close, begin) + close.size();
    return xml.substr(0, begin) + fmt::format("<cbc:Note>{}</cbc:Note>", note) + xml.substr(end);
}

struct LongValues : ToolCalls {
    Session session{{}, {}, Roots::unrestricted(), nullptr};
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              fmt::format("tovik-mcp-long-{}-{}", ::getpid(),
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    Session& called() override { return session; }

    // The note's value in a `whole` piece from `offset`, and where the piece starts.
    std::pair<std::string, Json> piece(std::string_view document, std::size_t offset) {
        auto reply =
            ok("read_field",
               {{"document", document}, {"term", "BT-22"}, {"whole", true}, {"offset", offset}});
        return {reply.text.substr(reply.text.find('\n') + 1), (*reply.structured)["offset"]};
    }
};

Json cut(std::size_t characters, std::size_t from, std::string text) {
    return {{"cut", true}, {"characters", characters}, {"from", from}, {"text", std::move(text)}};
}

// The values of the first field of the term in a described group and its subgroups.
Json field_values(const Json& group, std::string_view term) {
    for (const auto& field : group["fields"])
        if (field["id"] == term) return field["values"];
    for (const auto& sub : group["groups"])
        if (auto found = field_values(sub, term); !found.is_null()) return found;
    return nullptr;
}

}  // namespace

// A program reading the data tells a cited value from a whole one: the
// citation is an object that says it is cut and how long the value is.
TEST_F(LongValues, CitedValuesAreMarkedInTheData) {
    ok("open_document", {{"xml", with_note(std::string(600, 'a'))}, {"name", "inv"}});
    const auto expected = cut(600, 0, std::string(500, 'a'));

    const auto read = ok("read_field", {{"document", "inv"}, {"term", "BT-22"}});
    EXPECT_EQ((*read.structured)["occurrences"][0]["values"], Json::array({expected}));
    EXPECT_NE(read.text.find(fmt::format("\"{}…\" (600 characters)", std::string(500, 'a'))),
              std::string::npos);

    const auto described = ok("describe_document", {{"document", "inv"}});
    const auto& invoice = (*described.structured)["invoice"];
    EXPECT_EQ(field_values(invoice, "BT-22"), Json::array({expected}));
    // A value given whole stays a text.
    EXPECT_EQ(field_values(invoice, "BT-1"), Json::array({"20150483"}));
}

// Two values with the same first 500 characters and the same length, which
// differ late: the diff shows both from a little before where they part,
// in the text and in the data, marked as cut.
TEST_F(LongValues, ADiffShowsTwoLongValuesThatDifferLateApart) {
    const std::string head(600, 'x'), tail(99, 'y');
    const auto path = dir / "inv.xml";
    std::ofstream(path, std::ios::binary) << with_note(head + "1" + tail);
    ok("open_document", {{"path", path.string()}, {"name", "inv"}});
    const auto key = (*ok("read_field", {{"document", "inv"}, {"term", "BT-22"}})
                           .structured)["occurrences"][0]["key"];
    ok("set_field", {{"document", "inv"}, {"key", key}, {"text", head + "2" + tail}});

    const auto diff = ok("document_diff", {{"document", "inv"}});
    const auto& change = (*diff.structured)["changes"][0];
    EXPECT_EQ(change["kind"], "changed");
    EXPECT_NE(change["before"], change["after"]);
    // 50 characters before the first that changed; the 500 shown reach the end.
    EXPECT_EQ(change["before"], Json::array({cut(700, 200, std::string(400, 'x') + "1" + tail)}));
    EXPECT_EQ(change["after"], Json::array({cut(700, 200, std::string(400, 'x') + "2" + tail)}));
    const auto shown = [&](char changed) {
        return fmt::format("\"…{}{}{}\" (700 characters, shown from character 201)",
                           std::string(400, 'x'), changed, tail);
    };
    EXPECT_NE(diff.text.find(fmt::format("{} → {}", shown('1'), shown('2'))), std::string::npos)
        << diff.text;
}

// `whole` gives the value as the text holds it: white space at its ends,
// and characters written as references, as they read.
TEST_F(LongValues, WholeIsTheValueByteForByte) {
    ok("open_document",
       {{"xml", with_note("  a &lt; b &amp; c<![CDATA[ & d ]]>e\t ")}, {"name", "inv"}});
    EXPECT_EQ(piece("inv", 0).first, "  a < b & c & d e\t ");
    const auto reply = ok("read_field", {{"document", "inv"}, {"term", "BT-22"}, {"whole", true}});
    EXPECT_EQ((*reply.structured)["bytes"], 19);
}

// A piece asked for from inside a character starts with that character, so
// that no offset leaves a character out of every piece.
TEST_F(LongValues, APieceFromInsideACharacterStartsWithIt) {
    ok("open_document", {{"xml", with_note("a€b")}, {"name", "inv"}});
    const std::pair<std::size_t, std::size_t> starts[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}};
    const std::string value = "a€b";
    for (const auto& [offset, start] : starts) {
        const auto [text, at] = piece("inv", offset);
        EXPECT_EQ(at, start) << offset;
        EXPECT_EQ(text, value.substr(start)) << offset;
    }
}
