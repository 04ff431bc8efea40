#pragma once

// Reading business terms out of an invoice text through its form.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_mcp::tools::read {

// One place of a business term in a document's form.
struct Occurrence {
    std::string key;
    std::vector<std::string> values;
    std::optional<std::string> path;
    bool present = false;  // the group holding it is in the document
};

// Every occurrence of the term in form order, empty ones included; nothing
// for a text that is no invoice or a term without a place in it.
std::vector<Occurrence> term_in(std::string_view text, std::string_view term);
// The form key of the term's first occurrence.
std::optional<std::string> term_key(std::string_view text, std::string_view term);
// The values of all the term's occurrences, in form order.
std::vector<std::string> term_values(std::string_view text, std::string_view term);

}  // namespace tovik_mcp::tools::read
