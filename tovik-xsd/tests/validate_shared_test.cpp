// One compiled schema shared by threads that validate at the same time: every report equals the
// one an unshared copy of the schema gives on a single thread.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/instance_fixtures.hpp"
#include "support/instance_mutations.hpp"

namespace {

using namespace tovik_xsd;
using namespace tovik_xsd::testing;

constexpr int THREADS = 4;

api::Validator compile_body(const char* body) {
    return tovik_xsd::testing::compile_fixture_schema(body);
}

api::Validator compile_set(SetId id) {
    auto v = set_builder(id).compile_entry(set_info(id).entry);
    if (!v) std::abort();
    return std::move(*v);
}

// Validates every text `rounds` times on each of the threads with one shared schema, and
// compares each report with the expected one.
void validate_together(api::Validator& shared, const std::vector<std::string>& texts,
                       const std::vector<api::Report>& expected, int rounds) {
    shared.share_between_threads();
    std::vector<int> mismatches(THREADS, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < rounds; ++round) {
                // Each thread starts elsewhere in the list, so that different documents meet.
                for (std::size_t i = 0; i < texts.size(); ++i) {
                    const std::size_t at = (i + static_cast<std::size_t>(t) * 7) % texts.size();
                    if (!(shared.validate(texts[at]) == expected[at])) ++mismatches[t];
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < THREADS; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

// The small schemas of the instance fixtures: keys and key references, fixed and default
// values, xsi:type, wildcards, substitution groups and patterns.
TEST(SharedSchema, FixtureSchemasGiveTheSameReportsOnEveryThread) {
    std::map<const char*, std::vector<std::string>> by_schema;
    for (const InstanceFixture& f : INSTANCE_FIXTURES) by_schema[f.schema].push_back(f.instance);
    ASSERT_GT(by_schema.size(), 4u);
    for (const auto& [body, texts] : by_schema) {
        const api::Validator alone = compile_body(body);
        std::vector<api::Report> expected;
        for (const std::string& t : texts) expected.push_back(alone.validate(t));
        api::Validator shared = compile_body(body);
        validate_together(shared, texts, expected, 3);
    }
}

// The UBL invoice set with the published invoices and invalid copies of them.
TEST(SharedSchema, UblInvoicesAndTheirMutationsGiveTheSameReportsOnEveryThread) {
    std::vector<std::string> texts;
    for (const Instance& s : plain_samples()) {
        if (s.set != SetId::UblInvoice) continue;
        texts.push_back(s.text);
        for (std::size_t row = 0; row < std::size(MUTATIONS); ++row)
            if (auto text = mutate(s, row, nullptr)) texts.push_back(std::move(*text));
    }
    ASSERT_GT(texts.size(), 100u);
    const api::Validator alone = compile_set(SetId::UblInvoice);
    std::vector<api::Report> expected;
    std::size_t invalid = 0;
    for (const std::string& t : texts) {
        expected.push_back(alone.validate(t));
        invalid += expected.back().outcome == api::Outcome::Invalid;
    }
    EXPECT_GT(invalid, 50u);
    api::Validator shared = compile_set(SetId::UblInvoice);
    validate_together(shared, texts, expected, 2);
}

}  // namespace
