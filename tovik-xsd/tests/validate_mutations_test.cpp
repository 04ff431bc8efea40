// Mutated copies of the valid sample invoices: each kind of violation gives its first diagnostic.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/instance_mutations.hpp"

namespace {

using namespace tovik_xsd;
using namespace tovik_xsd::testing;

TEST(ValidateMutations, EachRowGivesItsFirstDiagnostic) {
    auto samples = plain_samples();
    ASSERT_EQ(samples.size(), 76u);
    std::size_t checked[std::size(MUTATIONS)] = {};
    for (const Instance& s : samples) {
        const api::Validator& v = validator(s.set);
        if (v.validate(s.text).outcome != api::Outcome::Valid) continue;
        for (std::size_t row = 0; row < std::size(MUTATIONS); ++row) {
            std::string removed;
            auto text = mutate(s, row, &removed);
            if (!text) continue;
            ++checked[row];
            api::Report r = v.validate_named(s.name, *text);
            SCOPED_TRACE(s.name + ": " + MUTATIONS[row].name);
            ASSERT_EQ(r.outcome, api::Outcome::Invalid);
            ASSERT_FALSE(r.diagnostics.empty());
            const api::Diagnostic& d = r.diagnostics[0];
            EXPECT_EQ(d.code, MUTATIONS[row].code) << d.display();
            EXPECT_EQ(d.domain, 17u);
            EXPECT_EQ(d.level, 2u);
            EXPECT_NE(d.message().find(MUTATIONS[row].expected), std::string::npos) << d.display();
            if (!removed.empty()) {
                // The expected list names the element that is missing.
                const std::string m = d.message();
                EXPECT_TRUE(m.find("}" + removed + ",") != std::string::npos ||
                            m.find("}" + removed + " )") != std::string::npos)
                    << d.display();
            }
        }
    }
    for (std::size_t row = 0; row < std::size(MUTATIONS); ++row) {
        std::printf("[ summary ] %-28s %zu invoices\n", MUTATIONS[row].name, checked[row]);
        EXPECT_GT(checked[row], 10u) << MUTATIONS[row].name;
    }
}

}  // namespace
