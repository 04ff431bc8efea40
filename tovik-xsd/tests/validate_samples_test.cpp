// The published sample invoices validated against their schema sets through the API door.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "support/instances.hpp"

namespace {

using namespace tovik_xsd;
using tovik_xsd::testing::Instance;

// The plain samples that are not schema-valid, with the first diagnostic's code and line. The
// Greek national examples put AdditionalDocumentReference after the parties.
const std::map<std::string, std::pair<std::uint32_t, std::int32_t>> NOT_VALID = {
    {"peppol-bis-billing-3/national-examples/GR/GR-base-example-TaxRepresentative.xml", {1871, 75}},
    {"peppol-bis-billing-3/national-examples/GR/GR-base-example-correct.xml", {1871, 85}},
};

TEST(ValidateSamples, PlainSamplesAreValidButTheKnownOnes) {
    auto samples = tovik_xsd::testing::plain_samples();
    ASSERT_EQ(samples.size(), 76u);
    int valid = 0;
    for (const Instance& s : samples) {
        api::Report r = tovik_xsd::testing::validator(s.set).validate_named(s.name, s.text);
        auto known = NOT_VALID.find(s.name);
        if (known == NOT_VALID.end()) {
            EXPECT_EQ(r.outcome, api::Outcome::Valid) << s.name;
            for (const auto& d : r.diagnostics) ADD_FAILURE() << d.display();
            valid += r.outcome == api::Outcome::Valid;
            continue;
        }
        EXPECT_EQ(r.outcome, api::Outcome::Invalid) << s.name;
        ASSERT_FALSE(r.diagnostics.empty()) << s.name;
        EXPECT_EQ(r.diagnostics[0].code, known->second.first) << s.name;
        EXPECT_EQ(r.diagnostics[0].line, known->second.second) << s.name;
        EXPECT_EQ(r.diagnostics[0].domain, 17u);
        EXPECT_EQ(*r.diagnostics[0].file, s.name);
        EXPECT_TRUE(r.diagnostics[0].message().starts_with(
            "Element '{urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2}"
            "AdditionalDocumentReference': This element is not expected. Expected is one of ( "));
    }
    EXPECT_EQ(valid, 74);
    std::printf("[ summary ] %d of %zu plain samples valid\n", valid, samples.size());
}

// The plain samples of CII are valid under the Factur-X EXTENDED set too.
TEST(ValidateSamples, CiiSamplesUnderFacturXExtended) {
    int n = 0;
    for (const Instance& s : tovik_xsd::testing::plain_samples()) {
        if (s.set != tovik_xsd::testing::SetId::Cii) continue;
        ++n;
        api::Report r =
            tovik_xsd::testing::validator(tovik_xsd::testing::SetId::FacturX).validate(s.text);
        EXPECT_EQ(r.outcome, api::Outcome::Valid) << s.name;
        for (const auto& d : r.diagnostics) ADD_FAILURE() << s.name << ": " << d.display();
    }
    EXPECT_GT(n, 5);
}

}  // namespace
