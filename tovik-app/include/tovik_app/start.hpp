#pragma once

// The program's start: the keys, the application object, the MCP server
// towards the window's tabs, the main window and the files of the command line.

#include <tovik_app/app.hpp>

#include <cstdint>

namespace tovik_app::start {

// Binds every window-wide key once, without key context: page tools, files,
// layouts, then palette, commands, new invoice and navigation.
void keys(App& app);

// Closing the main window asks first, as quitting does: the window stays
// while the tabs settle and while the question is open.
void guard_close(const Entity<TovikApp>& object, Window& window);

// Starts the MCP server on its own thread ("tovik-mcp") on the port and hands
// the window's side of its requests to the UI thread; returns at once.
void serve_mcp(const Entity<TovikApp>& object, App& app, std::uint16_t port);

// The process entry: the platform application, the start-up sequence, the run.
int main(int argc, char** argv);

}  // namespace tovik_app::start
