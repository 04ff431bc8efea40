#pragma once

// Long invoices for tests and benchmarks: the example invoice
// ubl-tc434-example1 with its lines replaced by copies of its first line.

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>

namespace tovik_print_core::testing {

inline std::string example_invoice() {
    std::ifstream in(std::string(TOVIK_ARTEFACTS_DIR) +
                         "/samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The example with `lines` copies of its first line, numbered from 1. With
// `distinct`, line i has quantity 1 and price and net amount 100 + i/100, so
// that every line prints an amount of its own; otherwise the copies are exact.
// Empty when the example cannot be read.
inline std::string long_invoice(std::size_t lines, bool distinct = false) {
    const std::string xml = example_invoice();
    const std::string open = "<cac:InvoiceLine>", close = "</cac:InvoiceLine>";
    const auto first = xml.find(open);
    const auto first_end = xml.find(close, first);
    const auto last_end = xml.rfind(close);
    if (first == std::string::npos || first_end == std::string::npos) return {};
    const std::string line = xml.substr(first, first_end + close.size() - first);
    const auto replace = [](std::string text, const std::string& from, const std::string& to) {
        if (const auto at = text.find(from); at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    };
    std::string out = xml.substr(0, first);
    for (std::size_t i = 1; i <= lines; ++i) {
        auto copy = replace(line, "<cbc:ID>1</cbc:ID>", fmt::format("<cbc:ID>{}</cbc:ID>", i));
        if (distinct) {
            const auto amount = fmt::format("{}.{:02}", 100 + i / 100, i % 100);
            copy = replace(copy, "unitCode=\"EA\">2<", "unitCode=\"EA\">1<");
            copy = replace(copy, ">19.90<", ">" + amount + "<");
            copy = replace(copy, ">9.95<", ">" + amount + "<");
        }
        out += copy;
        if (i < lines) out += "\n    ";
    }
    out += xml.substr(last_end + close.size());
    return out;
}

}  // namespace tovik_print_core::testing
