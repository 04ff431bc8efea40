// Tool calls over one keep-alive loopback connection, beside the anchor of a
// bare 404 round trip on the same server and connection.

#include <benchmark/benchmark.h>

#include <thread>

#include <fmt/format.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <tovik_mcp/http.hpp>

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
        bhttp::request<bhttp::string_body> request{
            method, beast::string_view(target.data(), target.size()), 11};
        request.set(bhttp::field::host, host);
        request.set(bhttp::field::content_type, "application/json");
        request.set(bhttp::field::accept, "application/json, text/event-stream");
        if (!session.empty()) request.set("Mcp-Session-Id", session);
        request.keep_alive(true);
        request.body() = std::move(body);
        request.prepare_payload();
        bhttp::write(socket, request);
        bhttp::response<bhttp::string_body> response;
        bhttp::read(socket, buffer, response);
        return response;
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

void BM_ToolCallRoundTrip(benchmark::State& state) {
    auto& s = served();
    const std::string body =
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_formats","arguments":{}}})";
    for (auto _ : state) {
        auto response = s.exchange(bhttp::verb::post, "/mcp", body);
        if (response.body().find("\"isError\":false") == std::string::npos)
            state.SkipWithError("the call failed");
    }
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ToolCallRoundTrip)->UseRealTime();

// A tool call whose arguments hold many keys: the time per key should stay
// flat from 10,000 to 100,000 keys.
void BM_ManyKeysCall(benchmark::State& state) {
    auto& s = served();
    const auto keys = static_cast<std::size_t>(state.range(0));
    std::string body =
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_formats",)"
        R"("arguments":{)";
    for (std::size_t i = 0; i < keys; ++i) body += fmt::format("{}\"k{}\":{}", i ? "," : "", i, i);
    body += "}}}";
    for (auto _ : state) {
        auto response = s.exchange(bhttp::verb::post, "/mcp", body);
        if (response.body().find("unknown field") == std::string::npos)
            state.SkipWithError("the call was not refused");
    }
    state.SetComplexityN(state.range(0));
    state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_ManyKeysCall)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
