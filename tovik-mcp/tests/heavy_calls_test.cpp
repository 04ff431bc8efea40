// A long tool call holds no other client: pings, the tool list, a new
// session and calls on another document are answered while it runs.

#include <tovik_mcp/http.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "mcp.hpp"
#include "tools_fixture.hpp"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using tovik_mcp::server::Json;

namespace {

constexpr std::size_t LINES = 6'000;

struct Heavy : ::testing::Test {
    std::optional<tovik_mcp::http::Listener> listener;
    std::optional<tovik_mcp::server::Server> server;
    std::thread thread;
    std::string big = tools_fixture::many_lines(LINES);
    std::string session;

    void SetUp() override {
        auto bound = tovik_mcp::http::bind(0);
        ASSERT_TRUE(bound.has_value()) << bound.error();
        listener.emplace(std::move(*bound));
        server.emplace(
            tovik_mcp::server::Server::sharing(tovik_mcp::root::Roots::unrestricted(), nullptr));
        auto& shared = tovik_mcp::server::session_of(*server);
        ASSERT_TRUE(
            tovik_mcp::tools::call(shared, "open_document", Json{{"xml", big}, {"name", "big"}}));
        ASSERT_TRUE(tovik_mcp::tools::call(
            shared, "open_document",
            Json{{"xml", tools_fixture::example("en16931-ubl")}, {"name", "small"}}));
        thread = std::thread([this] { (void)tovik_mcp::http::serve(*listener, *server); });
        session = initialize();
    }
    void TearDown() override {
        listener->stop();
        thread.join();
    }

    std::string post(const Json& body, const std::string& id, std::string* session_id = nullptr) {
        asio::io_context context;
        tcp::socket socket(context);
        socket.connect({asio::ip::address_v4::loopback(), listener->port()});
        bhttp::request<bhttp::string_body> request{bhttp::verb::post, "/mcp", 11};
        request.set(bhttp::field::host, fmt::format("127.0.0.1:{}", listener->port()));
        request.set(bhttp::field::content_type, "application/json");
        request.set(bhttp::field::accept, "application/json, text/event-stream");
        if (!id.empty()) request.set("Mcp-Session-Id", id);
        request.body() = body.dump();
        request.prepare_payload();
        bhttp::write(socket, request);
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> response;
        bhttp::read(socket, buffer, response);
        if (session_id) *session_id = std::string(response["Mcp-Session-Id"]);
        return response.body();
    }
    std::string initialize() {
        std::string id;
        post({{"jsonrpc", "2.0"},
              {"id", 1},
              {"method", "initialize"},
              {"params",
               {{"protocolVersion", "2025-06-18"},
                {"capabilities", Json::object()},
                {"clientInfo", {{"name", "t"}, {"version", "1"}}}}}},
             "", &id);
        return id;
    }
    static Json call(std::string_view name, Json arguments) {
        return {{"jsonrpc", "2.0"},
                {"id", 2},
                {"method", "tools/call"},
                {"params", {{"name", name}, {"arguments", std::move(arguments)}}}};
    }
};

}  // namespace

TEST_F(Heavy, OtherRequestsAreAnsweredWhileALongCallRuns) {
    const auto file = std::filesystem::temp_directory_path() /
                      fmt::format("heavy-{}.xml", static_cast<long>(::getpid()));
    {
        std::ofstream out(file, std::ios::binary);
        out << big;
    }
    struct Case {
        std::string_view what;
        Json request;
    };
    const std::vector<Case> heavy = {
        {"validating", call("validate_document", {{"document", "big"}, {"pdfa", false}})},
        {"a command", call("add_note", {{"document", "big"}, {"note", "later"}})},
        {"opening", call("open_document", {{"xml", big}, {"name", "bigger"}})},
        {"validating a file", call("validate_file", {{"path", file.string()}, {"pdfa", false}})},
    };
    const std::vector<Case> beside = {
        {"ping", {{"jsonrpc", "2.0"}, {"id", 3}, {"method", "ping"}}},
        {"tools/list", {{"jsonrpc", "2.0"}, {"id", 4}, {"method", "tools/list"}}},
        {"reading another document", call("read_field", {{"document", "small"}, {"term", "BT-1"}})},
        {"a command on another document",
         call("add_note", {{"document", "small"}, {"note", "beside"}})},
    };
    for (const auto& long_call : heavy) {
        std::atomic<bool> done{false};
        std::string answer;
        std::thread worker([&] {
            answer = post(long_call.request, session);
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (const auto& other : beside) {
            const auto start = std::chrono::steady_clock::now();
            auto got = Json::parse(post(other.request, session));
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_TRUE(got.contains("result")) << other.what << ": " << got.dump();
            EXPECT_FALSE(got["result"].value("isError", false)) << got.dump();
            EXPECT_FALSE(done.load()) << other.what << " waited for " << long_call.what;
            EXPECT_LT(took, std::chrono::seconds(2)) << other.what << " beside " << long_call.what;
        }
        const auto started = std::chrono::steady_clock::now();
        const auto fresh = initialize();
        EXPECT_FALSE(fresh.empty());
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        worker.join();
        auto got = Json::parse(answer);
        EXPECT_FALSE(got["result"].value("isError", true)) << long_call.what << ": " << answer;
    }
    std::filesystem::remove(file);
    // Both commands are in their documents' histories.
    auto& shared = tovik_mcp::server::session_of(*server);
    for (const auto* name : {"big", "small"}) {
        const auto* document = shared.find(name);
        ASSERT_NE(document, nullptr);
        EXPECT_FALSE(document->history.stages().empty()) << name;
    }
}

// Eight heavy calls at once take only some of the workers: a light call on a
// small document finds one free and is answered without waiting for a heavy
// call to end. A light call that had to wait for a worker would see a heavy
// call finish while it waited, nearly every time; one that found a worker sees
// that rarely. The figures are printed; the time bound is only a generous
// deadline, the timing target itself is in the benchmarks.
TEST_F(Heavy, LightCallsAreAnsweredBesideEightHeavyOnes) {
    const auto file = std::filesystem::temp_directory_path() /
                      fmt::format("heavy-light-{}.xml", static_cast<long>(::getpid()));
    {
        std::ofstream out(file, std::ios::binary);
        out << big;
    }
    // The anchor: the same light call with nothing else running.
    const auto light = call("read_field", {{"document", "small"}, {"term", "BT-1"}});
    std::vector<double> alone;
    for (int i = 0; i < 10; ++i) {
        const auto start = std::chrono::steady_clock::now();
        post(light, session);
        alone.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(alone.begin(), alone.end());
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> heavy_done{0};
    std::vector<std::thread> heavy;
    for (int i = 0; i < 8; ++i)
        heavy.emplace_back([&, i] {
            const auto request =
                i % 2 ? call("validate_document", {{"document", "big"}, {"pdfa", false}})
                      : call("validate_file", {{"path", file.string()}, {"pdfa", false}});
            while (!stop) {
                post(request, session);
                ++heavy_done;
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<double> took;
    std::size_t waited = 0;
    for (int i = 0; i < 40; ++i) {
        const auto before = heavy_done.load();
        const auto start = std::chrono::steady_clock::now();
        auto got = Json::parse(post(light, session));
        took.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (heavy_done.load() != before) ++waited;
        EXPECT_FALSE(got["result"].value("isError", true)) << got.dump();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop = true;
    for (auto& t : heavy) t.join();
    std::filesystem::remove(file);
    std::sort(took.begin(), took.end());
    const double p95 = took[took.size() * 95 / 100];
    std::printf(
        "light read_field beside 8 heavy calls: p50 %.1f ms, p95 %.1f ms, max %.1f ms "
        "(%zu heavy calls answered meanwhile, %zu of 40 light calls saw one end); alone: p50 "
        "%.1f ms\n",
        took[took.size() / 2], p95, took.back(), heavy_done.load(), waited,
        alone[alone.size() / 2]);
    EXPECT_GT(heavy_done.load(), 0u);
    EXPECT_LE(waited, 20u) << "light calls waited for heavy ones to end";
    EXPECT_LT(p95, 5000.0);
}
