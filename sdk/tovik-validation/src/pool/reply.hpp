#pragma once

#include <tovik_validation/pool.hpp>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace tovik_validation::pool {

// A one-answer channel between a worker and the requester. The requester
// may withdraw (stop waiting); the worker may close it without an answer.
struct Reply {
    void send(Answer answer) {
        std::lock_guard lock(mutex);
        if (closed) return;
        this->answer = std::move(answer);
        closed = true;
        ready.notify_all();
    }
    void close() {
        std::lock_guard lock(mutex);
        closed = true;
        ready.notify_all();
    }
    void withdraw() {
        std::lock_guard lock(mutex);
        withdrawn = true;
    }
    bool is_withdrawn() {
        std::lock_guard lock(mutex);
        return withdrawn;
    }
    Answer wait() {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return closed; });
        if (!answer) return std::unexpected(PoolError{});
        return std::move(*answer);
    }

    std::mutex mutex;
    std::condition_variable ready;
    std::optional<Answer> answer;
    bool closed = false;
    bool withdrawn = false;
};

}  // namespace tovik_validation::pool
