// The datatype table judged by Xerces-C: one fixture schema with an element per built-in type,
// one instance document per row, checked in one SAX2Count run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/datatype_cases.hpp"
#include "tovik_xsd/datatypes.hpp"
#include "tovik_xsd/datatypes/atomic.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tovik_xsd;
using tovik_xsd::testing::DATATYPE_CASES;

std::string find_sax2count() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin"}) {
        fs::path p = fs::path(dir) / "SAX2Count";
        if (fs::exists(p)) return p.string();
    }
    return {};
}

std::string escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '<')
            out += "&lt;";
        else if (c == '&')
            out += "&amp;";
        else
            out.push_back(c);
    }
    return out;
}

TEST(XercesDatatypes, EveryRowHasTheVerdictOfXerces) {
    std::string sax2count = find_sax2count();
    if (sax2count.empty()) GTEST_SKIP() << "SAX2Count (libxerces-c-samples) is not installed";
    fs::path dir = fs::temp_directory_path() / ("tovik_xsd_xerces_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::set<std::string> types;
    for (const auto& c : DATATYPE_CASES) types.insert(std::string(c.type));
    {
        std::ofstream xsd(dir / "types.xsd");
        xsd << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n";
        for (const auto& t : types)
            xsd << "  <xs:element name='t_" << t << "' type='xs:" << t << "'/>\n";
        xsd << "</xs:schema>\n";
    }
    std::ofstream list(dir / "list.txt");
    for (std::size_t i = 0; i < DATATYPE_CASES.size(); ++i) {
        const auto& c = DATATYPE_CASES[i];
        std::string name = "case" + std::to_string(i) + ".xml";
        std::ofstream xml(dir / name);
        xml << "<t_" << c.type
            << " xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
               "xsi:noNamespaceSchemaLocation='types.xsd'>"
            << escape(c.value) << "</t_" << c.type << ">";
        list << (dir / name).string() << "\n";
    }
    list.close();
    std::string cmd = "cd '" + dir.string() + "' && '" + sax2count +
                      "' -v=always -l list.txt > out.txt 2> err.txt";
    int rc = std::system(cmd.c_str());
    (void)rc;
    std::ifstream err(dir / "err.txt");
    std::set<std::size_t> invalid;
    std::string line;
    while (std::getline(err, line)) {
        auto at = line.find("Error at file ");
        if (at == std::string::npos) continue;
        auto c = line.find("case", at);
        if (c == std::string::npos) continue;
        invalid.insert(std::stoul(line.substr(c + 4)));
    }
    std::ifstream out(dir / "out.txt");
    std::stringstream ss;
    ss << out.rdbuf();
    ASSERT_FALSE(ss.str().empty()) << "SAX2Count gave no result";

    schemas_internals::Schema schema(tovik_xml::dict::Dict::create());
    datatypes::init_types(schema);
    int agree = 0;
    for (std::size_t i = 0; i < DATATYPE_CASES.size(); ++i) {
        const auto& c = DATATYPE_CASES[i];
        bool xerces_valid = invalid.count(i) == 0;
        EXPECT_EQ(xerces_valid, c.valid) << "Xerces on " << c.type << " '" << c.value << "'";
        std::uint32_t id =
            datatypes::get_predefined_type(schema, c.type, schemas_internals::XSD_NS);
        bool ours =
            datatypes::atomic::val_atomic_type(schema, id, c.value, nullptr, 0, 0, true, false)
                .has_value();
        EXPECT_EQ(ours, xerces_valid) << "ours on " << c.type << " '" << c.value << "'";
        if (ours == xerces_valid) ++agree;
    }
    std::printf("Xerces-C datatype verdicts: %d of %zu rows agree\n", agree, DATATYPE_CASES.size());
    fs::remove_all(dir);
}

}  // namespace
