#pragma once

// The window's side of the MCP server's requests.

#include <tovik_app/app.hpp>
#include <tovik_mcp/bridge.hpp>

namespace tovik_app::start {

// The directories the MCP server reads and writes under, as it resolves them.
std::vector<std::string> mcp_roots();

// The window's answer to one request of the MCP server: the list of tabs
// that hold text (once the edits on their way have landed), or a command run
// in a tab.
void answer(const Entity<TovikApp>& object, tovik_mcp::bridge::Ask ask, App& app);

}  // namespace tovik_app::start
