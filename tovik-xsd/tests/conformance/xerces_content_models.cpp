// Xerces-C judges the content-model runs: an element of each case's type "c" with the run's
// children, one instance per run.
#include <gtest/gtest.h>

#include <sstream>

#include "support/model_cases.hpp"
#include "support/xerces.hpp"

namespace {

namespace fs = std::filesystem;
using tovik_xsd::testing::model_cases;

// Runs our automata accept that instance validation refuses later on other grounds: an abstract
// head matched by its own name (the element check rejects abstract declarations).
bool departure(std::string_view name, std::string_view run) {
    return name == "SubstitutionGroup" && run == "{urn:m}h";
}

std::string child_xml(std::string_view run) {
    std::string out;
    std::istringstream in{std::string(run)};
    std::string tok;
    while (in >> tok) {
        if (tok[0] == '{') {
            auto close = tok.find('}');
            out += "<n:" + tok.substr(close + 1) + " xmlns:n='" + tok.substr(1, close - 1) + "'/>";
        } else {
            out += "<" + tok + "/>";
        }
    }
    return out;
}

TEST(XercesContentModels, EveryRunHasTheVerdictOfXerces) {
    std::string sax2count = tovik_xsd::testing::find_sax2count();
    if (sax2count.empty()) GTEST_SKIP() << "SAX2Count (libxerces-c-samples) is not installed";
    tovik_xsd::testing::ScratchDir dir("tovik_xsd_models");
    auto cases = model_cases();
    std::vector<fs::path> files;
    std::vector<std::pair<std::size_t, std::size_t>> index;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        fs::path sub = dir.path / ("case" + std::to_string(i));
        tovik_xsd::testing::write_file(
            sub / "m.xsd", std::string("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
                                       "targetNamespace='urn:m' xmlns:m='urn:m'>") +
                               cases[i].types + "<xs:element name='r' type='m:c'/></xs:schema>");
        for (std::size_t j = 0; j < cases[i].runs.size(); ++j) {
            fs::path xml = sub / ("run" + std::to_string(j) + ".xml");
            tovik_xsd::testing::write_file(
                xml,
                "<m:r xmlns:m='urn:m' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                "xsi:schemaLocation='urn:m m.xsd'>" +
                    child_xml(cases[i].runs[j].first) + "</m:r>");
            files.push_back(xml);
            index.emplace_back(i, j);
        }
    }
    // The runs of one case share its schema: one Xerces run per case.
    std::vector<std::string> schema_of;
    for (const auto& [i, j] : index) schema_of.push_back(std::to_string(i));
    auto errors =
        tovik_xsd::testing::xerces_errors_by_schema(sax2count, dir.path, files, schema_of);
    ASSERT_TRUE(errors.has_value()) << "SAX2Count gave no result";
    int agree = 0;
    for (std::size_t k = 0; k < files.size(); ++k) {
        const auto& c = cases[index[k].first];
        const auto& [run, ours] = c.runs[index[k].second];
        bool theirs = !(*errors)[k];
        if (ours == theirs) ++agree;
        if (departure(c.name, run))
            EXPECT_NE(ours, theirs) << c.name << " '" << run << "' is listed but agrees";
        else
            EXPECT_EQ(ours, theirs) << c.name << " '" << run << "'";
    }
    std::printf("Xerces-C content-model verdicts: %d of %zu runs agree (1 written departure)\n",
                agree, files.size());
}

}  // namespace
