#pragma once

// What the tool tests share: the built-in example invoices, whole files, and
// calls of tools that must be answered or refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <tovik_examples/examples.hpp>

#include "tools/tools.hpp"

namespace tools_fixture {

using tovik_mcp::session::Session;
using tovik_mcp::tools::Json;

// The XML of the built-in example of a format ("en16931-ubl", ...); empty for an unknown one.
inline std::string example(std::string_view format) {
    for (const auto& e : tovik_examples::examples())
        if (e.format == format) return std::string(e.xml);
    return {};
}

// The UBL example with its one line repeated `count` times under ids 1, 2, ...;
// `nameless` leaves out the item name, so that every line brings a finding.
inline std::string many_lines(std::size_t count, bool nameless = false) {
    auto xml = example("en16931-ubl");
    const std::string_view close = "</cac:InvoiceLine>";
    const auto begin = xml.find("<cac:InvoiceLine>");
    const auto end = xml.find(close) + close.size();
    auto line = xml.substr(begin, end - begin);
    const std::string name = "<cbc:Name>IExpress licentiekosten</cbc:Name>";
    if (nameless) line.erase(line.find(name), name.size());
    const std::string id = "<cbc:ID>1</cbc:ID>";
    const auto at = line.find(id);
    std::string lines;
    for (std::size_t i = 1; i <= count; ++i)
        lines += line.substr(0, at) + "<cbc:ID>" + std::to_string(i) + "</cbc:ID>" +
                 line.substr(at + id.size());
    return xml.substr(0, begin) + lines + xml.substr(end);
}

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// A test that calls tools on the session `called()` gives.
struct ToolCalls : ::testing::Test {
    virtual Session& called() = 0;

    tovik_mcp::tools::Answer call(std::string_view name, Json arguments) {
        return tovik_mcp::tools::call(called(), name, std::move(arguments));
    }
    // The reply; an empty one, and a failure, when the call is refused.
    tovik_mcp::tools::Reply ok(std::string_view name, Json arguments) {
        auto answer = call(name, std::move(arguments));
        EXPECT_TRUE(answer) << name << ": " << (answer ? "" : answer.error());
        return answer ? *answer : tovik_mcp::tools::Reply{};
    }
    // The refusal; empty, and a failure, when the call is answered.
    std::string refused(std::string_view name, Json arguments) {
        auto answer = call(name, std::move(arguments));
        EXPECT_FALSE(answer) << name << ": " << (answer ? answer->text : "");
        return answer ? std::string() : answer.error();
    }
};

}  // namespace tools_fixture
