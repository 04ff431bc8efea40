#pragma once

// The MCP endpoint over streamable HTTP on 127.0.0.1, path "/mcp".

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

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
// heavy ones (checks, prints, reading files) run on theirs, and a call on a
// large text waits for its turn on the one worker for such calls instead of
// holding one of the others.
inline constexpr std::size_t CALLS_AT_ONCE = 4;
inline constexpr std::size_t HEAVY_AT_ONCE = 2;

using Instant = std::chrono::steady_clock::time_point;

// The time limits of the service; tests shorten them or put a clock in.
struct Limits {
    // An MCP session no request used for this long ends.
    std::chrono::steady_clock::duration session_idle = std::chrono::hours(1);
    // The most live MCP sessions; a new one ends first one never used after
    // its `initialize`, then one used once or twice, then the one unused the
    // longest, but none that did real work within `session_recent`: then the
    // new one is refused. A session holds its id and version only, so the
    // cap is wide.
    std::size_t sessions = 8192;
    std::chrono::steady_clock::duration session_recent = std::chrono::minutes(5);
    // Within an eighth of the cap, at most this many new sessions a second.
    std::size_t sessions_near_cap = 16;
    // A connection waiting for a request this long is closed.
    std::chrono::steady_clock::duration idle = std::chrono::seconds(30);
    // The header of a request has to arrive within this time of its first byte.
    std::chrono::steady_clock::duration header = std::chrono::seconds(10);
    // The body, and the answer to the client, each within this time.
    std::chrono::steady_clock::duration body = std::chrono::seconds(60);
    // While the header or the body arrives, at least this many bytes a second,
    // measured over each window; a slower connection is closed.
    std::size_t min_rate = 1024;
    std::chrono::steady_clock::duration rate_window = std::chrono::seconds(5);
    // A body besides has to come at least as fast as would bring its whole
    // announced length in this many seconds.
    std::size_t body_seconds = 60;
    // The most connections open at once. Above it the exchange that has lasted
    // the longest while waiting on its client (in the middle of a request, or
    // before its first) is closed, else the connection idle the longest between
    // requests; with neither, the new one waits for a place, looking again
    // after every retry.
    std::size_t connections = 256;
    std::chrono::steady_clock::duration admit_retry = std::chrono::milliseconds(20);
    // An exchange younger than this is never closed for a new connection: a
    // working client sends its request and takes its answer within it.
    std::chrono::steady_clock::duration grace = std::chrono::seconds(1);
    // An answer being written waits on the client only once its writing has
    // taken this long.
    std::chrono::steady_clock::duration answer_stall = std::chrono::seconds(5);
    // The wait before accepting again after accepting failed (no descriptors
    // left), doubling up to the longest.
    std::chrono::steady_clock::duration accept_retry = std::chrono::milliseconds(10);
    std::chrono::steady_clock::duration accept_retry_longest = std::chrono::seconds(1);
    // The most bytes of large request bodies the server holds at once, over
    // all connections, counted as they arrive, and of the values read from
    // them, at an estimate of their size, until each is answered. Bodies
    // below `PARSED_ASIDE` never count. When a body would pass it, the body
    // being read that moved the least recently is closed; one connection
    // holds at most a quarter of it.
    std::size_t held_bodies = std::size_t{256} << 20;
    // The time sessions are measured by.
    std::function<Instant()> now = [] { return std::chrono::steady_clock::now(); };
};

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
