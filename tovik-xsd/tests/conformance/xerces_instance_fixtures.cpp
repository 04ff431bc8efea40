// The instance fixtures judged by Xerces-C: one schema file per fixture schema, one instance file
// per row naming it with xsi:noNamespaceSchemaLocation.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/instance_fixtures.hpp"
#include "support/xerces.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tovik_xsd;
using namespace tovik_xsd::testing;

// The instance with xsi:noNamespaceSchemaLocation on its root (and the xsi declaration).
std::string located(std::string_view instance, const std::string& schema) {
    std::string out(instance);
    std::size_t at = out.find_first_of(" />");
    std::string decl = " tovikxsi:noNamespaceSchemaLocation='" + schema +
                       "' xmlns:tovikxsi='http://www.w3.org/2001/XMLSchema-instance'";
    out.insert(at, decl);
    return out;
}

TEST(XercesInstanceFixtures, VerdictsEqualThoseOfXerces) {
    std::string sax2count = find_sax2count();
    if (sax2count.empty()) GTEST_SKIP() << "SAX2Count (libxerces-c-samples) is not installed";
    ScratchDir dir("tovik_xsd_instance_fixtures");
    std::vector<fs::path> files;
    std::map<const char*, std::string> schemas;
    std::vector<const InstanceFixture*> rows;
    std::vector<std::string> schema_of;
    for (const InstanceFixture& f : INSTANCE_FIXTURES) {
        // A pattern that makes a backtracking matcher run for ever is no case for Xerces: it
        // does not finish on it.
        if (f.outcome == api::Outcome::InternalFailure) continue;
        // The instances are located by xsi:noNamespaceSchemaLocation, which a
        // schema with a target namespace does not answer to.
        if (std::string_view(f.schema).starts_with("<xs:schema")) continue;
        rows.push_back(&f);
        auto [it, fresh] = schemas.emplace(f.schema, "s" + std::to_string(schemas.size()) + ".xsd");
        if (fresh)
            write_file(dir.path / it->second,
                       std::string("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>") +
                           f.schema + "</xs:schema>");
        fs::path file = dir.path / ("case" + std::to_string(files.size()) + ".xml");
        write_file(file, located(f.instance, it->second));
        files.push_back(file);
        schema_of.push_back(it->second);
    }
    // Fixtures of the same schema text are checked in one Xerces run.
    auto errors = xerces_errors_by_schema(sax2count, dir.path, files, schema_of);
    ASSERT_TRUE(errors.has_value()) << "SAX2Count gave no output";
    int agree = 0, departures = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const InstanceFixture& f = *rows[i];
        bool ours = f.outcome != api::Outcome::Valid;
        bool theirs = (*errors)[i];
        if (ours == theirs) {
            ++agree;
            EXPECT_FALSE(f.xerces_differs) << f.name << ": the departure is gone";
        } else if (f.xerces_differs) {
            ++departures;
        } else {
            ADD_FAILURE() << f.name << ": ours " << (ours ? "invalid" : "valid") << ", Xerces "
                          << (theirs ? "invalid" : "valid");
        }
    }
    std::printf("[ summary ] Xerces agrees on %d of %zu fixtures (%d written departures)\n", agree,
                files.size(), departures);
}

}  // namespace
