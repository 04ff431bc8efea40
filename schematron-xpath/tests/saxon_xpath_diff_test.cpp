// The evaluator against results recorded from Saxon-HE
// (tests/data/saxon-xpath: cases.txt from make_cases.py, expected.txt from
// SaxonXPath.java), minus the written departures of departures.txt.

#include <filesystem>

#include "saxon_xpath_cases.hpp"

namespace {

TEST(SaxonXPathDifferential, MatchesRecordedSaxonResults) {
    if (!std::filesystem::exists(saxon_xpath::samples_dir())) {
        GTEST_SKIP() << "no samples under " << saxon_xpath::samples_dir();
    }
    auto expected = saxon_xpath::read_lines(saxon_xpath::data_path("expected.txt"));
    ASSERT_GT(expected.size(), 300u);
    saxon_xpath::compare_with(expected);
}

}  // namespace
