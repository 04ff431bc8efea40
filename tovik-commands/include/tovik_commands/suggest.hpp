#pragma once

// Next-step suggestions: at most five catalogue actions, each with a reason,
// from the facts of a document and optionally its validation findings.

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tovik_commands/facts.hpp>
#include <tovik_commands/meta/registry/tool.hpp>

namespace tovik_commands::suggest {

// The index from business terms and rules to catalogue actions.
struct Offers {
    std::vector<const meta::tool::Tool*>
        tools;  // by family 1, 0, 2, 3, 4, 5, 7, 6, 8, 9, 10, then priority
    std::map<std::string, std::vector<std::size_t>, std::less<>> by_term;
    std::map<std::string, std::vector<std::size_t>, std::less<>> by_rule;
    std::set<std::size_t> needs_line;  // actions that pick an invoice line

    static Offers make();
    std::optional<std::size_t> for_term(std::string_view term, std::size_t lines) const;
    std::optional<std::size_t> for_stated_term(std::string_view term, std::size_t lines) const;
};

struct Suggestion {
    std::string reason;
    std::size_t index = 0;  // position in Offers::tools
};

// Validation findings: (message, term identifier) and (message, rule identifier).
struct Findings {
    std::vector<std::pair<std::string, std::string>> terms;
    std::vector<std::pair<std::string, std::string>> rules;
};

std::vector<Suggestion> next(const Offers& offers, const facts::Facts& facts,
                             const Findings* findings = nullptr);

}  // namespace tovik_commands::suggest
