// Tool calls over one keep-alive loopback connection, beside the anchor of a
// bare 404 round trip on the same server and connection.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <tovik_mcp/http.hpp>

#include <tovik_mcp/testing/exchange.hpp>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

struct Served {
    tovik_mcp::http::Listener listener = *tovik_mcp::http::bind(0);
    std::thread thread;
    asio::io_context context;
    tcp::socket socket{context};
    beast::flat_buffer buffer;
    std::string host = fmt::format("127.0.0.1:{}", listener.port());
    std::string session;

    Served() {
        auto server = tovik_mcp::server::Server::sharing(tovik_mcp::root::Roots::of({}), nullptr);
        thread = std::thread([this, server] { (void)tovik_mcp::http::serve(listener, server); });
        socket.connect({asio::ip::address_v4::loopback(), listener.port()});
        auto response = exchange(bhttp::verb::post, "/mcp",
                                 R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{)"
                                 R"("protocolVersion":"2025-11-25","capabilities":{},)"
                                 R"("clientInfo":{"name":"bench","version":"1"}}})");
        session = std::string(response["Mcp-Session-Id"]);
    }
    ~Served() {
        listener.stop();
        thread.join();
    }

    bhttp::response<bhttp::string_body> exchange(bhttp::verb method, std::string_view target,
                                                 std::string body) {
        return tovik_mcp::testing::exchange(socket, buffer, host, session, method, target,
                                            std::move(body));
    }
};

Served& served() {
    static Served instance;
    return instance;
}

void BM_NotFoundRoundTrip(benchmark::State& state) {
    auto& s = served();
    for (auto _ : state) {
        auto response = s.exchange(bhttp::verb::get, "/nothing-here", "");
        if (response.result() != bhttp::status::not_found) state.SkipWithError("not a 404");
    }
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NotFoundRoundTrip)->UseRealTime();

// The anchor of the tool calls: a ping, answered where it is read.
void BM_PingRoundTrip(benchmark::State& state) {
    auto& s = served();
    const std::string body = R"({"jsonrpc":"2.0","id":2,"method":"ping"})";
    for (auto _ : state) {
        auto response = s.exchange(bhttp::verb::post, "/mcp", body);
        if (response.result() != bhttp::status::ok) state.SkipWithError("the ping failed");
    }
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PingRoundTrip)->UseRealTime();

// The round trips of one tool call sent again and again; a refusal stops
// the benchmark.
void tool_calls(benchmark::State& state, const std::string& body) {
    auto& s = served();
    for (auto _ : state) {
        auto response = s.exchange(bhttp::verb::post, "/mcp", body);
        if (response.body().find("\"isError\":false") == std::string::npos)
            state.SkipWithError("the call failed");
    }
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A cheap tool call with a text argument that names no document.
void BM_TermInfoRoundTrip(benchmark::State& state) {
    tool_calls(state,
               R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"term_info",)"
               R"("arguments":{"term":"BT-1"}}})");
}
BENCHMARK(BM_TermInfoRoundTrip)->UseRealTime();

// A light tool call that a worker answers (listing the documents of an empty
// session), beside the anchor of the ping, answered where it is read: what
// the hand-off to a worker and back costs.
void BM_LightWorkerCallRoundTrip(benchmark::State& state) {
    tool_calls(state,
               R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_documents",)"
               R"("arguments":{}}})");
}
BENCHMARK(BM_LightWorkerCallRoundTrip)->UseRealTime();

void BM_ToolCallRoundTrip(benchmark::State& state) {
    tool_calls(
        state,
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_formats","arguments":{}}})");
}
BENCHMARK(BM_ToolCallRoundTrip)->UseRealTime();

// A tool call whose arguments hold many keys in one object.
std::string many_keys(std::size_t objects, std::size_t keys) {
    std::string body =
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_formats",)"
        R"("arguments":{)";
    for (std::size_t o = 0; o < objects; ++o) {
        body += fmt::format("{}\"o{}\":{{", o ? "," : "", o);
        for (std::size_t i = 0; i < keys; ++i)
            body += fmt::format("{}\"k{}\":{}", i ? "," : "", i, i);
        body += "}";
    }
    return body + "}}}";
}

// Up to the cap of members the time per key stays flat; beyond it (1,000,000
// keys, 16.8 MB) the request is refused after one pass over its text.
void BM_ManyKeysCall(benchmark::State& state) {
    auto& s = served();
    const auto keys = static_cast<std::size_t>(state.range(0));
    const std::string body = many_keys(1, keys);
    for (auto _ : state) {
        auto response = s.exchange(bhttp::verb::post, "/mcp", body);
        if (response.body().find("unknown field") == std::string::npos &&
            response.body().find("more than") == std::string::npos)
            state.SkipWithError("the call was neither refused nor answered");
    }
    state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_ManyKeysCall)
    ->Arg(10'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A ping on the kept connection while another client's large request (99
// objects of 10,000 keys, 14 MB, within the caps) is read into a value: the
// ping's round trip, beside the anchor of BM_NotFoundRoundTrip.
void BM_PingBesideALargeRequest(benchmark::State& state) {
    auto& s = served();
    const std::string large = many_keys(99, 10'000);
    const std::string ping = R"({"jsonrpc":"2.0","id":3,"method":"ping"})";
    for (auto _ : state) {
        state.PauseTiming();
        asio::io_context context;
        tcp::socket other(context);
        other.connect({asio::ip::address_v4::loopback(), s.listener.port()});
        bhttp::request<bhttp::string_body> request{bhttp::verb::post, "/mcp", 11};
        request.set(bhttp::field::host, s.host);
        request.set(bhttp::field::content_type, "application/json");
        request.set("Mcp-Session-Id", s.session);
        request.body() = large;
        request.prepare_payload();
        bhttp::write(other, request);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state.ResumeTiming();
        auto response = s.exchange(bhttp::verb::post, "/mcp", ping);
        state.PauseTiming();
        if (response.result() != bhttp::status::ok) state.SkipWithError("the ping failed");
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> answer;
        bhttp::read(other, buffer, answer);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PingBesideALargeRequest)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sessions made after `range` sessions were made before (on the same server:
// the counts add up over the arguments).
void BM_SessionsMadeBesideMany(benchmark::State& state) {
    auto& s = served();
    const std::string init = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{)"
                             R"("protocolVersion":"2025-11-25","capabilities":{},)"
                             R"("clientInfo":{"name":"bench","version":"1"}}})";
    const auto kept = s.session;
    s.session.clear();
    for (std::int64_t i = 0; i < state.range(0); ++i) s.exchange(bhttp::verb::post, "/mcp", init);
    for (auto _ : state) s.exchange(bhttp::verb::post, "/mcp", init);
    state.counters["sessions/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    s.session = kept;
}
BENCHMARK(BM_SessionsMadeBesideMany)->Arg(0)->Arg(40'000)->UseRealTime();

// A tool call in a new session after all the sessions made above.
void BM_CallBesideManySessions(benchmark::State& state) {
    auto& s = served();
    const auto kept = s.session;
    s.session.clear();
    auto response = s.exchange(bhttp::verb::post, "/mcp",
                               R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{)"
                               R"("protocolVersion":"2025-11-25","capabilities":{},)"
                               R"("clientInfo":{"name":"bench","version":"1"}}})");
    s.session = std::string(response["Mcp-Session-Id"]);
    const std::string body =
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_formats","arguments":{}}})";
    for (auto _ : state) {
        if (s.exchange(bhttp::verb::post, "/mcp", body).body().find("\"isError\":false") ==
            std::string::npos)
            state.SkipWithError("the call failed");
    }
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    s.session = kept;
}
BENCHMARK(BM_CallBesideManySessions)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
