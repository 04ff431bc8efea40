// Turns at large texts: one thread at a time, small texts never wait, and a
// turn inside a turn of the same thread does not wait on itself.

#include <tovik_common/large.hpp>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using tovik_common::large::LARGE;
using tovik_common::large::Turn;

TEST(LargeTurn, OneLargeTextAtATimeWhileSmallOnesGoOn) {
    std::atomic<int> inside = 0, most = 0, small_done = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&] {
            const Turn turn(LARGE);
            {
                const Turn again(LARGE + 1);  // the same thread: no wait
                const int now = ++inside;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                --inside;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(most, 1);

    // While a large text holds the turn, a small one's is had at once (were
    // it not, the join would never return).
    const Turn held(LARGE);
    std::thread small([&] {
        const Turn turn(LARGE - 1);
        ++small_done;
    });
    small.join();
    EXPECT_EQ(small_done, 1);
}

}  // namespace
