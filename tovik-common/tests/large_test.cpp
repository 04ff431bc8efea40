// Turns at large texts: one thread at a time, small texts never wait, a
// turn inside a turn of the same thread does not wait on itself, and what is
// set to run after each turn runs as the outermost one ends.

#include <tovik_common/large.hpp>

#include <atomic>
#include <chrono>
#include <memory>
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

std::atomic<int> turns_ended = 0;
std::atomic<bool> ended_while_held = false;

// Runs as a turn ends: the turn is still held, so no other thread's work on
// a large text is under way.
void note_turn_ended() { ++turns_ended; }

TEST(LargeTurn, WhatRunsAfterATurnRunsOnceAsTheOutermostEndsBeforeTheNextBegins) {
    tovik_common::large::after_each_turn(&note_turn_ended);
    turns_ended = 0;
    { const Turn small(LARGE - 1); }
    EXPECT_EQ(turns_ended, 0);
    {
        const Turn outer(LARGE);
        { const Turn inner(LARGE); }
        EXPECT_EQ(turns_ended, 0);
    }
    EXPECT_EQ(turns_ended, 1);

    // Each of several threads' turns is followed by its own run, which
    // comes before the next thread's turn begins.
    std::atomic<int> inside = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            const Turn turn(LARGE);
            const int before = turns_ended;
            ++inside;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (turns_ended != before) ended_while_held = true;
            --inside;
        });
    for (auto& t : threads) t.join();
    tovik_common::large::after_each_turn(nullptr);
    EXPECT_EQ(turns_ended, 5);
    EXPECT_FALSE(ended_while_held);
    { const Turn after(LARGE); }
    EXPECT_EQ(turns_ended, 5);
}

TEST(LargeTurn, WorkInTurnHoldsItUntilItsResultIsMade) {
    tovik_common::large::after_each_turn(&note_turn_ended);
    turns_ended = 0;
    // The work of a large text runs in the turn, which ends after the work
    // has given its result (the only thing that comes out, moved).
    auto result = tovik_common::large::in_turn(LARGE, [] {
        EXPECT_EQ(turns_ended, 0);
        return std::make_unique<int>(7);
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, 7);
    EXPECT_EQ(turns_ended, 1);
    // A small text's work takes no turn.
    EXPECT_EQ(tovik_common::large::in_turn(LARGE - 1, [] { return 3; }), 3);
    EXPECT_EQ(turns_ended, 1);
    tovik_common::large::after_each_turn(nullptr);
}

}  // namespace
