#pragma once

// The MCP sessions of the transport: every initialised client has one.

#include <cstddef>
#include <list>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <tovik_mcp/limits.hpp>

namespace tovik_mcp::http {

// A session ends when no request used it for the idle limit. At the most
// live sessions a new one ends another by how little it was used: first one
// no request used since its `initialize`, then one used once or twice (the
// one unused the longest of them), and only then the one unused the longest
// of those that did real work, unless a request used it within the recent
// time: then the new one is refused. A process that makes sessions by the
// thousand and touches each once ends its own ones, while the sessions of
// working clients stay. Near the cap new sessions are besides taken only at
// a limited rate, and a newcomer beyond the rate is refused before it ends
// anyone's session. The sessions are kept in the order of their last use, so
// expiry looks only at the oldest and nothing walks them all.
class Sessions {
  public:
    explicit Sessions(const Limits& limits) : limits_(limits) {}

    // The id of a new session with the negotiated version; nothing when no
    // place can be made for it now.
    std::optional<std::string> make(std::string version);
    // The negotiated version of a live session, whose idle time starts
    // again; null for an unknown or expired one.
    std::string* use(std::string_view id);
    // Whether the session lives, without counting as a use.
    bool known(std::string_view id);
    // False for an unknown or expired session.
    bool end(std::string_view id);

    std::size_t size() const { return live_.size(); }

  private:
    // Uses from which a session counts as doing real work.
    static constexpr std::size_t WORKING = 3;

    struct Entry {
        std::string id;
        std::string protocol;
        Instant used;
        std::size_t uses;  // requests since `initialize`
    };
    using Order = std::list<Entry>;

    Order& order_of(const Entry& entry);
    void drop(Order::iterator entry);
    void expire(Instant now);
    bool make_room(Instant now);

    const Limits& limits_;
    Order fresh_;    // never used, the oldest first
    Order few_;      // used once or twice, least recently used first
    Order working_;  // used more often, least recently used first
    std::map<std::string, Order::iterator, std::less<>> live_;
    Instant second_{};  // the start of the second new sessions are counted in near the cap
    std::size_t made_in_second_ = 0;
    std::mt19937_64 random_{std::random_device{}()};
};

}  // namespace tovik_mcp::http
