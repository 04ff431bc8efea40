#include "turns.hpp"

#include <boost/asio/post.hpp>

namespace tovik_mcp::http {

void Turns::queue(std::string session, std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        auto& queue = queued_[session];
        if (queue.empty()) ring_.push_back(session);
        queue.push_back(std::move(task));
    }
    boost::asio::post(pool_, [this] { next(); });
}

void Turns::next() {
    std::function<void()> task;
    {
        std::lock_guard lock(mutex_);
        auto session = std::move(ring_.front());
        ring_.pop_front();
        auto found = queued_.find(session);
        task = std::move(found->second.front());
        found->second.pop_front();
        if (found->second.empty())
            queued_.erase(found);
        else
            ring_.push_back(std::move(session));
    }
    task();
}

}  // namespace tovik_mcp::http
