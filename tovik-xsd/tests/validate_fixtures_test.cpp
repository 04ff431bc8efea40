// Element, attribute, xsi and identity-constraint rules on small fixtures: outcome, first code
// and message.
#include <gtest/gtest.h>

#include "support/instance_fixtures.hpp"

namespace tovik_xsd::testing {
void PrintTo(const InstanceFixture& f, std::ostream* os) { *os << f.name; }
}  // namespace tovik_xsd::testing

namespace {

using namespace tovik_xsd;
using tovik_xsd::testing::INSTANCE_FIXTURES;
using tovik_xsd::testing::InstanceFixture;

class Fixtures : public ::testing::TestWithParam<InstanceFixture> {};

TEST_P(Fixtures, OutcomeAndFirstDiagnostic) {
    const InstanceFixture& f = GetParam();
    api::Validator v = tovik_xsd::testing::compile_fixture_schema(f.schema);
    api::Report r = v.validate(f.instance);
    EXPECT_EQ(r.outcome, f.outcome);
    const api::Diagnostic* first = nullptr;
    for (const auto& d : r.diagnostics)
        if (d.domain == 17 && !first) first = &d;
    if (f.code == 0) {
        EXPECT_EQ(first, nullptr) << first->display();
        if (f.outcome == api::Outcome::Valid) {
            for (const auto& d : r.diagnostics) EXPECT_NE(d.level, 3u) << d.display();
        }
        return;
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->code, f.code) << first->display();
    EXPECT_EQ(first->level, 2u);
    EXPECT_EQ(first->file, "in_memory_buffer");
    EXPECT_EQ(first->line, 1);
    if (*f.message) {
        EXPECT_EQ(first->message(), f.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Instances, Fixtures, ::testing::ValuesIn(INSTANCE_FIXTURES),
                         [](const auto& info) {
                             std::string n;
                             for (char c : std::string_view(info.param.name))
                                 n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

}  // namespace
