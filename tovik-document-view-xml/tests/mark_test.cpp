#include <tovik_document_view_xml/mark.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tovik_document_view_xml::mark::label_lines;
using tovik_document_view_xml::mark::Labels;
using tovik_document_view_xml::mark::name_lines;
using tovik_document_view_xml::mark::TermPosition;

std::string sample(const std::string& relative) {
    const char* root = std::getenv("TOVIK_ARTEFACTS");
    std::filesystem::path dir = root ? root : TOVIK_ARTEFACTS_DIR;
    std::ifstream in(dir / "samples/cen-en16931" / relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Four lines: "0123\n" "5678\n" "abcd\n" "fghi" (offsets 0, 5, 10, 15).
TEST(LabelLines, Table) {
    const std::string text = "0123\n5678\nabcd\nfghi";
    struct Case {
        const char* name;
        std::vector<TermPosition> positions;
        Labels labels;
    };
    const std::vector<Case> cases = {
        {"one term", {{6, "BT-1"}}, {{1, "BT1"}}},
        {"scheme on the line of its term", {{7, "BT-29-1"}, {6, "BT-29"}}, {{1, "BT29"}}},
        {"sub-term alone", {{1, "BT-29-1"}}, {{0, "BT29-1"}}},
        {"two terms: first by position, then +", {{8, "BT-27"}, {6, "BT-28"}}, {{1, "BT28+"}}},
        {"same offset: identifier order", {{6, "BT-28"}, {6, "BT-27"}}, {{1, "BT27+"}}},
        {"same term twice", {{6, "BT-22"}, {8, "BT-22"}}, {{1, "BT22+"}}},
        {"a longer id without hyphen is another term", {{6, "BT-2"}, {7, "BT-29"}}, {{1, "BT2+"}}},
        {"line feed counts to its own line", {{4, "BT-3"}, {5, "BT-4"}}, {{0, "BT3"}, {1, "BT4"}}},
        {"behind the end: last line", {{99, "BT-5"}, {0, "BT-6"}}, {{0, "BT6"}, {3, "BT5"}}},
        {"not a BT identifier", {{10, "XY"}}, {{2, "BTXY"}}},
        {"no positions", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(label_lines(c.positions, text), c.labels) << c.name;
}

TEST(NameLines, UblExampleLines) {
    const std::string text = sample("ubl/examples/ubl-tc434-example1.xml");
    ASSERT_FALSE(text.empty());
    const Labels labels = name_lines(text);
    // Line indexes from 0 (the file's line 15 is index 14).
    const std::vector<std::pair<std::size_t, std::string>> expected = {
        {14, "BT24"}, {15, "BT1"},  {16, "BT2"},  {17, "BT9"},  {18, "BT3"},
        {19, "BT22"}, {20, "BT5"},  {24, "BT35"}, {25, "BT37"}, {26, "BT38"},
        {28, "BT40"}, {32, "BT31"}, {38, "BT27"}, {39, "BT30"},
    };
    for (const auto& [line, label] : expected) {
        auto it = labels.find(line);
        ASSERT_NE(it, labels.end()) << "line " << line;
        EXPECT_EQ(it->second, label) << "line " << line;
    }
    // The declaration, the root's start and the VAT scheme's identifier carry no term.
    for (std::size_t line : {0u, 6u, 21u, 34u}) EXPECT_FALSE(labels.contains(line)) << line;
}

TEST(NameLines, CiiExampleLines) {
    const std::string text = sample("cii/examples/CII_example1.xml");
    ASSERT_FALSE(text.empty());
    const Labels labels = name_lines(text);
    // Every labelled line holds the element of a value; find BT-1's line by text.
    std::size_t line = 0, at = 0;
    const std::size_t id = text.find("<ram:ID>", text.find("<rsm:ExchangedDocument>"));
    ASSERT_NE(id, std::string::npos);
    for (; at < id; ++at) line += text[at] == '\n';
    ASSERT_TRUE(labels.contains(line));
    EXPECT_EQ(labels.at(line), "BT1");
}

TEST(NameLines, UnreadableTextsHaveNoLabels) {
    for (const char* text : {"", "<a>", "<Invoice xmlns=\"urn:other\"/>", "not xml at all"})
        EXPECT_TRUE(name_lines(text).empty()) << text;
}

}  // namespace
