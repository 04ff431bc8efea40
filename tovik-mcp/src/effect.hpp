#pragma once

// Words for one command of a command log: its line, its steps, its refusal.

#include <string>

#include <tovik_commands/history.hpp>

namespace tovik_mcp::effect {

std::string stage(const tovik_commands::history::Stage& stage);
std::string command(const tovik_commands::meta::Meta& action);
std::string steps(const tovik_commands::meta::Effect& effect);
std::string reason(const tovik_commands::meta::Subject& subject);
bool wrote_the_number(const tovik_commands::meta::Effect& effect);

}  // namespace tovik_mcp::effect
