#pragma once

// The 20 published rule sets of the artefacts directory, each read into an
// in-memory file set as the validation front embeds them.

#include <schematron/schematron.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace schematron_test {

struct RuleSet {
    std::string_view dir;     // under rules/
    std::string_view entry;   // relative to dir
    std::string_view syntax;  // "ubl" or "cii"
};

inline constexpr RuleSet RULE_SETS[] = {
    {"cen-en-16931-ubl", "EN16931-UBL-validation.sch", "ubl"},
    {"cen-en-16931-cii", "EN16931-CII-validation.sch", "cii"},
    {"xrechnung-br-de-ubl", "ubl/XRechnung-UBL-validation.sch", "ubl"},
    {"xrechnung-br-de-cii", "cii/XRechnung-CII-validation.sch", "cii"},
    {"peppol-bis-3-0-national-rules", "PEPPOL-EN16931-UBL.sch", "ubl"},
    {"peppol-bis-3-0-national-rules-cii", "PEPPOL-EN16931-CII.sch", "cii"},
    {"cen-en-16931-ubl-peppol-packaging", "CEN-EN16931-UBL.sch", "ubl"},
    {"cen-en-16931-cii-peppol-packaging", "CEN-EN16931-CII.sch", "cii"},
    {"factur-x-minimum", "FACTUR-X_MINIMUM.sch", "cii"},
    {"factur-x-basic-wl", "FACTUR-X_BASIC-WL.sch", "cii"},
    {"factur-x-basic", "FACTUR-X_BASIC.sch", "cii"},
    {"factur-x-en16931", "FACTUR-X_EN16931.sch", "cii"},
    {"factur-x-extended", "FACTUR-X_EXTENDED.sch", "cii"},
    {"extended-ctc-fr-ubl", "EXTENDED-CTC-FR-UBL.sch", "ubl"},
    {"extended-ctc-fr-cii", "EXTENDED-CTC-FR-CII.sch", "cii"},
    {"br-fr-flux-2-ubl", "BR-FR-Flux2-Schematron-UBL.sch", "ubl"},
    {"br-fr-flux-2-cii", "BR-FR-Flux2-Schematron-CII.sch", "cii"},
    {"br-fr-flux-2-factur-x-packaging", "BR-FR-Flux2-Schematron-CII.sch", "cii"},
    {"cen-en-16931-ubl-fnfe-preprocessed", "EN16931-UBL-validation-preprocessed.sch", "ubl"},
    {"cen-en-16931-cii-fnfe-preprocessed", "EN16931-CII-validation-preprocessed.sch", "cii"},
};

inline std::filesystem::path artefacts() {
    if (const char* env = std::getenv("TOVIK_ARTEFACTS")) return env;
    return TOVIK_ARTEFACTS_DIR;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every file of the rule set's directory by its relative path.
inline schematron::Reader file_set(const RuleSet& set) {
    auto files = std::make_shared<std::map<std::string, std::string>>();
    const auto dir = artefacts() / "rules" / set.dir;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        (*files)[std::filesystem::relative(e.path(), dir).generic_string()] = read_file(e.path());
    }
    return [files](std::string_view path) -> std::optional<std::string> {
        auto it = files->find(std::string(path));
        if (it == files->end()) return std::nullopt;
        return it->second;
    };
}

inline schematron::SchematronResult<schematron::Schematron> load_rule_set(const RuleSet& set) {
    return schematron::Schematron::from_files(set.entry, file_set(set));
}

}  // namespace schematron_test
