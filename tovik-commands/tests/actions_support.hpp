#pragma once

// Shared fixtures of the action tests: sample invoices, a scripted validator
// and a scripted recalculation.

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <tovik_commands/meta.hpp>

namespace actions_test {

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string ubl_sample() {
    return read_file(std::string(TOVIK_ARTEFACTS_DIR) +
                     "/samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml");
}
inline std::string cii_sample() {
    return read_file(std::string(TOVIK_ARTEFACTS_DIR) +
                     "/samples/cen-en16931/cii/examples/CII_example1.xml");
}

using tovik_commands::meta::verify::Finding;

// A validator whose findings are a function of the text.
class ScriptedValidator : public tovik_commands::meta::verify::SchemaValidator {
  public:
    using Script = std::function<std::vector<Finding>(std::string_view)>;
    explicit ScriptedValidator(Script s) : script_(std::move(s)) {}
    tovik_commands::meta::verify::Report validate_bytes(std::string_view bytes) override {
        ++runs;
        tovik_commands::meta::verify::Report r;
        r.reports.push_back({"xsd", script_(bytes)});
        return r;
    }
    int runs = 0;

  private:
    Script script_;
};

// One finding per occurrence of `marker` in the text, under `rule`.
inline std::vector<Finding> per_marker(std::string_view text, std::string_view marker,
                                       std::optional<std::string> rule) {
    std::vector<Finding> out;
    for (auto at = text.find(marker); at != std::string_view::npos;
         at = text.find(marker, at + 1)) {
        out.push_back(Finding{"[" + rule.value_or("") + "]-bad " + std::to_string(at), rule,
                              "/Q{urn:x}Invoice[1]/{urn:y}ID[1]", Finding::Severity::Error});
    }
    return out;
}

inline tovik_commands::meta::Meta meta(std::string_view tool, nlohmann::ordered_json arguments) {
    auto m = tovik_commands::meta::Meta::from_tool(tool, std::move(arguments));
    if (!m) throw std::runtime_error(m.error().message());
    return std::move(*m);
}

}  // namespace actions_test
