#include "sessions.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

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
        EXPECT_GE(made, std::min(c.burst, limits.sessions - limits.sessions / 8)) << c.burst;
        EXPECT_LE(sessions.size(), limits.sessions);
    }
}

// At the cap a new session ends the least used one: never used, then used
// once or twice however recently, then of the working ones the one idle the
// longest, and none that worked within the recent time.
TEST(Sessions, AtTheCapTheLeastUsedGoFirst) {
    Instant now{std::chrono::hours(100)};
    Limits limits;
    limits.sessions = 3;
    limits.now = [&now] { return now; };
    Sessions sessions(limits);
    auto gone = [&](const std::string& id) { return !sessions.known(id); };
    auto a = *sessions.make("v");
    for (int i = 0; i < 3; ++i) sessions.use(a);  // working
    now += std::chrono::minutes(10);
    auto b = *sessions.make("v");
    sessions.use(b);               // used once, just now
    auto c = *sessions.make("v");  // never used
    auto d = sessions.make("v");   // ends c
    ASSERT_TRUE(d);
    EXPECT_TRUE(gone(c));
    now += std::chrono::seconds(1);
    auto e = sessions.make("v");  // ends d: never used goes before used once
    ASSERT_TRUE(e);
    EXPECT_TRUE(gone(*d));
    EXPECT_FALSE(gone(b));
    now += std::chrono::seconds(1);
    auto f = sessions.make("v");  // ends e (never used), then b is next
    ASSERT_TRUE(f);
    EXPECT_TRUE(gone(*e));
    sessions.use(*f);
    now += std::chrono::seconds(1);
    auto g = sessions.make("v");  // ends b, used once longer ago than f
    ASSERT_TRUE(g);
    EXPECT_TRUE(gone(b));
    EXPECT_FALSE(gone(*f));
    EXPECT_FALSE(gone(a));
    for (int i = 0; i < 3; ++i) sessions.use(*f), sessions.use(*g);
    now += std::chrono::seconds(1);
    auto h = sessions.make("v");  // a, f and g all work: a is idle for ten minutes
    ASSERT_TRUE(h);
    EXPECT_TRUE(gone(a));
    for (int i = 0; i < 3; ++i) sessions.use(*h);
    now += std::chrono::seconds(1);
    EXPECT_FALSE(sessions.make("v"));  // f, g and h worked just now
    EXPECT_EQ(sessions.size(), 3u);
}

// A newcomer beyond the rate near the cap is refused before it ends anyone.
TEST(Sessions, TheRateIsAskedBeforeASessionIsEnded) {
    Instant now{std::chrono::hours(100)};
    Limits limits;
    limits.sessions = 3;
    limits.sessions_near_cap = 2;
    limits.now = [&now] { return now; };
    Sessions sessions(limits);
    std::vector<std::string> made;
    for (int i = 0; i < 3; ++i) made.push_back(*sessions.make("v"));
    EXPECT_TRUE(sessions.make("v"));  // ends made[0]
    EXPECT_TRUE(sessions.make("v"));  // ends made[1]
    EXPECT_FALSE(sessions.make("v"));
    EXPECT_TRUE(sessions.known(made[2]));
    now += std::chrono::seconds(1);
    EXPECT_TRUE(sessions.make("v"));
    EXPECT_FALSE(sessions.known(made[2]));
}

}  // namespace
