#pragma once

// Recorded prints: text files of records, one a line, whose head (up to the
// last tab) must match exactly and whose numbers (after it) may move by a
// tolerance. TOVIK_UPDATE_GOLDEN=1 records the present output instead.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <tovik_print_core/testing/outside.hpp>

namespace tovik_print_core::testing {

struct GoldenRecord {
    std::string head;
    std::vector<double> numbers;
};

inline std::vector<GoldenRecord> golden_records(const std::string& text) {
    std::vector<GoldenRecord> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.rfind('\t');
        GoldenRecord record{line.substr(0, tab), {}};
        std::istringstream numbers(line.substr(tab + 1));
        for (double v; numbers >> v;) record.numbers.push_back(v);
        out.push_back(std::move(record));
    }
    return out;
}

// Compares the present records with the recording at `golden` (or records
// them), reporting the first ten records that differ.
inline void expect_as_recorded(const std::string& now, const std::filesystem::path& golden,
                               double tolerance) {
    if (const char* update = std::getenv("TOVIK_UPDATE_GOLDEN"); update && *update == '1') {
        std::filesystem::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary) << now;
        GTEST_SKIP() << "recorded " << golden;
    }
    ASSERT_TRUE(std::filesystem::exists(golden))
        << golden << " is missing (TOVIK_UPDATE_GOLDEN=1 records it)";
    const auto expected = golden_records(read_file(golden));
    const auto got = golden_records(now);
    EXPECT_EQ(got.size(), expected.size());
    int reported = 0;
    for (std::size_t i = 0; i < std::min(got.size(), expected.size()) && reported < 10; ++i) {
        bool same =
            got[i].head == expected[i].head && got[i].numbers.size() == expected[i].numbers.size();
        for (std::size_t k = 0; same && k < got[i].numbers.size(); ++k)
            same = std::abs(got[i].numbers[k] - expected[i].numbers[k]) <= tolerance;
        if (!same) {
            ++reported;
            ADD_FAILURE() << "record " << i << " differs\n  recorded: " << expected[i].head
                          << fmt::format(" {}", fmt::join(expected[i].numbers, " "))
                          << "\n  now:      " << got[i].head
                          << fmt::format(" {}", fmt::join(got[i].numbers, " "));
        }
    }
}

}  // namespace tovik_print_core::testing
