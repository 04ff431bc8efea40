#pragma once

// One job over the indexes of a list, on the calling thread and a few more.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace tovik_common::parallel {

// Calls `job(state, i)` once for every i below `count`, on the calling thread
// and up to `threads - 1` more, each thread with its own `state` from
// `make_state()` and taking the next index nobody has taken yet; returns when
// every index is done. A thread the system refuses to start leaves its share
// to the others. `job` must be safe to call from several threads at once on
// different indexes.
template <typename MakeState, typename Job>
void for_each_index(std::size_t count, unsigned threads, const MakeState& make_state,
                    const Job& job) {
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        auto state = make_state();
        for (std::size_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            job(state, i);
        }
    };
    const std::size_t helpers_wanted =
        std::min<std::size_t>(threads > 1 ? threads - 1 : 0, count > 1 ? count - 1 : 0);
    std::vector<std::thread> helpers;
    for (std::size_t t = 0; t < helpers_wanted; ++t) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error&) {
            break;
        }
    }
    run();
    for (std::thread& helper : helpers) helper.join();
}

// The same without per-thread state: `job(i)`.
template <typename Job>
void for_each_index(std::size_t count, unsigned threads, const Job& job) {
    for_each_index(
        count, threads, [] { return 0; }, [&job](int, std::size_t i) { job(i); });
}

}  // namespace tovik_common::parallel
