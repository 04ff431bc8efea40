#pragma once

// The published sample invoices: every file under the samples directory whose
// document element is a UBL Invoice or CreditNote or a CII
// CrossIndustryInvoice.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <tovik_xmltree/tree.hpp>

namespace samples {

struct Sample {
    std::string path;
    std::string text;
};

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::vector<Sample> invoices() {
    std::vector<Sample> out;
    const std::filesystem::path dir = std::filesystem::path(TOVIK_ARTEFACTS_DIR) / "samples";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& p : files) {
        std::string text = read_file(p);
        auto doc = tovik_xmltree::Document::parse(text);
        if (!doc) continue;
        const std::string_view name = doc->root_element().local_name();
        if (name == "Invoice" || name == "CreditNote" || name == "CrossIndustryInvoice")
            out.push_back({p.string(), std::move(text)});
    }
    return out;
}

}  // namespace samples
