#include <tovik_mcp/bridge.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <tovik_commands/meta/header/set_invoice_number.hpp>
#include <tovik_mcp/session.hpp>

using namespace tovik_mcp::bridge;
using namespace std::chrono_literals;
using tovik_mcp::tabs::Ran;
using tovik_mcp::tabs::Tab;

namespace {

// Time moves only when the test says so.
class ManualClock final : public Clock {
  public:
    Instant now() const override { return Instant{} + Duration(offset_.load()); }
    void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
              Instant) const override {
        condition.wait_for(lock, 1ms);
    }
    void advance(Duration by) { offset_ += by.count(); }

  private:
    std::atomic<Duration::rep> offset_{0};
};

tovik_commands::meta::Meta command() {
    return tovik_commands::meta::Meta(
        tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"9"});
}

struct Bridged : ::testing::Test {
    ManualClock clock;
    std::shared_ptr<Queue> queue = std::make_shared<Queue>();
    Bridge bridge{queue, clock};

    // Whether the future is still waiting after a short real pause.
    template <class T>
    static bool waiting(std::future<T>& future) {
        return future.wait_for(50ms) == std::future_status::timeout;
    }
};

}  // namespace

TEST_F(Bridged, ListingGivesUpAfterTwoSeconds) {
    auto listed = std::async(std::launch::async, [&] { return bridge.open(); });
    auto ask = queue->receive();
    ASSERT_TRUE(ask && std::holds_alternative<tovik_mcp::bridge::Open>(*ask));
    EXPECT_TRUE(waiting(listed));
    clock.advance(LIST_LIMIT - 1ms);
    EXPECT_TRUE(waiting(listed));
    clock.advance(1ms);
    ASSERT_FALSE(waiting(listed));
    EXPECT_TRUE(listed.get().empty());
    // The late answer finds nobody waiting.
    EXPECT_FALSE(std::get<tovik_mcp::bridge::Open>(*ask).reply.send(
        {Tab{"<late/>", std::nullopt, 1, false}}));
}

TEST_F(Bridged, RunGivesUpAfterTenSecondsAndAStaleAnswerIsDropped) {
    auto first = std::async(std::launch::async, [&] { return bridge.run(1, command()); });
    auto stale = queue->receive();
    ASSERT_TRUE(stale && std::holds_alternative<tovik_mcp::bridge::Run>(*stale));
    clock.advance(LIST_LIMIT);
    EXPECT_TRUE(waiting(first));
    clock.advance(RUN_LIMIT - LIST_LIMIT);
    ASSERT_FALSE(waiting(first));
    EXPECT_FALSE(first.get().has_value());

    auto second = std::async(std::launch::async, [&] { return bridge.run(2, command()); });
    auto fresh = queue->receive();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(std::get<tovik_mcp::bridge::Run>(*fresh).tab, 2u);
    EXPECT_FALSE(std::get<tovik_mcp::bridge::Run>(*stale).reply.send(Ran::done()));
    EXPECT_TRUE(std::get<tovik_mcp::bridge::Run>(*fresh).reply.send(Ran::refused("no")));
    auto ran = second.get();
    ASSERT_TRUE(ran.has_value());
    EXPECT_EQ(ran->kind, Ran::Kind::Refused);
    EXPECT_EQ(ran->reason, "no");
}

TEST_F(Bridged, AnswersInTimeAndUnansweredRequestsEndTheWaitAtOnce) {
    auto listed = std::async(std::launch::async, [&] { return bridge.open(); });
    auto ask = queue->receive();
    std::get<tovik_mcp::bridge::Open>(*ask).reply.send({Tab{"<a/>", std::nullopt, 5, true}});
    auto tabs = listed.get();
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].id, 5u);

    // The window lets a request go without an answer: no time has to pass.
    auto dropped = std::async(std::launch::async, [&] { return bridge.run(5, command()); });
    { auto gone = queue->receive(); }
    EXPECT_FALSE(dropped.get().has_value());

    // The window is gone: the queue is closed.
    queue->close();
    EXPECT_TRUE(bridge.open().empty());
    EXPECT_FALSE(bridge.run(5, command()).has_value());
}

TEST_F(Bridged, AWindowThatDoesNotAnswerARunGivesTheTimeOutText) {
    tovik_mcp::session::Session session{
        {},
        {},
        tovik_mcp::root::Roots::unrestricted(),
        std::shared_ptr<tovik_mcp::tabs::Tabs>(&bridge, [](tovik_mcp::tabs::Tabs*) {})};
    std::atomic<bool> answered{false};
    std::thread window([&] {
        auto ask = queue->receive();  // the listing
        std::get<tovik_mcp::bridge::Open>(*ask).reply.send(
            {Tab{"<x/>", std::filesystem::path("/w/late.xml"), 3, false}});
        auto run = queue->receive();  // the run, never answered
        while (!answered) {
            std::this_thread::sleep_for(5ms);
            clock.advance(1s);
        }
    });
    session.ask_the_window();
    ASSERT_EQ(session.window.size(), 1u);
    EXPECT_EQ(session.window[0].name, "late");
    auto answer = session.in_the_window({"late", 3}, command());
    answered = true;
    window.join();
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(),
              "late lies in a tab and the window did not answer in time. Whether the command ran "
              "cannot be told from here — `read_document_xml` says what the tab holds now.");
}
