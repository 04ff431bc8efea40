// The published rule sets over the published samples: no run errors, the
// indexed matching agrees with full selectors when SCHEMATRON_MATCH_DIFF is
// set, and four threads sharing one rule set agree with one.

#include <fmt/ranges.h>

#include <thread>

#include "samples.hpp"
#include "support.hpp"

namespace {

using namespace schematron_test;

TEST(Samples, NoRunErrorsOnPlainSamplesUnderEveryRuleSetOfTheirSyntax) {
    const auto samples = load_samples();
    std::size_t plain = 0, runs = 0;
    for (const auto& set : RULE_SETS) {
        auto s = load_rule_set(set);
        ASSERT_TRUE(s) << s.error().display();
        for (const auto& sample : samples) {
            if (!sample.configuration.empty() || sample.syntax != set.syntax) continue;
            auto r = run(*s, sample.text);
            ++runs;
            for (const auto& e : errors(r))
                ADD_FAILURE() << set.dir << " on " << sample.name << ": " << e;
        }
    }
    for (const auto& sample : samples) plain += sample.configuration.empty();
    EXPECT_EQ(plain, 76u);
    std::printf("[ summary ] %zu plain samples, %zu runs without run errors%s\n", plain, runs,
                schematron_engine::matcher_diff_enabled() ? " (matcher cross-check on)" : "");
}

TEST(Samples, FourThreadsSharingOneRuleSetAgreeWithOne) {
    const auto samples = load_samples();
    for (const auto& set : {RULE_SETS[0], RULE_SETS[1]}) {
        auto s = load_rule_set(set);
        ASSERT_TRUE(s);
        std::vector<const Sample*> mine;
        for (const auto& sample : samples) {
            if (sample.syntax == set.syntax) mine.push_back(&sample);
        }
        auto summary = [](const auto& rules, const Sample& sample) {
            auto r = rules.validate_str(sample.text);
            if (!r) return r.error().display();
            return fmt::format("{}|{}|{}|{}|{}", fmt::join(fired(*r), ","), r->rules_fired,
                               r->rules_suppressed, r->checks_passed, fmt::join(errors(*r), ","));
        };
        std::vector<std::string> one;
        for (const Sample* sample : mine) one.push_back(summary(*s, *sample));
        // A rule set no run has used yet: the threads fill what runs keep for
        // later runs while they read it.
        auto cold = load_rule_set(set);
        ASSERT_TRUE(cold);
        std::vector<std::string> four(mine.size());
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                for (std::size_t i = t; i < mine.size(); i += 4) four[i] = summary(*cold, *mine[i]);
            });
        }
        for (auto& th : threads) th.join();
        EXPECT_EQ(one, four) << set.dir;
    }
}

}  // namespace
