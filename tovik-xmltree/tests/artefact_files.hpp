#pragma once

// The published sample invoices and schema files the parser tests read.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tovik_xmltree::testing {

// Every .xml and .xsd file under the artefacts' samples and schemas, sorted.
inline std::vector<std::filesystem::path> artefact_files() {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const char* dir : {"samples", "schemas"}) {
        const fs::path root = fs::path(TOVIK_ARTEFACTS_DIR) / dir;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            std::string ext = entry.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (entry.is_regular_file() && (ext == ".xml" || ext == ".xsd")) {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string read_artefact(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace tovik_xmltree::testing
