#pragma once

#include <tovik_validation/pool.hpp>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "reply.hpp"

namespace tovik_validation::pool::threads {

struct Job {
    Work work;
    std::shared_ptr<Reply> reply;
    // A job dropped unanswered (the queue closed) closes its reply.
    Job(Work w, std::shared_ptr<Reply> r) : work(std::move(w)), reply(std::move(r)) {}
    Job(Job&&) noexcept = default;
    Job& operator=(Job&&) noexcept = default;
    ~Job() {
        if (reply) reply->close();
    }
};

// One unbounded queue of jobs, served by detached workers until it closes.
class Backend : public std::enable_shared_from_this<Backend> {
  public:
    static std::shared_ptr<Backend> make(std::size_t count, Runner runner);

    // False when the queue is closed.
    bool send(Job job);
    // No more jobs: waiting workers end, queued jobs are dropped.
    void close();

  private:
    std::optional<Job> receive();
    void serve(std::size_t index);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool closed_ = false;
    Runner runner_;
    std::shared_ptr<const tovik_validation_schematron::SchematronValidator> schematron_;
};

}  // namespace tovik_validation::pool::threads
