#pragma once

// The MCP sessions of the transport: every initialised client has one.

#include <cstddef>
#include <list>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <tovik_mcp/http.hpp>

namespace tovik_mcp::http {

// A session ends when no request used it for the idle limit. At the most
// live sessions a new one ends a session no request used since its
// `initialize`, the oldest first, and only then the one unused the longest,
// and never one used within the recent time: a client that makes sessions by
// the thousand ends its own ones and is refused after them, while the
// sessions of working clients stay. Near the cap new sessions are besides
// taken only at a limited rate. The sessions are kept in the order of their
// last use, so expiry looks only at the oldest and nothing walks them all.
class Sessions {
  public:
    explicit Sessions(const Limits& limits) : limits_(limits) {}

    // The id of a new session with the negotiated version; nothing when no
    // place can be made for it now.
    std::optional<std::string> make(std::string version);
    // The negotiated version of a live session, whose idle time starts
    // again; null for an unknown or expired one.
    std::string* use(std::string_view id);
    // False for an unknown or expired session.
    bool end(std::string_view id);

    std::size_t size() const { return live_.size(); }

  private:
    struct Entry {
        std::string id;
        std::string protocol;
        Instant used;
        bool fresh;  // not used since `initialize`
    };
    using Order = std::list<Entry>;

    void drop(Order::iterator entry);
    void expire(Instant now);
    bool make_room(Instant now);

    const Limits& limits_;
    Order fresh_;   // never used, the oldest first
    Order by_use_;  // used, least recently used first
    std::map<std::string, Order::iterator, std::less<>> live_;
    Instant second_{};  // the start of the second new sessions are counted in near the cap
    std::size_t made_in_second_ = 0;
    std::mt19937_64 random_{std::random_device{}()};
};

}  // namespace tovik_mcp::http
