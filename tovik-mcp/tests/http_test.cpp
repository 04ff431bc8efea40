#include <tovik_mcp/http.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <fmt/format.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>
#include <tovik_examples/examples.hpp>

#include "mcp.hpp"
#include "text.hpp"
#include "tools_fixture.hpp"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using Json = nlohmann::ordered_json;

namespace {

struct Sent {
    bhttp::verb method = bhttp::verb::post;
    std::string body{};
    std::string host{};  // empty: 127.0.0.1:PORT
    std::string origin{};
    std::string session{};
    std::string target = "/mcp";
    std::string content_type = "application/json";               // empty: not sent
    std::string accept = "application/json, text/event-stream";  // empty: not sent
    std::size_t filler = 0;                                      // the size of more header fields
};

struct Received {
    unsigned status = 0;
    std::string body;
    std::string session;
    std::string type;
};

// One endpoint on a port of the system's choice, served on its own thread.
struct Endpoint : ::testing::Test {
    std::optional<tovik_mcp::http::Listener> listener;
    std::optional<tovik_mcp::server::Server> server;
    std::thread thread;
    // How far the sessions' clock runs ahead of the steady clock.
    std::atomic<std::chrono::minutes> ahead{std::chrono::minutes(0)};
    tovik_mcp::http::Limits limits;

    void SetUp() override {
        auto bound = tovik_mcp::http::bind(0);
        ASSERT_TRUE(bound.has_value()) << bound.error();
        listener.emplace(std::move(*bound));
        server.emplace(tovik_mcp::server::Server::sharing(tovik_mcp::root::Roots::of({}), nullptr));
        limits.now = [this] { return std::chrono::steady_clock::now() + ahead.load(); };
        thread = std::thread([this] { (void)tovik_mcp::http::serve(*listener, *server, limits); });
    }
    void TearDown() override {
        listener->stop();
        thread.join();
    }

    std::uint16_t port() const { return listener->port(); }

    Received send(const Sent& sent) {
        asio::io_context context;
        tcp::socket socket(context);
        socket.connect({asio::ip::address_v4::loopback(), port()});
        bhttp::request<bhttp::string_body> request{sent.method, sent.target, 11};
        request.set(bhttp::field::host,
                    sent.host.empty() ? fmt::format("127.0.0.1:{}", port()) : sent.host);
        if (!sent.content_type.empty()) request.set(bhttp::field::content_type, sent.content_type);
        if (!sent.accept.empty()) request.set(bhttp::field::accept, sent.accept);
        // One field's value is at most 64 KiB here: the filler comes in pieces.
        for (std::size_t at = 0, n = 0; at < sent.filler; at += 10'000, ++n)
            request.set(fmt::format("X-Filler-{}", n),
                        std::string(std::min<std::size_t>(10'000, sent.filler - at), 'f'));
        if (!sent.origin.empty()) request.set(bhttp::field::origin, sent.origin);
        if (!sent.session.empty()) request.set("Mcp-Session-Id", sent.session);
        request.body() = sent.body;
        request.prepare_payload();
        beast::error_code ec;
        bhttp::write(socket, request, ec);
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> response;
        bhttp::read(socket, buffer, response, ec);
        return {response.result_int(), response.body(), std::string(response["Mcp-Session-Id"]),
                std::string(response[bhttp::field::content_type])};
    }

    std::string initialize() {
        auto got = send({.body = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{)"
                                 R"("protocolVersion":"2025-06-18","capabilities":{},)"
                                 R"("clientInfo":{"name":"t","version":"1"}}})"});
        EXPECT_EQ(got.status, 200u);
        EXPECT_EQ(Json::parse(got.body)["result"]["protocolVersion"], "2025-06-18");
        EXPECT_FALSE(got.session.empty());
        return got.session;
    }

    Json call(const std::string& session, std::string_view name, const Json& arguments) {
        Json request = {{"jsonrpc", "2.0"},
                        {"id", 2},
                        {"method", "tools/call"},
                        {"params", {{"name", name}, {"arguments", arguments}}}};
        return Json::parse(send({.body = request.dump(), .session = session}).body);
    }
};

}  // namespace

TEST_F(Endpoint, ForeignHostOrOriginIsForbidden) {
    auto p = port();
    struct Case {
        std::string host, origin;
        unsigned status;
    } cases[] = {
        {"evil.example", "", 403},
        {fmt::format("evil.example:{}", p), "", 403},
        {fmt::format("127.0.0.1:{}", p + 1), "", 403},
        {"127.0.0.1", "", 403},
        {fmt::format("localhost:{}", p), "", 200},
        {fmt::format("LOCALHOST:{}", p), "", 200},
        {fmt::format("127.0.0.1:{}", p), "http://evil.example", 403},
        {fmt::format("127.0.0.1:{}", p), fmt::format("http://127.0.0.1:{}.evil.example", p), 403},
        {fmt::format("127.0.0.1:{}", p), "null", 403},
        {fmt::format("127.0.0.1:{}", p), fmt::format("https://localhost:{}", p), 403},
        {fmt::format("127.0.0.1:{}", p), fmt::format("http://localhost:{}", p), 200},
        {fmt::format("127.0.0.1:{}", p), fmt::format("http://127.0.0.1:{}", p), 200},
    };
    auto body =
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})";
    for (const auto& c : cases)
        EXPECT_EQ(send({.body = body, .host = c.host, .origin = c.origin}).status, c.status)
            << c.host << " " << c.origin;
}

TEST_F(Endpoint, ASecondBindReportsTheAddressInUse) {
    auto second = tovik_mcp::http::bind(port());
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(), "Address already in use");
    EXPECT_EQ(tovik_mcp::http::url(), "http://127.0.0.1:16931/mcp");
}

TEST_F(Endpoint, TransportAnswersAndItsErrors) {
    auto session = initialize();
    struct Case {
        Sent sent;
        unsigned status;
        std::optional<int> code;
    } cases[] = {
        {{.body = "{\"jsonrpc\":"}, 400, tovik_mcp::server::PARSE_ERROR},
        {{.body = "[]"}, 400, tovik_mcp::server::INVALID_REQUEST},
        {{.body = R"({"jsonrpc":"2.0","id":3,"method":"ping"})"},
         400,
         tovik_mcp::server::INVALID_REQUEST},  // no session
        {{.body = R"({"jsonrpc":"2.0","id":3,"method":"ping"})", .session = "unknown"},
         404,
         tovik_mcp::server::INVALID_REQUEST},
        {{.body = R"({"jsonrpc":"2.0","id":3,"method":"ping"})", .session = session},
         200,
         std::nullopt},
        {{.body = R"({"jsonrpc":"2.0","id":3,"method":"prompts/list"})", .session = session},
         200,
         tovik_mcp::server::METHOD_NOT_FOUND},
        {{.body = R"({"jsonrpc":"2.0","method":"notifications/initialized"})", .session = session},
         202,
         std::nullopt},
        {{.method = bhttp::verb::get, .session = session}, 405, std::nullopt},
        {{.target = "/other"}, 404, std::nullopt},
        {{.method = bhttp::verb::delete_, .session = session}, 200, std::nullopt},
        {{.body = R"({"jsonrpc":"2.0","id":3,"method":"ping"})", .session = session},
         404,
         tovik_mcp::server::INVALID_REQUEST},  // ended by DELETE
    };
    for (const auto& c : cases) {
        auto got = send(c.sent);
        EXPECT_EQ(got.status, c.status) << c.sent.body;
        if (c.code) {
            EXPECT_EQ(Json::parse(got.body)["error"]["code"], *c.code) << c.sent.body;
        }
    }
}

TEST_F(Endpoint, RequestsOfTheWrongShapeAreRefusedWithTheirStatus) {
    auto session = initialize();
    const std::string ping = R"({"jsonrpc":"2.0","id":3,"method":"ping"})";
    struct Case {
        Sent sent;
        unsigned status;
        std::optional<int> code;
    } cases[] = {
        {{.body = R"({"jsonrpc":"2.0","id":{"a":1},"method":"ping"})", .session = session},
         400,
         tovik_mcp::server::INVALID_REQUEST},
        {{.body = R"({"jsonrpc":"2.0","id":[1],"method":"ping"})", .session = session},
         400,
         tovik_mcp::server::INVALID_REQUEST},
        {{.body = R"({"jsonrpc":"2.0","id":{},"method":"notifications/initialized"})",
          .session = session},
         400,
         tovik_mcp::server::INVALID_REQUEST},
        {{.body = R"({"jsonrpc":"2.0","id":"x","method":"ping"})", .session = session},
         200,
         std::nullopt},
        {{.body = ping, .session = session, .content_type = "text/plain"}, 415, std::nullopt},
        {{.body = ping, .session = session, .content_type = "application/x-www-form-urlencoded"},
         415,
         std::nullopt},
        {{.body = ping, .session = session, .content_type = ""}, 415, std::nullopt},
        {{.body = ping, .session = session, .content_type = "Application/JSON; charset=utf-8"},
         200,
         std::nullopt},
        {{.body = ping, .session = session, .accept = "text/html"}, 406, std::nullopt},
        {{.body = ping, .session = session, .accept = "text/html, image/png;q=0.5"},
         406,
         std::nullopt},
        {{.body = ping, .session = session, .accept = "text/html, application/json;q=0.9"},
         200,
         std::nullopt},
        {{.body = ping, .session = session, .accept = "text/event-stream"}, 200, std::nullopt},
        {{.body = ping, .session = session, .accept = "*/*"}, 200, std::nullopt},
        {{.body = ping, .session = session, .accept = ""}, 200, std::nullopt},
        {{.body = ping, .session = session, .filler = 100'000}, 431, std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = send(c.sent);
        EXPECT_EQ(got.status, c.status) << c.sent.body << " " << c.sent.content_type << " "
                                        << c.sent.accept << " " << c.sent.filler;
        if (c.code) {
            EXPECT_EQ(Json::parse(got.body)["error"]["code"], *c.code) << c.sent.body;
        }
    }
}

TEST_F(Endpoint, ASessionIdleForAnHourEnds) {
    using std::chrono::minutes;
    const std::string ping = R"({"jsonrpc":"2.0","id":3,"method":"ping"})";
    auto used = initialize();
    auto left = initialize();
    struct Step {
        minutes ahead;
        unsigned used, left;  // the status of a ping in each session; 0: not sent
    } steps[] = {
        {minutes(59), 200, 0},
        {minutes(118), 200, 0},  // 59 minutes after its last use
        {minutes(119), 0, 404},  // 119 minutes without a request
        {minutes(178), 404, 0},  // 60 minutes after its last use
    };
    for (const auto& step : steps) {
        ahead = step.ahead;
        if (step.used != 0) {
            EXPECT_EQ(send({.body = ping, .session = used}).status, step.used)
                << step.ahead.count();
        }
        if (step.left != 0) {
            EXPECT_EQ(send({.body = ping, .session = left}).status, step.left)
                << step.ahead.count();
        }
    }
    EXPECT_EQ(send({.method = bhttp::verb::delete_, .session = used}).status, 404u);
    EXPECT_EQ(send({.body = ping, .session = initialize()}).status, 200u);
}

namespace {

struct ShortLimits : Endpoint {
    ShortLimits() {
        limits.idle = std::chrono::milliseconds(300);
        limits.header = std::chrono::milliseconds(300);
        limits.body = std::chrono::milliseconds(300);
    }
};

}  // namespace

TEST_F(ShortLimits, ConnectionsThatSendTooSlowlyAreClosed) {
    const std::string head = fmt::format(
        "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nContent-Type: application/json\r\n"
        "Content-Length: 40\r\n\r\n",
        port());
    struct Case {
        std::string sent;  // then nothing more
        bool answered;
    } cases[] = {
        {"", false},                                                        // idle from the start
        {"POST /mcp HTTP/1.1\r\nHost: 127", false},                         // a header that stops
        {head + R"({"jsonrpc":"2.0",)", false},                             // a body that stops
        {head + R"({"jsonrpc":"2.0","id":1,"method":"x"})" + "   ", true},  // all 40 bytes
    };
    for (const auto& c : cases) {
        asio::io_context context;
        tcp::socket socket(context);
        socket.connect({asio::ip::address_v4::loopback(), port()});
        asio::write(socket, asio::buffer(c.sent));
        // Read until the server closes; a generous guard keeps a wrong server from hanging the
        // test.
        timeval guard{10, 0};
        setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
        std::string got;
        beast::error_code ec;
        char chunk[4096];
        std::size_t n = 0;
        while ((n = socket.read_some(asio::buffer(chunk), ec)) > 0 || !ec) got.append(chunk, n);
        EXPECT_EQ(ec, asio::error::eof) << c.sent << ": " << ec.message();
        EXPECT_EQ(got.starts_with("HTTP/1.1 "), c.answered) << c.sent << ": " << got;
    }
}

TEST_F(Endpoint, BodiesAboveTheCapsAreRefused) {
    auto got = send({.body = std::string(tovik_mcp::http::BODY_LIMIT + 1, ' ')});
    EXPECT_EQ(got.status, 413u);
    auto session = initialize();
    auto nested = [](std::size_t n) {
        return R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_formats",)"
               R"("arguments":{"a":")" +
               std::string(100, '[') + R"(","b":)" + std::string(n, '[') + std::string(n, ']') +
               "}}}";
    };
    auto deep = send({.body = nested(300000), .session = session});
    EXPECT_EQ(deep.status, 400u);
    EXPECT_EQ(Json::parse(deep.body)["error"]["message"],
              "Invalid Request: nested deeper than 64 levels");
    // Brackets inside strings do not count; 61 levels plus the request's own three pass.
    EXPECT_EQ(send({.body = nested(62), .session = session}).status, 400u);
    auto allowed = send({.body = nested(61), .session = session});
    EXPECT_EQ(allowed.status, 200u);
    EXPECT_EQ(Json::parse(allowed.body)["result"]["content"][0]["text"],
              "list_formats: unknown field `a`, expected no fields");
}

TEST_F(Endpoint, ClientsShareOneSession) {
    std::string text;
    for (const auto& example : tovik_examples::examples())
        if (example.format == "en16931-ubl") text = example.xml;
    tovik_mcp::server::session_of(*server).open(text, std::nullopt, "shared");
    auto first = initialize();
    auto second = initialize();
    ASSERT_NE(first, second);
    auto a = call(first, "set_invoice_number", {{"document", "shared"}, {"number", "A-1"}});
    auto b = call(second, "set_invoice_number", {{"document", "shared"}, {"number", "B-2"}});
    ASSERT_EQ(a["result"]["isError"], false) << a.dump();
    ASSERT_EQ(b["result"]["isError"], false) << b.dump();
    EXPECT_EQ(a["result"]["content"][0]["text"].get<std::string>().rfind("#1 ", 0), 0u);
    EXPECT_EQ(b["result"]["content"][0]["text"].get<std::string>().rfind("#2 ", 0), 0u);
}

// A number too large for a double is still valid JSON: the tool it is meant
// for refuses it, while a text that is no JSON stays a parse error.
TEST_F(Endpoint, NumbersBeyondADoubleReachTheTool) {
    std::string text;
    for (const auto& example : tovik_examples::examples())
        if (example.format == "en16931-ubl") text = example.xml;
    tovik_mcp::server::session_of(*server).open(text, std::nullopt, "d");
    auto session = initialize();
    const std::string digits = "1" + std::string(9'999, '0');
    struct Case {
        std::string quantity;  // as it stands in the body
        std::string refusal;   // empty: no JSON
    };
    const Case cases[] = {
        {"1E+999999", "BT-129 is too large to work out: 1E+999999"},
        {"-1e999999", "BT-129 is too large to work out: -1e999999"},
        {digits, R"(BT-129 is too large to work out: "1000000000)"},
        {"[" + digits + "]", "set_line_quantity: `quantity` takes a text, not "},
        {"01E+999999", ""},
        {"1E+999999 1", ""},
        {"1E+999999,}", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity.substr(0, 40));
        auto got = send(
            {.body = R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":)"
                     R"("set_line_quantity","arguments":{"document":"d","line":"1","quantity":)" +
                     c.quantity + "}}}",
             .session = session});
        auto answer = Json::parse(got.body);
        if (c.refusal.empty()) {
            EXPECT_EQ(got.status, 400u);
            EXPECT_EQ(answer["error"]["code"], -32700) << got.body.substr(0, 200);
            continue;
        }
        ASSERT_EQ(got.status, 200u) << got.body.substr(0, 200);
        EXPECT_EQ(answer["result"]["isError"], true);
        const auto said = answer["result"]["content"][0]["text"].get<std::string>();
        EXPECT_NE(said.find(c.refusal), std::string::npos) << said.substr(0, 200);
    }
}

TEST(Result, RefusalsImagesAndStructuredContent) {
    using tovik_mcp::tools::Reply;
    EXPECT_EQ(tovik_mcp::server::result_of(std::unexpected(std::string("no"))).dump(),
              R"({"content":[{"type":"text","text":"no"}],"isError":true})");
    Reply reply{"page 1", tovik_mcp::tools::Image{"\x89PNG", "image/png"}, Json{{"page", 0}}};
    EXPECT_EQ(tovik_mcp::server::result_of(reply).dump(),
              R"({"content":[{"type":"text","text":"page 1"},{"type":"image","data":"iVBORw==",)"
              R"("mimeType":"image/png"}],"structuredContent":{"page":0},"isError":false})");
}

// A call's message carries its data as the JSON text it was measured as: the
// same bytes as the whole result written at once, the data last before
// `isError`, and none on a refusal.
TEST(Result, ACallsMessageIsItsResultWrittenOnce) {
    auto server = tovik_mcp::server::Server::sharing(tovik_mcp::root::Roots::of({}), nullptr);
    auto& session = tovik_mcp::server::session_of(server);
    const struct {
        std::string_view tool;
        Json arguments;
        bool data;
    } cases[] = {
        {"list_formats", Json::object(), true},
        {"term_info", Json{{"term", "BT-1"}}, true},
        {"term_info", Json{{"term", "BT-1\u00e4\"quoted\""}}, false},
        {"server_info", Json(nullptr), true},
    };
    for (const auto& c : cases) {
        const auto sent = tovik_mcp::server::call_tool(server, c.tool, c.arguments, 5);
        const Json whole = {{"jsonrpc", "2.0"},
                            {"id", 5},
                            {"result", tovik_mcp::server::result_of(
                                           tovik_mcp::tools::call(session, c.tool, c.arguments))}};
        EXPECT_EQ(sent, tovik_mcp::server::text_of(whole)) << c.tool;
        EXPECT_EQ(whole["result"].contains("structuredContent"), c.data) << c.tool;
    }
}

namespace {

// Tabs whose first listing fails as no correct window would.
class Faulty final : public tovik_mcp::tabs::Tabs {
  public:
    std::vector<tovik_mcp::tabs::Tab> open() override {
        if (calls_++ == 0) throw std::runtime_error("the listing fell over");
        return {};
    }
    std::optional<tovik_mcp::tabs::Ran> run(std::uint64_t, tovik_commands::meta::Meta) override {
        return std::nullopt;
    }

  private:
    int calls_ = 0;
};

}  // namespace

TEST(Call, AnAbnormalEndAnswersThatCallAndTheSessionKeepsServing) {
    auto server = tovik_mcp::server::Server::sharing(tovik_mcp::root::Roots::of({}),
                                                     std::make_shared<Faulty>());
    auto failed = tovik_mcp::server::call_tool(server, "server_info", std::nullopt, 7);
    EXPECT_EQ(
        failed,
        R"({"jsonrpc":"2.0","id":7,"error":{"code":-32603,"message":"the call failed: the listing fell over"}})");
    auto next = Json::parse(tovik_mcp::server::call_tool(server, "server_info", std::nullopt, 8));
    ASSERT_TRUE(next.contains("result")) << next.dump();
    EXPECT_EQ(next["result"]["isError"], false);
}

TEST(Serving, ReportsBoundThenStoppedOrTheBindFailure) {
    std::vector<tovik_mcp::http::Status> reports;
    tovik_mcp::http::serving(
        0, [&](tovik_mcp::http::Status status) { reports.push_back(status); }, nullptr,
        [](const tovik_mcp::http::Listener& listener) { listener.stop(); });
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].has_value());
    EXPECT_EQ(reports[1].error(), "the service has stopped");

    auto taken = tovik_mcp::http::bind(0);
    ASSERT_TRUE(taken.has_value());
    reports.clear();
    tovik_mcp::http::serving(
        taken->port(), [&](tovik_mcp::http::Status status) { reports.push_back(status); }, nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].error(), "Address already in use");
}

// A second window finds the port taken: it says so once and serves as soon
// as the first one lets the port go.
TEST(Serving, ATakenPortIsTriedAgainAndServedOnceFree) {
    auto taken = tovik_mcp::http::bind(0);
    ASSERT_TRUE(taken.has_value());
    const std::uint16_t port = taken->port();
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<tovik_mcp::http::Status> reports;
    std::thread second([&] {
        tovik_mcp::http::serving(
            port,
            [&](tovik_mcp::http::Status status) {
                std::lock_guard lock(mutex);
                reports.push_back(std::move(status));
                changed.notify_all();
            },
            nullptr, [](const tovik_mcp::http::Listener& listener) { listener.stop(); },
            std::chrono::milliseconds(50));
    });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return !reports.empty(); }));
    }
    // Trying again and again is reported once.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].error(), "Address already in use");
    }
    taken = std::unexpected(std::string("let go"));
    second.join();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_TRUE(reports[1].has_value()) << "served once the port was free";
    EXPECT_EQ(reports[2].error(), "the service has stopped");
}

// Programs the window starts (the typesetting process) must not inherit the
// listening socket: the port would stay taken after the window closes.
TEST(Serving, AChildProcessDoesNotKeepThePort) {
    std::uint16_t port = 0;
    {
        auto listener = tovik_mcp::http::bind(0);
        ASSERT_TRUE(listener.has_value());
        port = listener->port();
        ASSERT_EQ(std::system("sleep 3 >/dev/null 2>&1 &"), 0);
    }
    auto again = tovik_mcp::http::bind(port);
    EXPECT_TRUE(again.has_value()) << again.error();
}

namespace {

// A tool call whose arguments hold `objects` objects of `members` members.
std::string wide_call(std::size_t objects, std::size_t members) {
    std::string body =
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_formats",)"
        R"("arguments":{)";
    for (std::size_t o = 0; o < objects; ++o) {
        body += fmt::format("{}\"o{}\":{{", o ? "," : "", o);
        for (std::size_t i = 0; i < members; ++i)
            body += fmt::format("{}\"k{}\":{}", i ? "," : "", i, i);
        body += "}";
    }
    return body + "}}}";
}

// A tool call with one array of `items` items in its arguments.
std::string long_call(std::size_t items) {
    std::string body =
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_formats",)"
        R"("arguments":{"a":[)";
    for (std::size_t i = 0; i < items; ++i) body += i ? ",0" : "0";
    return body + "]}}}";
}

}  // namespace

// Too many members in one object or array, or too many values in all, are
// refused before the request is built; up to the caps it is answered.
TEST_F(Endpoint, RequestsWiderThanTheCapsAreRefusedBeforeTheyAreBuilt) {
    using tovik_mcp::http::MAX_ITEMS;
    using tovik_mcp::http::MAX_MEMBERS;
    auto session = initialize();
    struct Case {
        std::string body;
        std::string refusal;  // or, when answered, the first argument refused by the tool
    } cases[] = {
        {wide_call(1, MAX_MEMBERS + 1), "Invalid Request: an object has more than 10000 members"},
        {wide_call(1, MAX_MEMBERS), "o0"},
        {long_call(MAX_ITEMS + 1), "Invalid Request: an array has more than 100000 items"},
        {long_call(MAX_ITEMS), "a"},
        {wide_call(101, MAX_MEMBERS - 100), "Invalid Request: more than 1000000 values"},
        {R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_formats",)"
         R"("arguments":{"a":[[],{},"[,,,]",[[]]],"b":{}}}})",
         "a"},
    };
    for (const auto& c : cases) {
        auto got = send({.body = c.body, .session = session});
        auto answer = Json::parse(got.body);
        if (!c.refusal.starts_with("Invalid Request")) {
            EXPECT_EQ(got.status, 200u) << c.body.size();
            EXPECT_EQ(
                answer["result"]["content"][0]["text"],
                fmt::format("list_formats: unknown field `{}`, expected no fields", c.refusal))
                << c.body.size();
        } else {
            EXPECT_EQ(got.status, 400u) << c.body.size();
            EXPECT_EQ(answer["error"]["code"], tovik_mcp::server::INVALID_REQUEST);
            EXPECT_EQ(answer["error"]["message"], c.refusal);
            EXPECT_TRUE(answer["id"].is_null());
        }
    }
}

// While a large request is read into a value, another client is answered.
TEST_F(Endpoint, ALargeRequestDoesNotHoldAnotherClient) {
    auto session = initialize();
    bhttp::request<bhttp::string_body> large{bhttp::verb::post, "/mcp", 11};
    large.set(bhttp::field::host, fmt::format("127.0.0.1:{}", port()));
    large.set(bhttp::field::content_type, "application/json");
    large.set("Mcp-Session-Id", session);
    large.body() = wide_call(99, tovik_mcp::http::MAX_MEMBERS);
    large.prepare_payload();
    asio::io_context context;
    tcp::socket socket(context);
    socket.connect({asio::ip::address_v4::loopback(), port()});
    bhttp::write(socket, large);
    // The whole body is sent; the server reads its end and starts on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::atomic<bool> pinged{false};
    std::thread pinger([&] {
        auto ping =
            send({.body = R"({"jsonrpc":"2.0","id":3,"method":"ping"})", .session = session});
        EXPECT_EQ(ping.status, 200u);
        pinged = true;
    });
    beast::flat_buffer buffer;
    bhttp::response<bhttp::string_body> answer;
    bhttp::read(socket, buffer, answer);
    const bool ping_first = pinged.load();
    pinger.join();
    EXPECT_EQ(answer.result_int(), 200u);
    EXPECT_TRUE(ping_first) << "the ping waited for the large request";
}

namespace {

// A connection that sent some bytes and reads what the server answers.
struct Raw {
    asio::io_context context;
    tcp::socket socket{context};
    explicit Raw(std::uint16_t port, std::string_view sent) {
        socket.connect({asio::ip::address_v4::loopback(), port});
        timeval guard{5, 0};
        setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
        send(sent);
    }
    void send(std::string_view more) {
        beast::error_code ec;
        asio::write(socket, asio::buffer(more), ec);
    }
    // The status of the answer, 0 when none came within the guard.
    unsigned status() {
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> answer;
        beast::error_code ec;
        bhttp::read(socket, buffer, answer, ec);
        return ec ? 0 : answer.result_int();
    }
};

std::string head_of(std::uint16_t port, std::string_view session, std::size_t length) {
    return fmt::format(
        "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nContent-Type: application/json\r\n"
        "Mcp-Session-Id: {}\r\nContent-Length: {}\r\n\r\n",
        port, session, length);
}

}  // namespace

// A head that the server refuses is answered at once, before its body comes:
// its announced length holds nothing. A framing the server cannot read is
// answered too, with why.
TEST_F(Endpoint, RequestsAreJudgedByTheirHead) {
    auto session = initialize();
    const auto p = port();
    const auto host = fmt::format("Host: 127.0.0.1:{}\r\nContent-Type: application/json\r\n", p);
    struct Case {
        std::string sent;
        unsigned status;
    } cases[] = {
        {fmt::format("POST /mcp HTTP/1.1\r\nHost: evil.example\r\nMcp-Session-Id: {}\r\n"
                     "Content-Type: application/json\r\nContent-Length: 60000000\r\n\r\n",
                     session),
         403},
        {fmt::format("POST /mcp HTTP/1.1\r\n{}Origin: http://evil.example\r\n"
                     "Mcp-Session-Id: {}\r\nContent-Length: 60000000\r\n\r\n",
                     host, session),
         403},
        {fmt::format("POST /other HTTP/1.1\r\n{}Mcp-Session-Id: {}\r\n"
                     "Content-Length: 60000000\r\n\r\n",
                     host, session),
         404},
        {fmt::format("PUT /mcp HTTP/1.1\r\n{}Content-Length: 60000000\r\n\r\n", host), 405},
        {fmt::format("POST /mcp HTTP/1.1\r\n{}Content-Length: 60000000\r\n\r\n", host), 400},
        {fmt::format("POST /mcp HTTP/1.1\r\n{}Mcp-Session-Id: 0123\r\n"
                     "Content-Length: 60000000\r\n\r\n",
                     host),
         404},
        {fmt::format("POST /mcp HTTP/1.1\r\n{}Mcp-Session-Id: {}\r\n"
                     "Transfer-Encoding: gzip, chunked\r\n\r\n",
                     host, session),
         501},
        {fmt::format("POST /mcp HTTP/1.1\r\n{}Mcp-Session-Id: {}\r\n"
                     "Transfer-Encoding: chunked\r\nContent-Length: 10\r\n\r\n",
                     host, session),
         400},
        {fmt::format("POST /mcp HTTP/1.1\r\n{}Mcp-Session-Id: {}\r\n"
                     "Content-Length: 10\r\nTransfer-Encoding: chunked\r\n\r\n",
                     host, session),
         400},
        {fmt::format("POST /mcp HTTP/1.1\r\n{}Content-Length: -1\r\n\r\n", host), 400},
        {fmt::format("POST /mcp HTTP/1.1\r\n{}Content-Length: 12345678901234567890123\r\n\r\n",
                     host),
         400},
        {fmt::format("POST /mcp HTTP/1.1\r\n{}Mcp-Session-Id: {}\r\n"
                     "Transfer-Encoding: chunked\r\n\r\nfffffffffffffffffffff\r\nx",
                     host, session),
         400},
        {fmt::format("POST /mcp HTTP/1.1\r\n{}Mcp-Session-Id: {}\r\n"
                     "Transfer-Encoding: chunked\r\n\r\n-5\r\nx",
                     host, session),
         400},
    };
    for (const auto& c : cases) {
        Raw raw(p, c.sent);
        EXPECT_EQ(raw.status(), c.status) << c.sent;
    }
}

namespace {

struct SmallHold : Endpoint {
    SmallHold() { limits.held_bodies = 1 << 20; }
};

}  // namespace

// Large bodies count against the server's hold by the bytes that arrived: a
// head that announces a large body holds nothing, and when the hold is full
// the body that moved the least recently is closed for a newcomer. One
// connection's body takes at most a quarter of the hold.
TEST_F(SmallHold, AFullHoldClosesTheBodyThatMovedLeastRecently) {
    auto session = initialize();
    const std::string body = R"({"jsonrpc":"2.0","id":3,"method":"ping","params":{"p":")" +
                             std::string(200'000, 'x') + R"("}})";
    std::vector<std::unique_ptr<Raw>> heads;
    for (int i = 0; i < 8; ++i)
        heads.push_back(std::make_unique<Raw>(port(), head_of(port(), session, 60'000'000)));
    // Five bodies of which 190 KB arrived: 950 KB of the 1 MiB held.
    std::vector<std::unique_ptr<Raw>> started;
    for (int i = 0; i < 5; ++i) {
        started.push_back(std::make_unique<Raw>(
            port(), head_of(port(), session, body.size()) + body.substr(0, 190'000)));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(send({.body = body, .session = session}).status, 200u);
    EXPECT_EQ(started.front()->status(), 0u);  // closed without an answer
    started.back()->send(body.substr(190'000));
    EXPECT_EQ(started.back()->status(), 200u);
    const std::string beyond_share = R"({"jsonrpc":"2.0","id":3,"method":"ping","params":{"p":")" +
                                     std::string(300'000, 'x') + R"("}})";
    EXPECT_EQ(send({.body = beyond_share, .session = session}).status, 503u);
    // The heads still wait for their bodies, holding nothing.
    EXPECT_EQ(send({.body = body, .session = session}).status, 200u);
}

// The value read from a large request counts against the hold until its
// answer is written, at the bytes it holds: while one such request is
// worked on, another that would pass the hold is refused, and once the first
// is answered the next is taken.
TEST_F(SmallHold, AParsedRequestCountsAgainstTheHoldUntilAnswered) {
    tovik_mcp::server::session_of(*server).open(tools_fixture::many_lines(20'000), std::nullopt,
                                                "big");
    auto session = initialize();
    // 9,000 empty lists and 70 KB of text the server reads and passes by:
    // a body above an ordinary one, a value that holds most of the hold.
    std::string pad = R"({"text":")" + std::string(70'000, 'x') + R"(","lists":[[])";
    for (int i = 1; i < 9'000; ++i) pad += ",[]";
    pad += "]}";
    const std::string validate =
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"validate_document",)"
        R"("arguments":{"document":"big","pdfa":false},"_meta":)" +
        pad + "}}";
    Raw first(port(), head_of(port(), session, validate.size()) + validate);
    // A ping of the same size is answered at once while the first value is
    // not yet counted, and refused once it is: sent until refused.
    const std::string probe =
        R"({"jsonrpc":"2.0","id":3,"method":"ping","params":{"_meta":)" + pad + "}}";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    unsigned probed = 0;
    while ((probed = send({.body = probe, .session = session}).status) == 200u &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(probed, 503u);
    EXPECT_EQ(send({.body = validate, .session = session}).status, 503u);
    EXPECT_EQ(first.status(), 200u);
    EXPECT_EQ(send({.body = validate, .session = session}).status, 200u);
}

namespace {

struct FewSessions : Endpoint {
    FewSessions() { limits.sessions = 3; }
};

}  // namespace

// Beyond the most live sessions, a new one ends the one unused the longest.
TEST_F(FewSessions, ANewSessionBeyondTheCapEndsTheOneUnusedTheLongest) {
    const std::string ping = R"({"jsonrpc":"2.0","id":3,"method":"ping"})";
    auto a = initialize();
    auto b = initialize();
    auto c = initialize();
    EXPECT_EQ(send({.body = ping, .session = a}).status, 200u);  // b is now the oldest in use
    auto d = initialize();
    struct Case {
        std::string session;
        unsigned status;
    } cases[] = {{a, 200}, {b, 404}, {c, 200}, {d, 200}};
    for (const auto& c : cases)
        EXPECT_EQ(send({.body = ping, .session = c.session}).status, c.status) << c.session;
}

// A burst of new sessions past the cap leaves a session in use alive; what
// finds no place is refused as unavailable for now.
TEST_F(Endpoint, ABurstOfSessionsLeavesTheSessionsInUse) {
    const std::string ping = R"({"jsonrpc":"2.0","id":3,"method":"ping"})";
    const std::string init = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{)"
                             R"("protocolVersion":"2025-06-18","capabilities":{},)"
                             R"("clientInfo":{"name":"t","version":"1"}}})";
    auto kept = initialize();
    EXPECT_EQ(send({.body = ping, .session = kept}).status, 200u);
    std::map<unsigned, std::size_t> statuses;
    for (std::size_t i = 0; i < 1'100; ++i) ++statuses[send({.body = init}).status];
    EXPECT_EQ(send({.body = ping, .session = kept}).status, 200u);
    EXPECT_GE(statuses[200], std::min<std::size_t>(1'100, limits.sessions - limits.sessions / 8));
    EXPECT_EQ(statuses[200] + statuses[503], 1'100u);
}

namespace {

struct FewConnections : Endpoint {
    FewConnections() { limits.connections = 8; }
};

// A connection that sent the start of a request and then nothing.
struct Stalled {
    asio::io_context context;
    tcp::socket socket{context};
    explicit Stalled(std::uint16_t port, std::string_view sent) {
        socket.connect({asio::ip::address_v4::loopback(), port});
        asio::write(socket, asio::buffer(sent));
        timeval guard{10, 0};
        setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    }
    // Whether the server closed it, reading until it does or the guard ends.
    bool closed() {
        char chunk[256];
        beast::error_code ec;
        while (socket.read_some(asio::buffer(chunk), ec) > 0 && !ec) {
        }
        return ec == asio::error::eof || ec == asio::error::connection_reset;
    }
};

}  // namespace

// When every place is taken by connections stuck in the middle of a request,
// a new one takes the place of the one stuck the longest, while a client idle
// between its requests keeps its connection.
TEST_F(FewConnections, AFullServerClosesTheConnectionStuckTheLongestInARequest) {
    asio::io_context context;
    tcp::socket idle(context);
    idle.connect({asio::ip::address_v4::loopback(), port()});
    timeval guard{10, 0};
    setsockopt(idle.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    const std::string body = R"({"jsonrpc":"2.0","id":1,"method":"x"})";
    const auto ping = fmt::format(
        "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nContent-Type: application/json\r\n"
        "Content-Length: {}\r\n\r\n{}",
        port(), body.size(), body);
    asio::write(idle, asio::buffer(ping));
    beast::flat_buffer buffer;
    bhttp::response<bhttp::string_body> first;
    bhttp::read(idle, buffer, first);
    EXPECT_EQ(first.result_int(), 400u);  // no session, but answered and kept open

    std::vector<std::unique_ptr<Stalled>> stalled;
    for (int i = 0; i < 7; ++i)
        stalled.push_back(std::make_unique<Stalled>(
            port(), i % 2 ? "POST /mcp HTTP/1.1\r\nHost: 1" : ping.substr(0, ping.size() - 10)));
    // Every place is taken: the next request is answered all the same.
    auto session = initialize();
    EXPECT_FALSE(session.empty());
    EXPECT_TRUE(stalled.front()->closed());
    asio::write(idle, asio::buffer(ping));
    bhttp::response<bhttp::string_body> again;
    beast::error_code ec;
    bhttp::read(idle, buffer, again, ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_EQ(again.result_int(), 400u);
}

namespace {

struct SlowRate : Endpoint {
    SlowRate() {
        limits.header = std::chrono::seconds(60);
        limits.body = std::chrono::seconds(60);
        limits.rate_window = std::chrono::milliseconds(200);
        limits.min_rate = 1000;
    }
};

}  // namespace

// A header or body sent a byte at a time is closed long before its phase's
// time runs out.
TEST_F(SlowRate, ARequestSentBelowTheLeastRateIsClosed) {
    const std::string head = fmt::format(
        "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nContent-Type: application/json\r\n"
        "Content-Length: 400\r\n\r\n",
        port());
    for (const auto& start : {std::string("P"), head}) {
        Stalled dripping(port(), start);
        const auto began = std::chrono::steady_clock::now();
        beast::error_code ec;
        while (!ec && std::chrono::steady_clock::now() - began < std::chrono::seconds(20)) {
            asio::write(dripping.socket, asio::buffer("x", 1), ec);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(ec) << "still open after 20 s: " << start.size();
    }
}

// A body that keeps above the least rate but would take hours to reach its
// announced length is closed too; one that comes at the pace of its length
// is read to its end.
TEST_F(SlowRate, ABodyHasToMoveTowardsItsLength) {
    struct Case {
        std::size_t length;
        bool closed;
    } cases[] = {{60'000'000, true}, {60'000, false}};
    for (const auto& c : cases) {
        Stalled sending(port(), fmt::format("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n"
                                            "Content-Type: application/json\r\n"
                                            "Content-Length: {}\r\n\r\n",
                                            port(), c.length));
        // 4 KB a second, four times the least rate, for three seconds.
        const std::string piece(200, ' ');
        beast::error_code ec;
        for (int i = 0; i < 60 && !ec; ++i) {
            asio::write(sending.socket, asio::buffer(piece), ec);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(bool(ec), c.closed) << c.length << ": " << ec.message();
    }
}

// A number too large for a double sent where a tool takes a number is
// refused in one sentence that cites it once.
TEST_F(Endpoint, NumbersBeyondADoubleWhereANumberIsTakenAreRefusedInOneSentence) {
    std::string text;
    for (const auto& example : tovik_examples::examples())
        if (example.format == "en16931-ubl") text = example.xml;
    tovik_mcp::server::session_of(*server).open(text, std::nullopt, "d");
    auto session = initialize();
    const std::string digits = "9" + std::string(9'999, '9');
    struct Case {
        std::string tool, arguments, refusal;
    } cases[] = {
        {"set_note", R"({"document":"d","note":"n","at":1E+999999})",
         "`at` is a number too large to work with: 1E+999999"},
        {"move_instance", R"({"document":"d","key":"BG-25[1]","to":-1e999999})",
         "`to` is a number too large to work with: -1e999999"},
        {"render_page", R"({"document":"d","scale":)" + digits + "}",
         "`scale` is a number too large to work with: " + tovik_mcp::text::cited(digits)},
    };
    for (const auto& c : cases) {
        auto got =
            send({.body = R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":")" +
                          c.tool + R"(","arguments":)" + c.arguments + "}}",
                  .session = session});
        ASSERT_EQ(got.status, 200u) << got.body.substr(0, 200);
        auto answer = Json::parse(got.body);
        EXPECT_EQ(answer["result"]["isError"], true) << c.tool;
        EXPECT_EQ(answer["result"]["content"][0]["text"], c.refusal) << c.tool;
    }
}
