#include <tovik_page/search.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tovik_page::search;

// A line whose characters stand 0.01 apart from x 0.1, with the right edge of
// the last one when `edge`.
Line line(std::size_t page, std::string_view text, bool edge = true, float top = 0.2f) {
    std::vector<float> xs;
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    for (std::size_t i = 0; i < n + (edge ? 1 : 0); ++i) xs.push_back(0.1f + 0.01f * i);
    return Line::make(page, text, xs, top, 0.02f);
}

TEST(Fold, OneLowerCaseCharacterPerCharacter) {
    const std::pair<const char*, const char*> cases[] = {
        {"RECHNUNG", "rechnung"},
        {"ÄÖÜ äöü", "äöü äöü"},
        {"STRAẞE", "straße"},  // capital sharp s folds to the small one, not to "ss"
        {"ﬁnal", "ﬁnal"},      // a ligature stays one character
        {"İ", "i"},            // first character of the full mapping
        {"ΣΑΣ", "σασ"},
        {"  ", "  "},
        {"", ""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(fold(in), out) << in;
}

TEST(Hits, FoundCaseInsensitivelyWithCharacterPositions) {
    const std::vector<Line> lines = {line(0, "Rechnung RECHNUNG"), line(1, "Größe: GRÖSSE größe")};
    struct Case {
        const char* query;
        std::vector<Hit> hits;
    };
    const Case cases[] = {
        {"rechnung", {{0, 0.1f, 0.2f, 0.08f, 0.02f}, {0, 0.19f, 0.2f, 0.08f, 0.02f}}},
        // Umlauts fold, and positions count characters, not bytes.
        {"GRÖSSE", {{1, 0.17f, 0.2f, 0.06f, 0.02f}}},
        {"größe", {{1, 0.1f, 0.2f, 0.05f, 0.02f}, {1, 0.24f, 0.2f, 0.05f, 0.02f}}},
        // No full case folding: a sharp s does not find a double s.
        {"gröse", {}},
        {"", {}},
        {"rechnungx", {}},
    };
    for (const auto& c : cases) {
        const auto found = hits(c.query, lines);
        ASSERT_EQ(found.size(), c.hits.size()) << c.query;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].page, c.hits[i].page);
            EXPECT_NEAR(found[i].x, c.hits[i].x, 1e-5f) << c.query << " " << i;
            EXPECT_NEAR(found[i].width, c.hits[i].width, 1e-5f) << c.query << " " << i;
            EXPECT_FLOAT_EQ(found[i].top, c.hits[i].top);
            EXPECT_FLOAT_EQ(found[i].height, c.hits[i].height);
        }
    }
}

TEST(Hits, DoNotOverlapNorSpanLinesAndBlanksCount) {
    const std::vector<Line> lines = {line(0, "aaaa"), line(0, "a b c"), line(0, "")};
    EXPECT_EQ(hits("aa", lines).size(), 2u);
    EXPECT_EQ(hits(" ", lines).size(), 2u);
    EXPECT_EQ(hits("a a", lines).size(), 0u);  // "aaaa" + "a b c" never joined
    EXPECT_EQ(hits("b", std::vector<Line>{Line::make(0, "b", {}, 0, 0)}).size(), 0u);
}

TEST(Hits, EndAtTheLastPositionWithoutARightEdge) {
    const std::vector<Line> lines = {line(0, "Total", false)};
    const auto found = hits("tal", lines);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].x, 0.12f, 1e-6f);
    EXPECT_NEAR(found[0].width, 0.02f, 1e-6f);  // up to the left edge of the last "l"
}

TEST(Hits, LigaturesAsExtractedAreOneCharacter) {
    // Poppler hands a ligature glyph over as the ligature character.
    const std::vector<Line> lines = {line(0, "Zahlungsempfänger ﬁnanzamt")};
    EXPECT_EQ(hits("ﬁnanz", lines).size(), 1u);
    EXPECT_EQ(hits("EMPFÄNGER", lines).size(), 1u);
    EXPECT_NEAR(hits("nanz", lines)[0].x, 0.1f + 0.01f * 19, 1e-5f);
}

TEST(Search, StepsWrapBothWays) {
    const std::vector<Line> lines = {line(0, "x x x")};
    Search s;
    s.find("X", lines);
    EXPECT_EQ(s.query, "X");
    ASSERT_EQ(s.hits.size(), 3u);
    EXPECT_EQ(s.current, 0u);
    EXPECT_TRUE(s.previous());
    EXPECT_EQ(s.current, 2u);
    EXPECT_TRUE(s.next());
    EXPECT_EQ(s.current, 0u);
    s.find("y", lines);
    EXPECT_FALSE(s.next());
    EXPECT_FALSE(s.previous());
    EXPECT_EQ(s.current, 0u);
}

}  // namespace
