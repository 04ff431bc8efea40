#pragma once

// The tool calls being worked on, by session and request id, so that a
// client's cancellation reaches the call it names.

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace tovik_mcp::http {

class Calls {
  public:
    // Set once the call is cancelled.
    using Flag = std::atomic<bool>;

    // A call of the session under the request id (its JSON text) that is
    // being worked on until `end`.
    std::shared_ptr<Flag> begin(const std::string& session, const std::string& id);
    void end(const std::string& session, const std::string& id, const std::shared_ptr<Flag>& flag);
    // Marks every call of the session under that id as cancelled; false when
    // none is being worked on.
    bool cancel(const std::string& session, const std::string& id);

  private:
    using Key = std::pair<std::string, std::string>;
    std::multimap<Key, std::shared_ptr<Flag>> working_;
};

}  // namespace tovik_mcp::http
