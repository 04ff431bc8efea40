// The value model against results recorded from Saxon-HE (tests/data/saxon:
// cases.txt made by make_cases.py, expected.txt by run_saxon.py), minus the
// written departures of departures.txt.

#include <gtest/gtest.h>

#include "saxon_cases.hpp"

namespace {

using namespace saxon_cases;

TEST(SaxonDifferential, MatchesRecordedSaxonResults) {
    auto cases = read_cases(data_path("cases.txt"));
    ASSERT_GT(cases.size(), 300u);
    compare_with(cases, read_lines(data_path("expected.txt")),
                 read_departures(data_path("departures.txt")));
}

}  // namespace
