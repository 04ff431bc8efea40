#pragma once

// The MCP endpoint over streamable HTTP on 127.0.0.1, path "/mcp".

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include <tovik_mcp/server.hpp>

namespace tovik_mcp::http {

inline constexpr std::uint16_t PORT = 16931;
inline constexpr std::string_view PATH = "/mcp";
// The largest request body taken.
inline constexpr std::size_t BODY_LIMIT = std::size_t{64} << 20;

// A TCP listener bound on 127.0.0.1 with its own single-threaded runtime.
class Listener {
  public:
    struct Impl;
    explicit Listener(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

    // The bound port (the given one, or the system's choice for 0).
    std::uint16_t port() const;
    // Ends `serve` from any thread.
    void stop() const;

    std::shared_ptr<Impl> impl_;
};

// Binds 127.0.0.1:port (IPv4 loopback only); 0 lets the system choose.
std::expected<Listener, std::string> bind(std::uint16_t port = PORT);

// Serves the endpoint on the listener on the calling thread until stopped;
// the text of the service's error when it ends with one.
std::expected<void, std::string> serve(const Listener& listener, server::Server server);

// "http://127.0.0.1:16931/mcp".
std::string url();

}  // namespace tovik_mcp::http
