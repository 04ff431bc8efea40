#pragma once

// The tool registry: every family's tools merged into one list beside the
// editing commands, and one call from name and arguments to a reply or a
// refusal.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/registry/tool.hpp>

#include "catalog.hpp"
#include "kit.hpp"

namespace tovik_mcp::tools {

using catalog::way_out;

Answer call(session::Session& session, std::string_view name, std::optional<Json> arguments);
// The written tools, then the commands: the list clients are given.
std::vector<Tool> tools();
// The entry of the tool of that name as the list gives it; null for no tool.
const Tool* definition(std::string_view name);
// The refusal for a name that is no tool, with the nearest names.
std::string nearest(std::string_view name);

}  // namespace tovik_mcp::tools
