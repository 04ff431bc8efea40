// Mutated fixture schemas through the whole construction: reports, never a crash, and a schema
// exactly when no error was reported.
#include <gtest/gtest.h>

#include <random>

#include <tovik_xml/regexp.hpp>

#include "support/construction_fixtures.hpp"
#include "support/mutate.hpp"
#include "tovik_xsd/api.hpp"

namespace {

using namespace tovik_xsd;
using namespace tovik_xsd::schemas_internals;

const std::vector<std::string> NAMES = {
    "element",       "complexType",    "simpleType",   "sequence",    "choice",
    "all",           "group",          "any",          "attribute",   "attributeGroup",
    "anyAttribute",  "restriction",    "extension",    "list",        "union",
    "simpleContent", "complexContent", "key",          "keyref",      "enumeration",
    "pattern",       "length",         "maxInclusive", "totalDigits", "whiteSpace"};
const std::vector<std::string> VALUES = {
    "",      "0",    "unbounded", "2",         "-1",          "xs:int",     "xs:anyType",
    "xs:ID", "root", "a",         "b",         "c",           "g",          "m:g",
    "t",     "true", "##other",   "##any",     "##local",     "prohibited", "required",
    "lax",   "skip", "#all",      "extension", "restriction", "collapse",   "[a-",
    "1.5",   "P1Y",  "urn:m",     "main.xsd"};

TEST(ConstructionRobustness, MutatedFixturesCompileOrReportNeverCrash) {
    std::mt19937 rng(16092026);
    auto fixtures = tovik_xsd::testing::construction_fixtures();
    int compiled = 0, rejected = 0;
    for (int round = 0; round < 400; ++round) {
        const auto& f = fixtures[rng() % fixtures.size()];
        api::Builder b;
        for (const auto& [name, text] : f.files)
            b.add_file(name, name == "main.xsd"
                                 ? tovik_xsd::testing::mutate_schema(text, rng, VALUES, NAMES)
                                 : text);
        auto v = std::move(b).compile_entry("main.xsd");
        const auto& diags = v ? v->diagnostics : v.error().diagnostics;
        bool errors = false;
        for (const auto& d : diags) errors |= d.level > 1;
        ASSERT_EQ(v.has_value(), !errors) << f.name;
        if (!v) {
            ++rejected;
            continue;
        }
        ++compiled;
        for (const SchemaType& t : v->schema->types) {
            if (t.kind == TYPE_COMPLEX &&
                (t.content_type == CONTENT_ELEMENTS || t.content_type == CONTENT_MIXED)) {
                EXPECT_TRUE(t.content_model) << f.name;
            }
        }
    }
    // Most fixtures are wrong on purpose; some mutations mend them.
    EXPECT_GT(compiled, 5);
    EXPECT_GT(rejected, 200);
}

}  // namespace
