// A call its client cancels before it begins is not carried out: a command
// queued behind slow ones on the same document never reaches its log, and
// nothing is answered for it.

#include <tovik_mcp/http.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <tovik_mcp/testing/exchange.hpp>

#include "mcp.hpp"
#include "tools_fixture.hpp"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using tovik_mcp::server::Json;

namespace {

// A command on this many lines takes a good second here.
constexpr std::size_t LINES = 6'000;

struct Answered {
    unsigned status = 0;
    std::string type;
    std::string body;
};

struct Cancel : ::testing::Test {
    std::optional<tovik_mcp::http::Listener> listener;
    std::optional<tovik_mcp::server::Server> server;
    std::thread thread;

    void SetUp() override {
        auto bound = tovik_mcp::http::bind(0);
        ASSERT_TRUE(bound.has_value()) << bound.error();
        listener.emplace(std::move(*bound));
        server.emplace(
            tovik_mcp::server::Server::sharing(tovik_mcp::root::Roots::unrestricted(), nullptr));
        ASSERT_TRUE(tovik_mcp::tools::call(
            tovik_mcp::server::session_of(*server), "open_document",
            Json{{"xml", tools_fixture::many_lines(LINES)}, {"name", "big"}}));
        thread = std::thread([this] { (void)tovik_mcp::http::serve(*listener, *server); });
    }
    void TearDown() override {
        listener->stop();
        thread.join();
    }

    // One exchange on a connection of its own.
    bhttp::response<bhttp::string_body> exchange(const Json& body, const std::string& session) {
        asio::io_context context;
        tcp::socket socket(context);
        socket.connect({asio::ip::address_v4::loopback(), listener->port()});
        beast::flat_buffer buffer;
        return tovik_mcp::testing::exchange(socket, buffer,
                                            fmt::format("127.0.0.1:{}", listener->port()), session,
                                            bhttp::verb::post, "/mcp", body.dump());
    }

    Answered post(const Json& body, const std::string& session) {
        auto response = exchange(body, session);
        return {response.result_int(), std::string(response[bhttp::field::content_type]),
                response.body()};
    }

    std::string initialize() {
        auto response = exchange(Json{{"jsonrpc", "2.0"},
                                      {"id", 1},
                                      {"method", "initialize"},
                                      {"params",
                                       {{"protocolVersion", "2025-11-25"},
                                        {"capabilities", Json::object()},
                                        {"clientInfo", {{"name", "t"}, {"version", "1"}}}}}},
                                 "");
        return std::string(response["Mcp-Session-Id"]);
    }

    static Json note(int id, std::string_view text) {
        return {{"jsonrpc", "2.0"},
                {"id", id},
                {"method", "tools/call"},
                {"params",
                 {{"name", "add_note"}, {"arguments", {{"document", "big"}, {"note", text}}}}}};
    }

    // How often the text is in the document as it stands.
    std::size_t landed(std::string_view text) {
        const auto& document =
            tovik_mcp::server::session_of(*server).find("big")->history.document();
        std::size_t count = 0;
        for (auto at = document.find(text); at != std::string::npos;
             at = document.find(text, at + 1))
            ++count;
        return count;
    }
};

}  // namespace

// Two slow commands run or wait on the document; a third is queued behind
// them and its cancellation follows at once. Cancelled by its own client it
// is dropped unanswered; cancelled under another session's name, or not at
// all, it lands once and is answered.
TEST_F(Cancel, AQueuedCommandCancelledByItsIdNeverReachesTheLog) {
    enum class By { Nobody, ItsClient, AnotherSession };
    struct Case {
        std::string_view what;
        By by;
        bool lands;
    };
    const std::vector<Case> cases = {
        {"cancelled by its client", By::ItsClient, false},
        {"not cancelled", By::Nobody, true},
        {"cancelled under another session", By::AnotherSession, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        ++round;
        const auto session = initialize();
        const auto other = initialize();
        ASSERT_FALSE(session.empty());
        const auto queued_text = fmt::format("queued note {}", round);
        std::vector<std::thread> slow;
        for (int i = 0; i < 2; ++i)
            slow.emplace_back(
                [&, i] { post(note(10 + i, fmt::format("slow note {}.{}", round, i)), session); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Answered queued;
        std::thread waiting([&] { queued = post(note(42, queued_text), session); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (c.by != By::Nobody) {
            const Json cancel = {{"jsonrpc", "2.0"},
                                 {"method", "notifications/cancelled"},
                                 {"params", {{"requestId", 42}, {"reason", "timed out"}}}};
            EXPECT_EQ(post(cancel, c.by == By::ItsClient ? session : other).status, 202u);
        }
        for (auto& t : slow) t.join();
        waiting.join();
        EXPECT_EQ(landed(queued_text), c.lands ? 1u : 0u) << c.what;
        EXPECT_EQ(landed(fmt::format("slow note {}.0", round)), 1u) << c.what;
        EXPECT_EQ(landed(fmt::format("slow note {}.1", round)), 1u) << c.what;
        if (c.lands) {
            EXPECT_EQ(queued.status, 200u) << c.what;
            EXPECT_NE(queued.body.find(R"("id":42)"), std::string::npos) << queued.body;
        } else {
            // No message at all: the event stream ends without one.
            EXPECT_EQ(queued.status, 200u) << c.what;
            EXPECT_EQ(queued.type, "text/event-stream") << c.what;
            EXPECT_EQ(queued.body, "") << c.what;
        }
    }
    // The history tool tells the same: two slow notes a round and the two
    // queued ones that were not cancelled, each once.
    auto history = tovik_mcp::tools::call(tovik_mcp::server::session_of(*server),
                                          "document_history", Json{{"document", "big"}});
    ASSERT_TRUE(history) << history.error();
    EXPECT_TRUE(history->text.starts_with("big, 8 commands\n")) << history->text;
}
