#pragma once

// Shared pieces of the header, party, delivery and payment action tests:
// fixtures and sample invoices, building an action from a tool call, and
// applying it through the pipeline.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/tool.hpp>
#include <tovik_formats.hpp>

namespace header_test {

using Json = nlohmann::ordered_json;
using tovik_commands::meta::Applied;
using tovik_commands::meta::Meta;
using tovik_commands::meta::MetaError;
using tovik_format_en16931::terms::invoice::Invoice;

inline std::string file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A small invoice of our own: two lines (2 × 10.00 less 5.00; 4 × 0.125), a
// document allowance of 10.01, a paid amount 1.00 and a rounding amount 0.01.
inline std::string small(std::string_view syntax) {
    return file(std::string(TOVIK_TEST_DATA_DIR) + "/header_small_" + std::string(syntax) + ".xml");
}

// A published sample invoice.
inline std::string sample(std::string_view relative) {
    return file(std::string(TOVIK_ARTEFACTS_DIR) + "/samples/" + std::string(relative));
}

inline constexpr std::string_view UBL_SAMPLE = "cen-en16931/ubl/examples/ubl-tc434-example1.xml";
inline constexpr std::string_view CII_SAMPLE = "cen-en16931/cii/examples/CII_example1.xml";

inline Meta make(std::string_view tool, std::string_view arguments) {
    auto meta = Meta::from_tool(tool, Json::parse(arguments));
    if (!meta) {
        ADD_FAILURE() << tool << ": " << meta.error().message();
        std::abort();
    }
    return std::move(*meta);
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

inline Invoice read(std::string_view text) {
    auto read = tovik_formats::read(text);
    if (!read) {
        ADD_FAILURE() << "the result is no readable invoice";
        return {};
    }
    return std::move(read->invoice);
}

// The trimmed text of an optional value, "<absent>" when there is none.
inline std::string val(const tovik_format_en16931::terms::OptValue& value) {
    return value ? value->text : std::string("<absent>");
}

inline std::vector<std::string> summary(std::string_view tool, std::string_view arguments) {
    std::vector<std::string> out;
    for (const auto& a : make(tool, arguments).arguments()) out.push_back(a.text);
    return out;
}

}  // namespace header_test
