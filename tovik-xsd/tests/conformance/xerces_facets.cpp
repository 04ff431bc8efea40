// Xerces-C judges the facet table: one schema with an element per fixture type, one instance per
// value.
#include <gtest/gtest.h>

#include "support/facet_cases.hpp"
#include "support/xerces.hpp"

namespace {

namespace fs = std::filesystem;
using tovik_xsd::testing::FACET_CASES;
using tovik_xsd::testing::FACET_TYPES;

std::string escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '<')
            out += "&lt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '\t')
            out += "&#9;";
        else
            out.push_back(c);
    }
    return out;
}

// Rows on which Xerces-C departs from the recommendation: NaN is incomparable with every other
// value (XML Schema Part 2, 3.2.4), so it fails a bound; Xerces-C lets it pass.
bool departure(const tovik_xsd::testing::FacetCase& c) {
    return c.type == "f_range" && c.value == "NaN";
}

TEST(XercesFacets, EveryValueHasTheVerdictOfXerces) {
    std::string sax2count = tovik_xsd::testing::find_sax2count();
    if (sax2count.empty()) GTEST_SKIP() << "SAX2Count (libxerces-c-samples) is not installed";
    tovik_xsd::testing::ScratchDir dir("tovik_xsd_facets");
    std::string xsd = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n";
    for (const auto& t : FACET_TYPES)
        xsd += "<xs:simpleType name='" + std::string(t.name) + "'>" + std::string(t.definition) +
               "</xs:simpleType>\n<xs:element name='e_" + std::string(t.name) + "' type='" +
               std::string(t.name) + "'/>\n";
    xsd += "</xs:schema>\n";
    std::vector<fs::path> files;
    for (std::size_t i = 0; i < std::size(FACET_CASES); ++i) {
        const auto& c = FACET_CASES[i];
        fs::path sub = dir.path / ("case" + std::to_string(i));
        tovik_xsd::testing::write_file(sub / "facets.xsd", xsd);
        std::string el = "e_" + std::string(c.type);
        tovik_xsd::testing::write_file(sub / "v.xml",
                                       "<" + el +
                                           " xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                                           "xsi:noNamespaceSchemaLocation='facets.xsd'>" +
                                           escape(c.value) + "</" + el + ">");
        files.push_back(sub / "v.xml");
    }
    // Every case's schema is the same text: one run checks them all.
    auto errors = tovik_xsd::testing::xerces_errors_by_schema(
        sax2count, dir.path, files, std::vector<std::string>(files.size(), "facets.xsd"));
    ASSERT_TRUE(errors.has_value()) << "SAX2Count gave no result";
    int agree = 0;
    for (std::size_t i = 0; i < std::size(FACET_CASES); ++i) {
        const auto& c = FACET_CASES[i];
        bool xerces_valid = !(*errors)[i];
        if (departure(c))
            EXPECT_NE(xerces_valid, c.valid) << "listed departure agrees: " << c.type;
        else
            EXPECT_EQ(xerces_valid, c.valid) << "Xerces on " << c.type << " '" << c.value << "'";
        if (xerces_valid == c.valid) ++agree;
    }
    std::printf("Xerces-C facet verdicts: %d of %zu rows agree (1 written departure)\n", agree,
                std::size(FACET_CASES));
}

}  // namespace
