// Every published artefact (sample invoices, test sets, schemas, rule sets, code lists) parses
// without an error or fatal error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <tovik_xml/parser/ctxt.hpp>

namespace {

namespace fs = std::filesystem;
using namespace tovik_xml::parser::ctxt;

TEST(ParserArtefacts, EveryXmlXsdAndSchParsesCleanly) {
    fs::path root = TOVIK_ARTEFACTS_DIR;
    if (!fs::is_directory(root)) GTEST_SKIP() << "artefacts not found under " << root;
    int files = 0;
    auto ctxt = ParserCtxt::with_default_sax();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        auto ext = entry.path().extension().string();
        if (ext != ".xml" && ext != ".xsd" && ext != ".sch") continue;
        std::ifstream f(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        auto doc =
            ctxt->read_memory(ss.str(), entry.path().string(), std::nullopt, SUBSTITUTE_ENTITIES);
        ++files;
        EXPECT_NE(doc, nullptr) << entry.path();
        for (const auto& e : ctxt->errors)
            EXPECT_LT(e.level, 2u) << entry.path() << ": " << e.code << " " << e.message;
    }
    std::cout << files << " artefacts parsed\n";
    EXPECT_GT(files, 100);
}

}  // namespace
