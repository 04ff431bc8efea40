// Schemas that violate component constraints: each fixture gives exactly its reports (code,
// level and message, in order) and no schema.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "support/construction_fixtures.hpp"
#include "tovik_xsd/api.hpp"

namespace {

using namespace tovik_xsd;
using tovik_xsd::testing::ConstructionFixture;
using tovik_xsd::testing::Report;

std::vector<Report> compile_reports(const ConstructionFixture& f, bool& compiled) {
    api::Builder b;
    for (const auto& [name, text] : f.files) b.add_file(name, text);
    auto v = std::move(b).compile_entry("main.xsd");
    compiled = v.has_value();
    const auto& diags = v ? v->diagnostics : v.error().diagnostics;
    std::vector<Report> out;
    for (const api::Diagnostic& d : diags) out.push_back({d.code, d.level, d.text});
    return out;
}

class ConstructionFixtures : public ::testing::TestWithParam<ConstructionFixture> {};

TEST_P(ConstructionFixtures, ReportsExactlyAndCompilesOnlyWithoutErrors) {
    const ConstructionFixture& f = GetParam();
    bool compiled = false;
    std::vector<Report> got = compile_reports(f, compiled);
    if (std::getenv("TOVIK_PRINT_REPORTS"))
        for (const Report& r : got) std::cout << "  " << r << "\n";
    EXPECT_EQ(got, f.expected);
    bool errors = false;
    for (const Report& r : got) errors |= r.level > 1;
    EXPECT_EQ(compiled, !errors);
}

INSTANTIATE_TEST_SUITE_P(Constraints, ConstructionFixtures,
                         ::testing::ValuesIn(tovik_xsd::testing::construction_fixtures()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(QNameValues, ConstructionFixtures,
                         ::testing::ValuesIn(tovik_xsd::testing::qname_blank_fixtures()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
