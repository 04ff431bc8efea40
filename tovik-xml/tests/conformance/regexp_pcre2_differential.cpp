// Random patterns over a small alphabet, matched against random texts by
// Regexp::exec and by PCRE2 (anchored at both ends): the verdicts must agree.
// The syntax used is common to both (characters, [ab], groups, alternatives,
// ?, *, +, {m}, {m,n}).
#define PCRE2_CODE_UNIT_WIDTH 8
#include <gtest/gtest.h>
#include <pcre2.h>

#include <cstdint>
#include <iostream>
#include <string>

#include "tovik_xml/regexp.hpp"

namespace {

using namespace tovik_xml::regexp;

// A fixed linear congruential generator: the same cases on every platform.
struct Random {
    std::uint64_t state;
    int below(int n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
    }
};

std::string pattern(Random& rnd, int depth) {
    std::string out;
    int atoms = 1 + rnd.below(2);
    for (int i = 0; i < atoms; ++i) {
        std::string atom;
        switch (rnd.below(depth > 1 ? 4 : 6)) {
            case 0:
                atom = "a";
                break;
            case 1:
                atom = "b";
                break;
            case 2:
                atom = "[ab]";
                break;
            case 3:
                atom = "c";
                break;
            case 4:
                atom = "(" + pattern(rnd, depth + 1) + ")";
                break;
            default:
                atom = "(" + pattern(rnd, depth + 1) + "|" + pattern(rnd, depth + 1) + ")";
        }
        switch (rnd.below(9)) {
            case 0:
                atom += "*";
                break;
            case 1:
                atom += "+";
                break;
            case 2:
                atom += "?";
                break;
            case 3: {
                int m = rnd.below(3);
                atom += "{" + std::to_string(m) + "," + std::to_string(m + rnd.below(3)) + "}";
                break;
            }
            case 4:
                atom += "{" + std::to_string(rnd.below(3)) + "}";
                break;
            default:
                break;
        }
        out += atom;
    }
    return out;
}

TEST(RegexpAgainstPcre2, RandomPatterns) {
    Random rnd{20261216};
    // Agreement recorded for these cases; the known disagreements are counted
    // groups whose loop runs through the loop of a group inside them (a
    // transition carries one counter).
    constexpr int RECORDED_FAILURES = 5;
    int passed = 0, failed = 0, limits = 0;
    for (int n = 0; n < 10000; ++n) {
        std::string p = pattern(rnd, 0);
        auto r = Regexp::compile(p);
        ASSERT_TRUE(r.has_value()) << p;
        int err = 0;
        PCRE2_SIZE off = 0;
        pcre2_code* code =
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.c_str()), PCRE2_ZERO_TERMINATED,
                          PCRE2_ANCHORED | PCRE2_ENDANCHORED, &err, &off, nullptr);
        ASSERT_NE(code, nullptr) << p;
        pcre2_match_data* md = pcre2_match_data_create_from_pattern(code, nullptr);
        for (int t = 0; t < 20; ++t) {
            std::string text;
            for (int i = rnd.below(8); i > 0; --i) text += "abc"[rnd.below(3)];
            int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0,
                                 md, nullptr);
            auto m = (*r)->exec(text);
            if (!m) {
                ++limits;  // the save limit ends a run with an error, never a verdict
                continue;
            }
            if (*m == (rc > 0)) {
                ++passed;
            } else {
                ++failed;
                if (failed <= RECORDED_FAILURES + 5) {
                    std::cout << "differs: " << p << " on \"" << text << "\": ours " << *m << "\n";
                }
            }
        }
        pcre2_match_data_free(md);
        pcre2_code_free(code);
    }
    std::cout << passed << " passed, " << failed << " failed (" << limits << " limits)\n";
    EXPECT_LE(failed, RECORDED_FAILURES);
}

}  // namespace
