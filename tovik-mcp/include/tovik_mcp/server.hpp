#pragma once

// The MCP handler: server information, the tool list and tool calls, all
// served from one session shared by every client behind one mutex.

#include <memory>
#include <string>
#include <string_view>

#include <tovik_mcp/root.hpp>
#include <tovik_mcp/tabs.hpp>

namespace tovik_mcp::server {

inline constexpr std::string_view NAME = "tovik-mcp";
inline constexpr std::string_view VERSION = "0.1.0";
inline constexpr std::string_view PROTOCOL = "2025-11-25";

// The instructions text given to every client at initialisation.
std::string_view instructions();

class Server {
  public:
    // A new session (no documents, these roots and tabs) in a new mutex.
    static Server sharing(root::Roots roots, std::shared_ptr<tabs::Tabs> tabs);

    struct Shared;

  private:
    explicit Server(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
    friend struct Access;
};

}  // namespace tovik_mcp::server
