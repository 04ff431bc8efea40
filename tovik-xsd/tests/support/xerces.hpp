#pragma once

// Running Xerces-C SAX2Count (the outside oracle) over a list of instance documents in one run.

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tovik_xsd::testing {

inline std::string find_sax2count() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin"}) {
        std::filesystem::path p = std::filesystem::path(dir) / "SAX2Count";
        if (std::filesystem::exists(p)) return p.string();
    }
    return {};
}

// A fresh directory under the temporary directory, removed with the object.
struct ScratchDir {
    std::filesystem::path path;
    explicit ScratchDir(std::string_view tag)
        : path(std::filesystem::temp_directory_path() /
               (std::string(tag) + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
};

inline void write_file(const std::filesystem::path& p, std::string_view text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Runs SAX2Count -v=always on each file and gives, for each, whether Xerces reported an error
// (a schema error counts for the instance that loads the schema). One process per file: within
// one run Xerces keeps the first grammar of a namespace for every later document. None when a
// run gave no output.
inline std::optional<std::vector<bool>> xerces_errors(
    const std::string& sax2count, const std::filesystem::path& dir,
    const std::vector<std::filesystem::path>& files) {
    std::vector<bool> errors;
    for (const auto& f : files) {
        std::string cmd = "cd '" + f.parent_path().string() + "' && '" + sax2count +
                          "' -v=always -f '" + f.string() + "' > '" + (dir / "out.txt").string() +
                          "' 2> '" + (dir / "err.txt").string() + "'";
        int rc = std::system(cmd.c_str());
        (void)rc;
        std::ifstream out(dir / "out.txt");
        std::stringstream so;
        so << out.rdbuf();
        std::ifstream err(dir / "err.txt");
        std::stringstream se;
        se << err.rdbuf();
        if (so.str().empty() && se.str().empty()) return std::nullopt;
        errors.push_back(se.str().find("Error") != std::string::npos ||
                         se.str().find("Fatal") != std::string::npos);
    }
    return errors;
}

}  // namespace tovik_xsd::testing
