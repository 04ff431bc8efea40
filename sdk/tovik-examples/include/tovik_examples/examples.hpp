#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Complete sample invoices of the catalogue's formats, grouped by family.
namespace tovik_examples {

struct Example {
    std::string_view format;  // catalogue format id
    std::string_view syntax;  // "UBL" or "CII"
    std::string_view file;    // file name
    std::string_view xml;
};

// Every example, in table order.
std::span<const Example> examples();

struct RuleSet {
    std::vector<const Example*> examples;  // in table order
    std::string_view label;                // the catalogue family
    std::string_view version;              // the family's first format's spec version

    // The first CII example, else the first one; none without examples.
    const Example* default_example() const;
};

// One rule set per catalogue family that has examples, in catalogue display
// order; built once.
const std::vector<RuleSet>& rulesets();

}  // namespace tovik_examples
