#include <tovik_mcp/bridge.hpp>

namespace tovik_mcp::bridge {

namespace {

class SystemClock final : public Clock {
  public:
    Instant now() const override { return std::chrono::steady_clock::now(); }
    void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
              Instant deadline) const override {
        condition.wait_until(lock, deadline);
    }
};

}  // namespace

const Clock& system_clock() {
    static const SystemClock clock;
    return clock;
}

bool Queue::send(Ask ask) {
    std::function<void()> sent;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        asks_.push_back(std::move(ask));
        condition_.notify_one();
        sent = sent_;
    }
    if (sent) sent();
    return true;
}

void Queue::when_sent(std::function<void()> sent) {
    std::lock_guard lock(mutex_);
    sent_ = std::move(sent);
}

std::optional<Ask> Queue::receive() {
    std::unique_lock lock(mutex_);
    condition_.wait(lock, [this] { return closed_ || !asks_.empty(); });
    if (asks_.empty()) return std::nullopt;
    Ask ask = std::move(asks_.front());
    asks_.pop_front();
    return ask;
}

std::optional<Ask> Queue::try_receive() {
    std::lock_guard lock(mutex_);
    if (asks_.empty()) return std::nullopt;
    Ask ask = std::move(asks_.front());
    asks_.pop_front();
    return ask;
}

// Requests still queued when the queue closes go unanswered: their reply
// channels are dropped with them, so a waiting server stops at once.
void Queue::close() {
    std::deque<Ask> left;
    std::function<void()> sent;
    std::lock_guard lock(mutex_);
    closed_ = true;
    left.swap(asks_);
    // The waker may hold this queue: letting go of it ends that cycle.
    sent.swap(sent_);
    condition_.notify_all();
}

std::vector<tabs::Tab> Bridge::open() {
    auto deadline = clock_.now() + LIST_LIMIT;
    auto reply = std::make_shared<Slot<std::vector<tabs::Tab>>>();
    if (!queue_->send(Open{Reply(reply)})) return {};
    return reply->receive(clock_, deadline).value_or(std::vector<tabs::Tab>{});
}

std::optional<tabs::Ran> Bridge::run(std::uint64_t tab, tovik_commands::meta::Meta command) {
    auto deadline = clock_.now() + RUN_LIMIT;
    auto reply = std::make_shared<Slot<tabs::Ran>>();
    if (!queue_->send(Run{std::move(command), Reply(reply), tab})) return std::nullopt;
    return reply->receive(clock_, deadline);
}

}  // namespace tovik_mcp::bridge
