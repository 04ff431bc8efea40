#pragma once

// Work queued by client session and served in turn by a pool of workers.

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <boost/asio/thread_pool.hpp>

namespace tovik_mcp::http {

// Each session's next task comes after every other session's waiting one, so
// that a client that sends many requests waits behind itself and not others
// behind it.
class Turns {
  public:
    explicit Turns(std::size_t threads) : pool_(threads) {}

    void queue(std::string session, std::function<void()> task);

  private:
    // Every task queued posts one of these, so each finds one waiting.
    void next();

    std::mutex mutex_;
    std::map<std::string, std::deque<std::function<void()>>, std::less<>> queued_;
    std::deque<std::string> ring_;   // the sessions with work waiting, the next first
    boost::asio::thread_pool pool_;  // last: joined before the queues go
};

}  // namespace tovik_mcp::http
