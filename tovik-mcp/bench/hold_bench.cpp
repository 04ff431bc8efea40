// The server's peak memory while four clients send 60 MiB requests at once,
// each a long string in a tool's arguments, beside the anchor of the same
// four clients sending an ordinary call. The server runs in a process of its
// own; the counter is the rise of its peak resident size over its size
// before the requests.

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>
#include <tovik_examples/examples.hpp>
#include <tovik_mcp/http.hpp>

#include <tovik_mcp/testing/exchange.hpp>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using Json = nlohmann::ordered_json;

namespace {

struct Served {
    pid_t child = 0;
    std::uint16_t port = 0;
    std::string session;

    Served() {
        int sent[2];
        if (::pipe(sent) != 0) std::abort();
        child = ::fork();
        if (child == 0) {
            auto listener = *tovik_mcp::http::bind(0);
            const auto bound = listener.port();
            if (::write(sent[1], &bound, sizeof bound) != sizeof bound) std::_Exit(1);
            (void)tovik_mcp::http::serve(
                listener, tovik_mcp::server::Server::sharing(tovik_mcp::root::Roots::unrestricted(),
                                                             nullptr));
            std::_Exit(0);
        }
        if (::read(sent[0], &port, sizeof port) != sizeof port) std::abort();
        session = post(Json{{"jsonrpc", "2.0"},
                            {"id", 1},
                            {"method", "initialize"},
                            {"params",
                             {{"protocolVersion", "2025-11-25"},
                              {"capabilities", Json::object()},
                              {"clientInfo", {{"name", "bench"}, {"version", "1"}}}}}}
                           .dump(),
                       "")
                      .second;
        std::string xml;
        for (const auto& e : tovik_examples::examples())
            if (e.format == "en16931-ubl") xml = std::string(e.xml);
        post(call("open_document", {{"xml", xml}, {"name", "small"}}), session);
    }
    ~Served() {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }

    static std::string call(std::string_view name, Json arguments) {
        return Json{{"jsonrpc", "2.0"},
                    {"id", 2},
                    {"method", "tools/call"},
                    {"params", {{"name", name}, {"arguments", std::move(arguments)}}}}
            .dump();
    }

    // The status and the session of the answer.
    std::pair<unsigned, std::string> post(std::string body, const std::string& id) {
        asio::io_context context;
        tcp::socket socket(context);
        socket.connect({asio::ip::address_v4::loopback(), port});
        beast::flat_buffer buffer;
        const auto response =
            tovik_mcp::testing::exchange(socket, buffer, fmt::format("127.0.0.1:{}", port), id,
                                         bhttp::verb::post, "/mcp", std::move(body));
        return {response.result_int(), std::string(response["Mcp-Session-Id"])};
    }
};

Served& served() {
    static Served instance;
    return instance;
}

double status_mb(pid_t pid, std::string_view field) {
    std::ifstream status(fmt::format("/proc/{}/status", pid));
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field)) return std::stod(line.substr(field.size())) / 1024.0;
    return 0;
}

constexpr int CLIENTS = 4;

void four_at_once(benchmark::State& state, const std::string& body) {
    auto& s = served();
    std::size_t refused = 0;
    double rise = 0;
    for (auto _ : state) {
        const auto before = status_mb(s.child, "VmRSS:");
        // The peak counts from here.
        std::ofstream(fmt::format("/proc/{}/clear_refs", s.child)) << "5";
        std::vector<std::thread> clients;
        std::vector<unsigned> statuses(CLIENTS);
        for (int i = 0; i < CLIENTS; ++i)
            clients.emplace_back([&, i] { statuses[i] = s.post(body, s.session).first; });
        for (auto& t : clients) t.join();
        for (auto status : statuses) refused += status != 200;
        rise = std::max(rise, status_mb(s.child, "VmHWM:") - before);
    }
    state.counters["peak_rise_MB"] = rise;
    state.counters["refused"] = static_cast<double>(refused);
    state.counters["body_MB"] = static_cast<double>(body.size()) / (1 << 20);
}

const std::string& long_text() {
    static const std::string text(std::size_t{60} << 20, 'x');
    return text;
}

void BM_FourOrdinaryCalls(benchmark::State& state) {
    four_at_once(state, Served::call("read_field", {{"document", "small"}, {"term", "BT-1"}}));
}
BENCHMARK(BM_FourOrdinaryCalls)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A term no invoice has, cited in the refusal.
void BM_FourLongTerms(benchmark::State& state) {
    four_at_once(state, Served::call("read_field", {{"document", "small"}, {"term", long_text()}}));
}
BENCHMARK(BM_FourLongTerms)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A document name no document has: it is looked up as a name and a path.
void BM_FourLongDocumentNames(benchmark::State& state) {
    four_at_once(state, Served::call("add_note", {{"document", long_text()}, {"note", "n"}}));
}
BENCHMARK(BM_FourLongDocumentNames)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
