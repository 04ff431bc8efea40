#pragma once

// The MCP endpoint over streamable HTTP on 127.0.0.1, path "/mcp".

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include <tovik_mcp/limits.hpp>
#include <tovik_mcp/server.hpp>
#include <tovik_mcp/tabs.hpp>

namespace tovik_mcp::http {

inline constexpr std::uint16_t PORT = 16931;
inline constexpr std::string_view PATH = "/mcp";
// The largest request body taken.
inline constexpr std::size_t BODY_LIMIT = std::size_t{64} << 20;
// The deepest nesting of arrays and objects a request may have.
inline constexpr std::size_t MAX_NESTING = 64;
// The most members of one object, items of one array and values in all that a
// request may have; a request beyond them is refused before it is built.
inline constexpr std::size_t MAX_MEMBERS = 10'000;
inline constexpr std::size_t MAX_ITEMS = 100'000;
inline constexpr std::size_t MAX_VALUES = 1'000'000;
// A body at least this large is parsed on the service's parsing thread, so
// that the connections served meanwhile need not wait for it.
inline constexpr std::size_t PARSED_ASIDE = std::size_t{64} << 10;
// How many tool calls are worked on at once, each on a thread of its own.
// Light calls have workers of their own, so that they are answered while
// heavy ones (checks, prints, reading files) run on theirs; calls on big
// texts (from 1 MiB) have a few workers apart from both, so that calls on
// small documents never wait behind them; and a call on a large text waits
// for its turn on the one worker for such calls.
inline constexpr std::size_t CALLS_AT_ONCE = 4;
inline constexpr std::size_t HEAVY_AT_ONCE = 2;
inline constexpr std::size_t BIG_AT_ONCE = 2;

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
std::expected<void, std::string> serve(const Listener& listener, server::Server server,
                                       Limits limits = {});

// "http://127.0.0.1:16931/mcp".
std::string url();

// A status of the server towards the window: serving, or why not (any more).
using Status = std::expected<void, std::string>;

// What the server thread does: binds the port, reports success, makes the one
// session with the server's roots and these tabs, serves until the service
// ends, then reports the failure ("the service has stopped" when it ended
// without an error). A failed bind is reported; without `retry_every` nothing
// is served then. With it, the bind is tried again at that interval (the
// port's holder, usually a second window, may close), each new reason is
// reported, and the first wait is said once on standard error. `bound`, when
// given, sees the listener first.
void serving(std::uint16_t port, const std::function<void(Status)>& report,
             std::shared_ptr<tabs::Tabs> tabs,
             const std::function<void(const Listener&)>& bound = {},
             std::chrono::milliseconds retry_every = std::chrono::milliseconds(0));

}  // namespace tovik_mcp::http
