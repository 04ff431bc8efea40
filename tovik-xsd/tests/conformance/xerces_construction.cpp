// Xerces-C judges the construction fixtures: a schema we reject, Xerces rejects when it loads it
// for an instance "<root/>"; a schema we accept validates that instance for Xerces too.
#include <gtest/gtest.h>

#include <set>

#include "support/construction_fixtures.hpp"
#include "support/xerces.hpp"
#include "tovik_xsd/api.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tovik_xsd;
using tovik_xsd::testing::ConstructionFixture;

// Fixtures on which Xerces-C departs from the written behaviour, with the reason.
const std::set<std::string> DEPARTURES = {
    // A keyref referring to a keyref: Xerces-C accepts it; we report c-props-correct (3080).
    "KeyrefToKeyref",
    // <simpleContent><restriction> of a mixed, emptiable base without a <simpleType> child:
    // Xerces-C accepts it; we report src-ct (3076).
    "SimpleContentRestrictionOfMixedWithoutType",
    // A use and a prohibition of the same attribute in one restriction: Xerces-C rejects the
    // duplicate reference; we drop the prohibition with warning 3086 and accept.
    "ProhibitionPointless",
};

TEST(XercesConstruction, EveryFixtureHasTheVerdictOfXerces) {
    std::string sax2count = tovik_xsd::testing::find_sax2count();
    if (sax2count.empty()) GTEST_SKIP() << "SAX2Count (libxerces-c-samples) is not installed";
    tovik_xsd::testing::ScratchDir dir("tovik_xsd_construction");
    auto fixtures = tovik_xsd::testing::construction_fixtures();
    for (auto& f : tovik_xsd::testing::qname_blank_fixtures()) fixtures.push_back(std::move(f));
    std::vector<fs::path> instances;
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        fs::path sub = dir.path / ("fixture" + std::to_string(i));
        for (const auto& [name, text] : fixtures[i].files)
            tovik_xsd::testing::write_file(sub / name, text);
        bool ns =
            fixtures[i].files.at("main.xsd").find("targetNamespace='urn:m'") != std::string::npos;
        std::string xml =
            ns ? "<m:root xmlns:m='urn:m' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                 "xsi:schemaLocation='urn:m main.xsd'/>"
               : "<root xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                 "xsi:noNamespaceSchemaLocation='main.xsd'/>";
        tovik_xsd::testing::write_file(sub / "root.xml", xml);
        instances.push_back(sub / "root.xml");
    }
    auto xerces = tovik_xsd::testing::xerces_errors(sax2count, dir.path, instances);
    ASSERT_TRUE(xerces.has_value()) << "SAX2Count gave no result";
    int agree = 0;
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        api::Builder b;
        for (const auto& [name, text] : fixtures[i].files) b.add_file(name, text);
        bool ours = std::move(b).compile_entry("main.xsd").has_value();
        bool theirs = !(*xerces)[i];
        bool departure = DEPARTURES.count(fixtures[i].name) != 0;
        if (ours == theirs) ++agree;
        if (departure)
            EXPECT_NE(ours, theirs) << fixtures[i].name << " is listed as a departure but agrees";
        else
            EXPECT_EQ(ours, theirs)
                << fixtures[i].name << ": ours " << (ours ? "accepts" : "rejects") << ", Xerces "
                << (theirs ? "accepts" : "rejects");
    }
    std::printf(
        "Xerces-C construction verdicts: %d of %zu fixtures agree (%zu written departures)\n",
        agree, fixtures.size(), DEPARTURES.size());
}

}  // namespace
