#pragma once

// The limits the MCP endpoint keeps to: of its sessions, its connections and
// the bodies it holds. Their own header, so that the session list needs
// nothing of the transport that owns it.

#include <chrono>
#include <cstddef>
#include <functional>

namespace tovik_mcp::http {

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
    // them, at the bytes they hold, until each is answered. Bodies
    // below `PARSED_ASIDE` never count. When a body would pass it, the body
    // being read that moved the least recently is closed; one connection
    // holds at most a quarter of it.
    std::size_t held_bodies = std::size_t{256} << 20;
    // The time sessions are measured by.
    std::function<Instant()> now = [] { return std::chrono::steady_clock::now(); };
};

}  // namespace tovik_mcp::http
