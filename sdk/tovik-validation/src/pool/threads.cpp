#include "threads.hpp"

#include <tovik_common/fatal.hpp>

#include <fmt/format.h>

#include <pthread.h>

namespace tovik_validation::pool::threads {

std::shared_ptr<Backend> Backend::make(std::size_t count, Runner runner) {
    auto backend = std::make_shared<Backend>();
    backend->runner_ = std::move(runner);
    backend->schematron_ = SchemaValidator::all_formats();
    if (count == 0) count = 1;
    for (std::size_t i = 0; i < count; ++i) {
        try {
            std::thread([backend, i] { backend->serve(i); }).detach();
        } catch (const std::system_error&) {
            tovik_common::fatal("failed to spawn validator worker");
        }
    }
    return backend;
}

bool Backend::send(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void Backend::close() {
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(queue_);
    }
    wake_.notify_all();
    // `dropped` closes every queued reply unanswered as it goes.
}

std::optional<Job> Backend::receive() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return closed_ || !queue_.empty(); });
    if (closed_) return std::nullopt;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    return job;
}

void Backend::serve(std::size_t index) {
    // Linux limits a thread's name to 15 bytes.
    const std::string name = fmt::format("validator-{}", index);
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    SchemaValidator pipeline = SchemaValidator::with_shared(schematron_);
    while (std::optional<Job> job = receive()) {
        // The requester stopped waiting: nothing to do.
        if (job->reply->is_withdrawn()) continue;
        job->reply->send(runner_(pipeline, job->work));
    }
}

}  // namespace tovik_validation::pool::threads
