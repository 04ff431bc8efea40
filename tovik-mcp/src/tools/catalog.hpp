#pragma once

// The tools that answer without an open document: the server, the formats,
// identifying and validating a file, explaining a rule.

#include <string_view>
#include <variant>
#include <vector>

#include "kit.hpp"

namespace tovik_mcp::tools::catalog {

std::vector<Tool> tools();
Reply server_info(const session::Session& session);
Reply list_formats();
Answer identify_document(const session::Session& session, const Json& arguments);
Answer validate_file(const session::Session& session, const Json& arguments);
Answer explain_rule(const session::Session& session, const Json& arguments);

struct RuleExplanation {
    std::string error;
    std::vector<std::string> terms;
    std::optional<std::string> title;
    std::optional<std::string> field;
    std::optional<std::string> purpose;
};
struct Withheld {
    std::string why;
};
struct NotFound {};
using Text = std::variant<RuleExplanation, Withheld, NotFound>;

Text look_up(std::string_view ruleset, std::string_view rule);
std::vector<const tovik_commands::meta::tool::Tool*> fixes_for(std::string_view rule);
// The commands that answer why an edit was refused, as lines to append to the
// refusal; none that is the refused tool itself.
std::string way_out(std::string_view tool, const tovik_commands::meta::MetaError& error);

}  // namespace tovik_mcp::tools::catalog
