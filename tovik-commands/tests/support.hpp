#pragma once

// Shared pieces of the action tests: sample invoices and fixtures, building an
// action from a tool call, applying it through the pipeline and reading values
// back, and a scripted validator for the after-change check.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/registry/tool.hpp>
#include <tovik_formats.hpp>

namespace commands_test {

using Json = nlohmann::ordered_json;
using tovik_commands::meta::Applied;
using tovik_commands::meta::Meta;
using tovik_commands::meta::MetaError;
using tovik_commands::meta::verify::Finding;
using tovik_format_en16931::terms::invoice::Invoice;

// ---- invoices ----

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A published sample invoice.
inline std::string sample(std::string_view relative) {
    return read_file(std::string(TOVIK_ARTEFACTS_DIR) + "/samples/" + std::string(relative));
}

inline constexpr std::string_view UBL_SAMPLE = "cen-en16931/ubl/examples/ubl-tc434-example1.xml";
inline constexpr std::string_view CII_SAMPLE = "cen-en16931/cii/examples/CII_example1.xml";

inline std::string ubl_sample() { return sample(UBL_SAMPLE); }
inline std::string cii_sample() { return sample(CII_SAMPLE); }

// A small invoice of our own: two lines (2 × 10.00 less 5.00; 4 × 0.125), a
// document allowance of 10.01, a paid amount 1.00 and a rounding amount 0.01.
inline std::string small(std::string_view syntax) {
    return read_file(std::string(TOVIK_TEST_DATA_DIR) + "/header_small_" + std::string(syntax) +
                     ".xml");
}

// A UBL invoice with line 1 (2 × 50.00, S 19 %) and line 2 (4 × 25.00, S 7 %),
// an S 19 and an S 7 breakdown entry and totals that agree.
inline std::string fixture(std::string_view name = "small-ubl.xml") {
    return read_file(std::filesystem::path(TOVIK_TEST_DATA_DIR) / "lines" / name);
}

// ---- actions ----

// The action of a tool call with arguments as JSON text; a call that does not
// decode fails the test and stops the program.
inline Meta make(std::string_view tool, std::string_view arguments) {
    auto meta = Meta::from_tool(tool, Json::parse(arguments));
    if (!meta) {
        ADD_FAILURE() << tool << ": " << meta.error().message();
        std::abort();
    }
    return std::move(*meta);
}

// The action of a tool call with arguments as JSON; throws when it does not decode.
inline Meta meta(std::string_view tool, Json arguments) {
    auto m = Meta::from_tool(tool, std::move(arguments));
    if (!m) throw std::runtime_error(m.error().message());
    return std::move(*m);
}

inline std::expected<Applied, MetaError> run(std::string_view text, std::string_view tool,
                                             std::string_view arguments) {
    return tovik_commands::meta::apply(text, make(tool, arguments));
}

// The text after the action, which must succeed.
inline std::string applied(std::string_view text, std::string_view tool,
                           std::string_view arguments) {
    auto result = run(text, tool, arguments);
    if (!result) {
        ADD_FAILURE() << tool << " " << arguments << ": " << result.error().message();
        return std::string(text);
    }
    return std::move(result->text);
}

// The refusal message of an action that must fail.
inline std::string refusal(std::string_view text, std::string_view tool,
                           std::string_view arguments) {
    auto result = run(text, tool, arguments);
    if (result) {
        ADD_FAILURE() << tool << " " << arguments << " was applied";
        return {};
    }
    return result.error().message();
}

// The tool call applied through the pipeline: the new text, or the error text.
struct Outcome {
    bool ok = false;
    std::string text;   // the new text when ok
    std::string error;  // the message otherwise
};

inline Outcome apply(std::string_view text, std::string_view tool, Json arguments) {
    auto meta = Meta::from_tool(tool, std::move(arguments));
    if (!meta) return {false, {}, "decode: " + meta.error().message()};
    auto applied = tovik_commands::meta::apply(text, *meta);
    if (!applied) return {false, {}, applied.error().message()};
    return {true, std::move(applied->text), {}};
}

// The texts of the arguments a tool call's action shows.
inline std::vector<std::string> summary(std::string_view tool, std::string_view arguments) {
    std::vector<std::string> out;
    for (const auto& a : make(tool, arguments).arguments()) out.push_back(a.text);
    return out;
}

// ---- reading back ----

inline Invoice read(std::string_view text) {
    auto read = tovik_formats::read(text);
    if (!read) {
        ADD_FAILURE() << "the result is no readable invoice";
        return {};
    }
    return std::move(read->invoice);
}

// A value's text, "<absent>" when there is none.
inline std::string text_of(const tovik_format_en16931::terms::OptValue& value) {
    return value ? value->text : std::string("<absent>");
}

// ---- the after-change check ----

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

// The action tests exercise the actions and the pipeline around them; the
// after-change check against the real validation front is tested with the
// front itself. Both test programs of this library install, explicitly, a
// validator that finds nothing on every thread (finds_nothing.cpp).
void install_finds_nothing();

}  // namespace commands_test
