#pragma once

// Shared pieces of the commands view's tests: sample invoices and a headless
// application with one window.

#include <tovik_document/testing/headless.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fixture {

inline std::string sample(const char* name) {
    const auto path =
        std::filesystem::path(TOVIK_ARTEFACTS_DIR) / "samples/cen-en16931/ubl/examples" / name;
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using tovik_document::testing::check_edits;
using tovik_document::testing::Headless;

}  // namespace fixture
