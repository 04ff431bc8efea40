#pragma once

// Helpers of the line, allowance, VAT and totals action tests: the small
// fixture invoice, applying a tool call through the pipeline, and reading
// values back.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/tool.hpp>
#include <tovik_formats.hpp>

namespace lines_support {

using Json = nlohmann::ordered_json;
using tovik_format_en16931::terms::invoice::Invoice;

// A UBL invoice with line 1 (2 × 50.00, S 19 %) and line 2 (4 × 25.00, S 7 %),
// an S 19 and an S 7 breakdown entry and totals that agree.
inline std::string fixture(std::string_view name = "small-ubl.xml") {
    std::ifstream in(std::filesystem::path(TOVIK_TEST_DATA_DIR) / "lines" / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The tool call applied through the pipeline: the new text, or the error text.
struct Outcome {
    bool ok = false;
    std::string text;   // the new text when ok
    std::string error;  // the message otherwise
};

inline Outcome apply(std::string_view text, std::string_view tool, Json arguments) {
    auto meta = tovik_commands::meta::Meta::from_tool(tool, std::move(arguments));
    if (!meta) return {false, {}, "decode: " + meta.error().message()};
    auto applied = tovik_commands::meta::apply(text, *meta);
    if (!applied) return {false, {}, applied.error().message()};
    return {true, std::move(applied->text), {}};
}

inline Invoice read(std::string_view text) {
    auto read = tovik_formats::read(text);
    if (!read) {
        ADD_FAILURE() << "unreadable after the action";
        return {};
    }
    return std::move(read->invoice);
}

// A value's text, "<absent>" when there is none.
inline std::string text_of(const tovik_format_en16931::terms::OptValue& value) {
    return value ? value->text : std::string("<absent>");
}

}  // namespace lines_support
