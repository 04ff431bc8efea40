// Qt's text system: grapheme clusters and words as QTextBoundaryFinder finds
// them, mapped back to byte offsets; the clusters agree with the fake's rules
// on the texts the editing tests use.

#include "../../tests/grapheme_cases.hpp"

#include <tovik_ui_qt/qt.hpp>

#include <gtest/gtest.h>

using namespace tovik_ui;

TEST(QtText, GraphemeClustersAsTheFakeFindsThem) {
    auto ts = tovik_ui_qt::text_system();
    FakeTextSystem fake;
    for (const auto& c : tovik_ui::test::grapheme_cases()) {
        EXPECT_EQ(ts->grapheme_starts(c.text), c.stops) << c.name;
        EXPECT_EQ(fake.grapheme_starts(c.text), c.stops) << c.name;
    }
}

TEST(QtText, WordsInByteOffsets) {
    auto ts = tovik_ui_qt::text_system();
    const std::string text = "Rechnung 42, Straße";
    EXPECT_EQ(ts->words(text), (std::vector<TextRange>{{0, 8}, {9, 11}, {13, 20}}));
    EXPECT_EQ(ts->words("€ 5"), (std::vector<TextRange>{{4, 5}}));
}
