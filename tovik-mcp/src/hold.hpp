#pragma once

// The bytes of large request bodies, and of the values read from them, that
// the server holds at once over all connections.

#include <cstddef>
#include <functional>

namespace tovik_mcp::http {

class Hold {
  public:
    // What one connection's request has counted against the hold.
    class Account {
      public:
        std::size_t bytes() const { return bytes_; }

      private:
        friend class Hold;
        std::size_t bytes_ = 0;
    };

    explicit Hold(std::size_t limit) : limit_(limit) {}

    std::size_t limit() const { return limit_; }
    // The most one connection's body holds: a few large bodies share the hold.
    std::size_t share() const { return limit_ / 4; }

    // Counts the account up to `bytes`, at most `most`. While the hold would
    // pass its limit, `make_room` closes another holder (which releases its
    // account); false when it closes none, or `most` does not allow it: the
    // account is then as it was.
    bool count(Account& account, std::size_t bytes, std::size_t most,
               const std::function<bool()>& make_room);
    // Counts the account down to `bytes` (nothing when it holds less).
    void lower(Account& account, std::size_t bytes);
    void release(Account& account) { lower(account, 0); }

  private:
    std::size_t limit_;
    std::size_t held_ = 0;
};

}  // namespace tovik_mcp::http
