#include "sessions.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using tovik_mcp::http::Instant;
using tovik_mcp::http::Limits;
using tovik_mcp::http::Sessions;

// A client that uses its session now and then keeps it through a burst of new
// sessions, whether the burst's own sessions are used once or never.
TEST(Sessions, ABurstOfNewSessionsLeavesAWorkingClientItsSession) {
    struct Case {
        std::size_t burst;
        std::chrono::milliseconds over;
        std::chrono::milliseconds every;  // the client's calls
        bool used;                        // the burst uses each of its sessions once
    } cases[] = {
        {1'100, 700ms, 1'000ms, false},     {1'100, 700ms, 5'000ms, true},
        {40'000, 10'000ms, 1'000ms, false}, {40'000, 10'000ms, 5'000ms, false},
        {40'000, 10'000ms, 5'000ms, true},
    };
    for (const auto& c : cases) {
        Instant now{std::chrono::hours(100)};
        Limits limits;
        limits.now = [&now] { return now; };
        Sessions sessions(limits);
        const auto start = now;
        const auto client = sessions.make("2025-11-25");
        ASSERT_TRUE(client);
        ASSERT_NE(sessions.use(*client), nullptr);  // the client's notice after initialize
        auto next = start + c.every;
        std::size_t made = 0;
        bool kept = true;
        for (std::size_t i = 0; i < c.burst && kept; ++i) {
            now = start + c.over * i / c.burst;
            if (now >= next) {
                kept = sessions.use(*client) != nullptr;
                next += c.every;
            }
            if (auto id = sessions.make("2025-11-25")) {
                ++made;
                if (c.used) sessions.use(*id);
            }
        }
        now = start + c.over + c.every;
        kept = kept && sessions.use(*client) != nullptr;
        EXPECT_TRUE(kept) << c.burst << " over " << c.over.count() << " ms, a call every "
                          << c.every.count() << " ms" << (c.used ? ", used" : "");
        // The burst was taken until near the cap.
        EXPECT_GE(made, limits.sessions - limits.sessions / 8) << c.burst;
        EXPECT_LE(sessions.size(), limits.sessions);
    }
}

// Sessions that were used long ago still make room, the oldest first, when
// nothing newer can go.
TEST(Sessions, AtTheCapTheNeverUsedGoFirstThenTheLongestIdle) {
    Instant now{std::chrono::hours(100)};
    Limits limits;
    limits.sessions = 3;
    limits.now = [&now] { return now; };
    Sessions sessions(limits);
    auto a = *sessions.make("v");
    auto b = *sessions.make("v");
    sessions.use(a);
    sessions.use(b);
    now += std::chrono::minutes(10);
    sessions.use(b);
    auto c = *sessions.make("v");  // never used
    auto d = sessions.make("v");   // ends c, the one never used
    ASSERT_TRUE(d);
    EXPECT_EQ(sessions.use(c), nullptr);
    EXPECT_NE(sessions.use(*d), nullptr);
    auto e = sessions.make("v");  // ends a, idle for ten minutes
    ASSERT_TRUE(e);
    EXPECT_EQ(sessions.use(a), nullptr);
    EXPECT_NE(sessions.use(*e), nullptr);
    EXPECT_FALSE(sessions.make("v"));  // b, d and e were used just now
    EXPECT_NE(sessions.use(b), nullptr);
}

}  // namespace
