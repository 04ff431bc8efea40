#pragma once

// The road between the server thread and the window's thread: an unbounded
// request queue towards the window and, for every request, a reply channel
// with room for one message. `Bridge` is the server's `Tabs` over it; it waits
// at most 2 s for the list of tabs and at most 10 s for a run. The window
// side takes the requests from the queue and never waits for the server.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include <tovik_mcp/tabs.hpp>

namespace tovik_mcp::bridge {

using Duration = std::chrono::steady_clock::duration;
using Instant = std::chrono::steady_clock::time_point;

inline constexpr Duration LIST_LIMIT = std::chrono::seconds(2);
inline constexpr Duration RUN_LIMIT = std::chrono::seconds(10);

// The time the waits measure; tests put a clock of their own in.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
    // Waits on the condition until notified or the deadline (at most).
    virtual void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                      Instant deadline) const = 0;
};

// The steady clock of the system.
const Clock& system_clock();

// A channel with room for one message. The receiving side gives up at a
// deadline; a sender that finds the receiver gone drops its message.
template <class T>
class Slot {
  public:
    // False when the receiver stopped waiting or the slot is already full.
    bool send(T value) {
        std::lock_guard lock(mutex_);
        if (abandoned_ || value_) return false;
        value_ = std::move(value);
        condition_.notify_all();
        return true;
    }
    // The sender goes without answering.
    void drop() {
        std::lock_guard lock(mutex_);
        dropped_ = true;
        condition_.notify_all();
    }
    // The message, or nothing when the deadline passed or the sender dropped.
    std::optional<T> receive(const Clock& clock, Instant deadline) {
        std::unique_lock lock(mutex_);
        while (!value_ && !dropped_ && clock.now() < deadline)
            clock.wait(lock, condition_, deadline);
        if (!value_) abandoned_ = true;
        return std::move(value_);
    }

  private:
    std::mutex mutex_;
    std::condition_variable condition_;
    std::optional<T> value_;
    bool dropped_ = false;
    bool abandoned_ = false;
};

// The sending end of a reply channel. Going without sending drops the
// channel, so that the receiver stops waiting at once.
template <class T>
class Reply {
  public:
    explicit Reply(std::shared_ptr<Slot<T>> slot) : slot_(std::move(slot)) {}
    Reply(Reply&&) noexcept = default;
    Reply& operator=(Reply&& other) noexcept {
        if (this != &other) {
            if (slot_) slot_->drop();
            slot_ = std::move(other.slot_);
        }
        return *this;
    }
    ~Reply() {
        if (slot_) slot_->drop();
    }
    // False when the server stopped waiting; the message is then dropped.
    bool send(T value) {
        if (!slot_) return false;
        bool taken = slot_->send(std::move(value));
        slot_.reset();
        return taken;
    }

  private:
    std::shared_ptr<Slot<T>> slot_;
};

// A request of the server to the window.
struct Open {
    Reply<std::vector<tabs::Tab>> reply;
};
struct Run {
    tovik_commands::meta::Meta command;
    Reply<tabs::Ran> reply;
    std::uint64_t tab = 0;
};
using Ask = std::variant<Open, Run>;

// The unbounded request queue; closed when either side goes.
class Queue {
  public:
    // False when the queue is closed.
    bool send(Ask ask);
    // Called from the sending thread after each request that was queued (the
    // window wakes its loop with it instead of looking at the queue by turns).
    void when_sent(std::function<void()> sent);
    // The next request, waiting for it; nothing once the queue is closed.
    std::optional<Ask> receive();
    // The next request when one waits, without waiting.
    std::optional<Ask> try_receive();
    void close();

  private:
    std::mutex mutex_;
    std::condition_variable condition_;
    std::deque<Ask> asks_;
    bool closed_ = false;
    std::function<void()> sent_;
};

// The server's `Tabs` over the request queue. Dropping it closes the queue.
class Bridge final : public tabs::Tabs {
  public:
    explicit Bridge(std::shared_ptr<Queue> queue, const Clock& clock = system_clock())
        : queue_(std::move(queue)), clock_(clock) {}
    ~Bridge() override { queue_->close(); }

    std::vector<tabs::Tab> open() override;
    std::optional<tabs::Ran> run(std::uint64_t tab, tovik_commands::meta::Meta command) override;

  private:
    std::shared_ptr<Queue> queue_;
    const Clock& clock_;
};

}  // namespace tovik_mcp::bridge
