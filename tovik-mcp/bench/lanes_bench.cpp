// A light call on a small invoice beside four clients that run commands on
// texts just under the large ones (7.9 MiB), each on its own connection,
// beside the anchor of the same light call alone on the same server. Percentiles of the
// light call and the server's peak memory are the counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>
#include <tovik_common/large.hpp>
#include <tovik_examples/examples.hpp>
#include <tovik_mcp/http.hpp>

#include <tovik_mcp/testing/exchange.hpp>
#include <tovik_validation_verify/verify.hpp>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using Json = nlohmann::ordered_json;

namespace {

std::string example() {
    for (const auto& e : tovik_examples::examples())
        if (e.format == "en16931-ubl") return std::string(e.xml);
    return {};
}

// The example with its line repeated until the text is about `bytes`.
std::string of_size(std::size_t bytes) {
    const auto xml = example();
    const std::string_view close = "</cac:InvoiceLine>";
    const auto begin = xml.find("<cac:InvoiceLine>");
    const auto end = xml.find(close) + close.size();
    const auto line = xml.substr(begin, end - begin);
    std::string lines;
    while (xml.size() + lines.size() + line.size() < bytes) lines += line;
    return xml.substr(0, begin) + lines + xml.substr(end);
}

// One client on its own keep-alive connection.
struct Client {
    asio::io_context context;
    tcp::socket socket{context};
    beast::flat_buffer buffer;
    std::string host, session;

    explicit Client(std::uint16_t port) : host(fmt::format("127.0.0.1:{}", port)) {
        socket.connect({asio::ip::address_v4::loopback(), port});
        auto response = post(Json{{"jsonrpc", "2.0"},
                                  {"id", 1},
                                  {"method", "initialize"},
                                  {"params",
                                   {{"protocolVersion", "2025-11-25"},
                                    {"capabilities", Json::object()},
                                    {"clientInfo", {{"name", "bench"}, {"version", "1"}}}}}}
                                 .dump());
        session = std::string(response["Mcp-Session-Id"]);
    }

    bhttp::response<bhttp::string_body> post(std::string body) {
        return tovik_mcp::testing::exchange(socket, buffer, host, session, bhttp::verb::post,
                                            "/mcp", std::move(body));
    }

    std::string call(std::string_view name, Json arguments) {
        return post(Json{{"jsonrpc", "2.0"},
                         {"id", 2},
                         {"method", "tools/call"},
                         {"params", {{"name", name}, {"arguments", std::move(arguments)}}}}
                        .dump())
            .body();
    }
};

constexpr int HEAVY = 4;

struct Served {
    tovik_mcp::http::Listener listener = *tovik_mcp::http::bind(0);
    std::thread thread;

    Served() {
        tovik_validation_verify::install();
        auto server =
            tovik_mcp::server::Server::sharing(tovik_mcp::root::Roots::unrestricted(), nullptr);
        thread = std::thread([this, server] { (void)tovik_mcp::http::serve(listener, server); });
        Client opener(listener.port());
        opener.call("open_document", {{"xml", example()}, {"name", "small"}});
        const auto big = of_size(tovik_common::large::LARGE - (std::size_t{100} << 10));
        for (int i = 0; i < HEAVY; ++i)
            opener.call("open_document", {{"xml", big}, {"name", fmt::format("big-{}", i)}});
    }
    ~Served() {
        listener.stop();
        thread.join();
    }
};

Served& served() {
    static Served instance;
    return instance;
}

// The peak resident size of the process so far, in MB.
double peak_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void light_calls(benchmark::State& state, bool beside) {
    auto& s = served();
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> heavy_done{0};
    std::vector<std::thread> heavy;
    if (beside)
        for (int i = 0; i < HEAVY; ++i)
            heavy.emplace_back([&, i] {
                Client client(s.listener.port());
                const auto name = fmt::format("big-{}", i);
                while (!stop) {
                    // A command on a big text (about a second here): once weighed
                    // light, four of them took every light worker.
                    client.call("add_note", {{"document", name}, {"note", "beside"}});
                    ++heavy_done;
                }
            });
    Client client(s.listener.port());
    if (beside) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<double> took;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto body = client.call("read_field", {{"document", "small"}, {"term", "BT-1"}});
        const auto end = std::chrono::steady_clock::now();
        if (body.find(R"("isError":false)") == std::string::npos) state.SkipWithError("refused");
        took.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop = true;
    for (auto& t : heavy) t.join();
    std::sort(took.begin(), took.end());
    state.counters["p50_ms"] = took[took.size() / 2];
    state.counters["p95_ms"] = took[took.size() * 95 / 100];
    state.counters["max_ms"] = took.back();
    state.counters["heavy_calls"] = static_cast<double>(heavy_done.load());
    state.counters["peak_MB"] = peak_mb();
}

void BM_LightCallAlone(benchmark::State& state) { light_calls(state, false); }
BENCHMARK(BM_LightCallAlone)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LightCallBesideFourOnBigTexts(benchmark::State& state) { light_calls(state, true); }
BENCHMARK(BM_LightCallBesideFourOnBigTexts)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
