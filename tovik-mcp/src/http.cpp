#include <tovik_mcp/http.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <list>
#include <optional>
#include <thread>
#include <variant>

#include <tovik_validation/prepare.hpp>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/socket.h>
#include <unistd.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "calls.hpp"
#include "hold.hpp"
#include "mcp.hpp"
#include "request.hpp"
#include "sessions.hpp"
#include "trimming.hpp"
#include "turns.hpp"

namespace tovik_mcp::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using server::Json;

struct Listener::Impl {
    asio::io_context context{1};
    tcp::acceptor acceptor{context};
    std::uint16_t port = 0;
};

std::uint16_t Listener::port() const { return impl_->port; }

void Listener::stop() const {
    auto impl = impl_;
    asio::post(impl->context, [impl] {
        beast::error_code ignored;
        impl->acceptor.close(ignored);
        impl->context.stop();
    });
}

std::expected<Listener, std::string> bind(std::uint16_t port) {
    auto impl = std::make_shared<Listener::Impl>();
    beast::error_code ec;
    tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
    // Opened close-on-exec: programs the window starts must not keep the port.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
    impl->acceptor.assign(endpoint.protocol(), fd, ec);
    if (ec) ::close(fd);
    if (!ec) impl->acceptor.bind(endpoint, ec);
    if (!ec) impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return std::unexpected(ec.message());
    impl->port = impl->acceptor.local_endpoint(ec).port();
    if (ec) return std::unexpected(ec.message());
    return Listener(std::move(impl));
}

std::string url() { return fmt::format("http://{}:{}{}", "127.0.0.1", PORT, PATH); }

namespace {

using Request = bhttp::request<bhttp::string_body>;
using Response = bhttp::response<bhttp::string_body>;

class Connection;

struct Service {
    Service(server::Server served, std::uint16_t bound, Limits set)
        : server(std::move(served)), port(bound), limits(std::move(set)) {}

    server::Server server;
    std::uint16_t port;
    Limits limits;
    Sessions sessions{limits};
    // Every connection accepted, in the order accepted; gone ones are pruned.
    std::list<std::weak_ptr<Connection>> connections;
    std::chrono::steady_clock::duration accept_retry = limits.accept_retry;
    // Large bodies arrived and the values read from them until answered.
    Hold hold{limits.held_bodies};
    // The tool calls on the workers, which their clients may cancel.
    Calls calls;
    // Outlives the workers that use it.
    Trimming trimming;
    // Where large bodies are read into values and tool calls run; last, so
    // that they are joined before the rest goes.
    Turns parsing{1};
    Turns light{CALLS_AT_ONCE};
    Turns heavy{HEAVY_AT_ONCE};
    Turns big{BIG_AT_ONCE};
    Turns large{1};
};

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Against DNS rebinding: the Host must name this loopback endpoint, and an
// Origin, when sent, must be a page of it.
bool trusted(const Request& request, std::uint16_t port) {
    auto host = lower(std::string(request[bhttp::field::host]));
    if (host != fmt::format("127.0.0.1:{}", port) && host != fmt::format("localhost:{}", port))
        return false;
    auto origin = request.find(bhttp::field::origin);
    if (origin == request.end()) return true;
    auto sent = lower(std::string(origin->value()));
    return sent == fmt::format("http://127.0.0.1:{}", port) ||
           sent == fmt::format("http://localhost:{}", port);
}

Response plain(const Request& request, bhttp::status status, std::string body) {
    Response response{status, request.version()};
    response.set(bhttp::field::content_type, "text/plain; charset=utf-8");
    response.keep_alive(request.keep_alive());
    response.body() = std::move(body);
    response.prepare_payload();
    return response;
}

// The media type of a header value: before any parameter, trimmed, in lower case.
std::string media_type(std::string_view value) {
    value = value.substr(0, value.find(';'));
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return lower(value);
}

// A body the server reads is JSON.
bool json_body(const Request& request) {
    auto type = request[bhttp::field::content_type];
    return media_type(std::string_view(type.data(), type.size())) == "application/json";
}

// The client takes one of the two forms of answer: an absent Accept takes
// anything, else one of its media ranges has to cover JSON or an event stream.
bool acceptable(const Request& request) {
    auto found = request.find(bhttp::field::accept);
    if (found == request.end()) return true;
    std::string_view rest(found->value().data(), found->value().size());
    while (true) {
        auto comma = rest.find(',');
        auto range = media_type(rest.substr(0, comma));
        if (range == "application/json" || range == "text/event-stream" || range == "*/*" ||
            range == "application/*" || range == "text/*")
            return true;
        if (comma == std::string_view::npos) return false;
        rest.remove_prefix(comma + 1);
    }
}

// The client takes JSON unless it accepts only an event stream.
bool wants_stream(const Request& request) {
    auto accept = lower(std::string(request[bhttp::field::accept]));
    return accept.find("text/event-stream") != std::string::npos &&
           accept.find("application/json") == std::string::npos &&
           accept.find("*/*") == std::string::npos;
}

Response message(const Request& request, bhttp::status status, std::string text,
                 const std::string* session_id = nullptr) {
    Response response{status, request.version()};
    response.keep_alive(request.keep_alive());
    if (wants_stream(request)) {
        response.set(bhttp::field::content_type, "text/event-stream");
        response.set(bhttp::field::cache_control, "no-cache");
        response.body() = fmt::format("event: message\ndata: {}\n\n", text);
    } else {
        response.set(bhttp::field::content_type, "application/json");
        response.body() = std::move(text);
    }
    if (session_id != nullptr) response.set("Mcp-Session-Id", *session_id);
    response.prepare_payload();
    return response;
}

Response message(const Request& request, bhttp::status status, const Json& body) {
    return message(request, status, server::text_of(body));
}

// The answer to a call its client cancelled: no message, as the client
// takes none for it any more; an event stream that ends at once where the
// client takes one.
Response unanswered(const Request& request) {
    Response response{bhttp::status::accepted, request.version()};
    if (lower(std::string(request[bhttp::field::accept])).find("text/event-stream") !=
        std::string::npos) {
        response.result(bhttp::status::ok);
        response.set(bhttp::field::content_type, "text/event-stream");
        response.set(bhttp::field::cache_control, "no-cache");
    }
    response.keep_alive(request.keep_alive());
    response.prepare_payload();
    return response;
}

Response accepted(const Request& request) {
    Response response{bhttp::status::accepted, request.version()};
    response.keep_alive(request.keep_alive());
    response.prepare_payload();
    return response;
}

// A request body read as JSON, or why it is refused: the code and message of
// the JSON-RPC error.
struct Refusal {
    int code;
    std::string message;
};
using Read = std::expected<Json, Refusal>;

// Needs nothing of the service: it may run on the parsing thread. `kept` is
// set to the bytes the value holds. One pass over the body counts its shape
// and finds the numbers beyond a double; only then is it parsed.
Read read_json(std::string_view body, std::size_t& kept) {
    auto read = request::parse(body, {MAX_NESTING, MAX_MEMBERS, MAX_ITEMS, MAX_VALUES});
    kept = read.kept;
    if (read.beyond_caps)
        return std::unexpected(Refusal{server::INVALID_REQUEST, std::move(*read.beyond_caps)});
    if (!read.value) return std::unexpected(Refusal{server::PARSE_ERROR, "Parse error"});
    return std::move(*read.value);
}

// A tool call's answer is worked out off the server thread, so that the
// other requests are answered meanwhile, on the workers its weight says;
// everything else is answered at once.
// A call the client may cancel until it begins its work.
struct ToWorkers {
    std::function<Response(const Calls::Flag&)> work;
    server::Weight weight;
    std::string session;
    std::string id;  // the request's id as JSON text
    std::shared_ptr<Calls::Flag> cancelled;
};
using Handled = std::variant<Response, ToWorkers>;

// The answer to a request whose body was read.
Handled respond_to(Service& service, const Request& request, Read read, std::size_t bytes) {
    if (!read)
        return message(request, bhttp::status::bad_request,
                       server::error(nullptr, read.error().code, read.error().message));
    Json body = std::move(*read);
    if (!body.is_object() || body.value("jsonrpc", Json()) != "2.0")
        return message(request, bhttp::status::bad_request,
                       server::error(nullptr, server::INVALID_REQUEST, "Invalid Request"));
    // A JSON-RPC id is a string, a number or null.
    if (auto id = body.find("id");
        id != body.end() && (id->is_object() || id->is_array() || id->is_boolean()))
        return message(request, bhttp::status::bad_request,
                       server::error(nullptr, server::INVALID_REQUEST,
                                     "Invalid Request: `id` is a string or a number"));
    bool has_method = body.contains("method") && body["method"].is_string();
    bool has_id = body.contains("id") && (body["id"].is_string() || body["id"].is_number());
    if (has_method && body["method"] == "initialize" && has_id) {
        std::string protocol;
        const Json asked = body["id"];
        auto response = server::answer(service.server, std::move(body), protocol);
        auto id = service.sessions.make(protocol);
        if (!id)
            return message(request, bhttp::status::service_unavailable,
                           server::error(asked, server::INTERNAL_ERROR,
                                         "Too many sessions at once; try again in a while"));
        return message(request, bhttp::status::ok, std::move(response), &*id);
    }
    auto session = request.find("Mcp-Session-Id");
    if (session == request.end())
        return message(request, bhttp::status::bad_request,
                       server::error(has_id ? body["id"] : Json(nullptr), server::INVALID_REQUEST,
                                     "Bad Request: no Mcp-Session-Id; initialize first"));
    auto* protocol = service.sessions.use(std::string_view(session->value()));
    if (protocol == nullptr)
        return message(request, bhttp::status::not_found,
                       server::error(has_id ? body["id"] : Json(nullptr), server::INVALID_REQUEST,
                                     "Session not found"));
    if (auto version = request.find("MCP-Protocol-Version");
        version != request.end() && !server::supported(std::string(version->value())))
        return message(request, bhttp::status::bad_request,
                       server::error(has_id ? body["id"] : Json(nullptr), server::INVALID_REQUEST,
                                     "Bad Request: unsupported MCP-Protocol-Version"));
    // Notifications and responses from the client are taken without answer;
    // a cancellation marks the call it names, which is then not answered.
    if (has_method && !has_id && body["method"] == "notifications/cancelled") {
        const auto params = body.find("params");
        if (params != body.end() && params->is_object())
            if (const auto named = params->find("requestId");
                named != params->end() && (named->is_string() || named->is_number()))
                service.calls.cancel(std::string(session->value()), server::text_of(*named));
    }
    if (!has_method || !has_id) {
        if (has_method || body.contains("result") || body.contains("error"))
            return accepted(request);
        return message(request, bhttp::status::bad_request,
                       server::error(nullptr, server::INVALID_REQUEST, "Invalid Request"));
    }
    if (body["method"] == "tools/call") {
        const auto weight = server::weight_of(service.server, body, bytes);
        if (weight == server::Weight::Here) {
            auto response = server::answer(service.server, std::move(body), *protocol);
            return message(request, bhttp::status::ok, std::move(response));
        }
        std::string named(session->value());
        auto id = server::text_of(body["id"]);
        auto cancelled = service.calls.begin(named, id);
        return ToWorkers{[&service, head = Request(request.base()),
                          body = std::move(body)](const Calls::Flag& cancelled) mutable {
                             auto response =
                                 server::answer_call(service.server, std::move(body), &cancelled);
                             if (!response || cancelled) return unanswered(head);
                             return message(head, bhttp::status::ok, std::move(*response));
                         },
                         weight, std::move(named), std::move(id), std::move(cancelled)};
    }
    auto response = server::answer(service.server, std::move(body), *protocol);
    return message(request, bhttp::status::ok, std::move(response));
}

// The answer to a request that needs no body read: everything but a POST to
// the endpoint with a body the server takes. Nothing for such a POST.
std::optional<Response> without_body(Service& service, const Request& request) {
    if (!trusted(request, service.port))
        return plain(request, bhttp::status::forbidden, "Forbidden\n");
    auto target = std::string_view(request.target());
    target = target.substr(0, target.find('?'));
    if (target != PATH) return plain(request, bhttp::status::not_found, "Not Found\n");
    switch (request.method()) {
        case bhttp::verb::post:
            if (!json_body(request))
                return plain(request, bhttp::status::unsupported_media_type,
                             "Unsupported Media Type: the body is application/json\n");
            if (!acceptable(request))
                return plain(request, bhttp::status::not_acceptable,
                             "Not Acceptable: answers are application/json or text/event-stream\n");
            return std::nullopt;
        case bhttp::verb::delete_: {
            auto session = request.find("Mcp-Session-Id");
            if (session == request.end())
                return plain(request, bhttp::status::bad_request,
                             "Bad Request: no Mcp-Session-Id\n");
            if (!service.sessions.end(std::string_view(session->value())))
                return plain(request, bhttp::status::not_found, "Session not found\n");
            return plain(request, bhttp::status::ok, "");
        }
        default: {
            // No stream from the server: every answer comes with its request.
            auto response =
                plain(request, bhttp::status::method_not_allowed, "Method Not Allowed\n");
            response.set(bhttp::field::allow, "POST, DELETE");
            return response;
        }
    }
}

// The answer to a request its head judges already, before its body is read:
// a framing the server does not take, a foreign Host or Origin, another path
// or method, and, unless the whole body came with it, a session missing or
// unknown. A large body without a session is refused in any case, as only
// `initialize` goes without one and it is small; a small one is read, so
// that the refusal names its request. Nothing for a head whose
// body is to be read.
std::optional<Response> at_head(Service& service, const Request& head, bool whole,
                                std::optional<std::uint64_t> length) {
    if (auto coding = head.find(bhttp::field::transfer_encoding); coding != head.end()) {
        if (media_type(std::string_view(coding->value().data(), coding->value().size())) !=
            "chunked")
            return plain(head, bhttp::status::not_implemented,
                         "Not Implemented: the only transfer coding taken is chunked\n");
    }
    if (auto answered = without_body(service, head)) return answered;
    auto session = head.find("Mcp-Session-Id");
    const bool large = length && *length >= PARSED_ASIDE;
    if (session == head.end()) {
        if (large)
            return message(head, bhttp::status::bad_request,
                           server::error(nullptr, server::INVALID_REQUEST,
                                         "Bad Request: no Mcp-Session-Id; initialize first"));
        return std::nullopt;
    }
    if (!whole && !service.sessions.known(std::string_view(session->value())))
        return message(head, bhttp::status::not_found,
                       server::error(nullptr, server::INVALID_REQUEST, "Session not found"));
    return std::nullopt;
}

// Why a request's framing cannot be read, as a client is told it; nothing
// for a failure of the connection itself.
std::optional<std::string_view> malformed(beast::error_code ec) {
    if (ec.category() != bhttp::make_error_code(bhttp::error::bad_method).category())
        return std::nullopt;
    switch (static_cast<bhttp::error>(ec.value())) {
        case bhttp::error::bad_content_length:
            return "Bad Request: the Content-Length is no length, or a second one differs\n";
        case bhttp::error::bad_transfer_encoding:
            return "Bad Request: a Transfer-Encoding beside a Content-Length, or twice\n";
        case bhttp::error::bad_chunk:
        case bhttp::error::bad_chunk_extension:
            return "Bad Request: a chunk's size cannot be read\n";
        case bhttp::error::bad_line_ending:
        case bhttp::error::bad_method:
        case bhttp::error::bad_target:
        case bhttp::error::bad_version:
        case bhttp::error::bad_field:
        case bhttp::error::bad_value:
        case bhttp::error::bad_obs_fold:
            return "Bad Request: the request's head cannot be read\n";
        default:
            return std::nullopt;
    }
}

// What a connection is doing. In the phases `Waiting`, `Header` and `Body` it
// waits on its client in the middle of an exchange (or before its first
// request), which a working client keeps to milliseconds; in `Answer` the
// answer is written, which waits on the client only when the client stops
// reading; in `Idle` it waits between requests; in `Handling` the server works
// on its request.
enum class Phase { Waiting, Header, Body, Handling, Answer, Idle };

// The holder of a large body being read that moved the least recently, other
// than `besides`: the one closed when the hold is full. Null when none.
std::shared_ptr<Connection> stalest_holder(Service& service, const Connection* besides);

class Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(tcp::socket socket, Service& service)
        : socket_(std::move(socket)),
          deadline_(socket_.get_executor()),
          pace_(socket_.get_executor()),
          service_(service) {}

    void start() { read(); }

    Phase phase() const { return phase_; }
    // Since when it is in this phase; a body counts from its request's header.
    Instant since() const { return since_; }
    // When bytes of its client last arrived.
    Instant moved_at() const { return moved_at_; }
    // Bytes of its request counted against the server's hold.
    std::size_t held() const { return account_.bytes(); }
    bool closed() const { return closed_; }
    // Bytes its client has sent that this server has not read yet: such a
    // connection waits on the server, not on its client.
    bool unread() const {
        beast::error_code ec;
        return socket_.available(ec) > 0 && !ec;
    }

    void close() {
        release();
        closed_ = true;
        deadline_.cancel();
        pace_.cancel();
        beast::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

  private:
    using Duration = std::chrono::steady_clock::duration;

    // Counts this connection's request at `bytes` against the server's hold,
    // closing the holders that moved the least recently while it would pass
    // it; false when `most` or the holders left do not allow it.
    bool hold(std::size_t bytes, std::size_t most) {
        return service_.hold.count(account_, bytes, most, [this] {
            auto holder = stalest_holder(service_, this);
            if (!holder) return false;
            holder->close();
            return true;
        });
    }

    void release() { service_.hold.release(account_); }

    // The body so far is counted by the bytes that have arrived, once they
    // are more than an ordinary body's; one connection's body holds at most
    // a share. False when the hold does not take it.
    bool counted() {
        if (phase_ != Phase::Body) return true;
        const auto size = parser_->get().body().size();
        if (size < PARSED_ASIDE) return true;
        return hold(size, service_.hold.share());
    }

    // The value read from a large body counts instead of the body, at the
    // bytes it holds, until it is answered. One value may take the whole
    // hold: its body was within a share, and a value is at most a few times
    // its body. While a body is read into its value, on the one parsing
    // thread, the two are counted as the body: at most one body's value more
    // than the hold is ever held.
    bool keep(std::size_t kept) {
        if (kept <= account_.bytes()) {
            service_.hold.lower(account_, kept);
            return true;
        }
        return hold(kept, service_.hold.limit());
    }

    // Answers before the rest of the request is read, then closes.
    void refuse(Response response) {
        release();
        response.keep_alive(false);
        unread_rest_ = true;
        write(std::move(response));
    }

    void busy(bool whole) {
        auto response = plain(parser_->get(), bhttp::status::service_unavailable,
                              "Service Unavailable: too many large requests at once; try again "
                              "in a while\n");
        if (whole) {
            release();
            write(std::move(response));
            return;
        }
        refuse(std::move(response));
    }

    // After an answer given before its request was read whole: what the
    // client still sends is read and dropped for a moment, so that closing
    // with bytes unread does not reset the connection before the client has
    // read its answer.
    void drain() {
        beast::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        enter(Phase::Waiting, std::chrono::milliseconds(500));
        drain_some();
    }

    void drain_some() {
        thread_local std::array<char, 16384> sink;
        socket_.async_read_some(asio::buffer(sink),
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (self->closed_) return;
                                    if (ec) {
                                        self->close();
                                        return;
                                    }
                                    self->drain_some();
                                });
    }

    // Begins a phase, closed when it is not over within `limit`; the header
    // and the body must besides keep the least transfer rate.
    void enter(Phase phase, std::optional<Duration> limit) {
        const bool same_request = phase_ == Phase::Header && phase == Phase::Body;
        phase_ = phase;
        if (!same_request) {
            since_ = std::chrono::steady_clock::now();
            exchanged_ = 0;
        }
        ++phases_;
        moved_ = 0;
        pace_.cancel();
        deadline_.cancel();
        if (limit) {
            deadline_.expires_after(*limit);
            deadline_.async_wait([self = weak_from_this(), phases = phases_](beast::error_code ec) {
                if (ec) return;
                if (auto connection = self.lock(); connection && connection->phases_ == phases)
                    connection->close();
            });
        }
        if (phase == Phase::Header || phase == Phase::Body) pace();
    }

    // At the end of every window of the rate, the client must have sent its
    // share of it. Bytes that wait unread in the socket are the server's
    // delay (a long tool call held the thread), not the client's.
    void pace() {
        pace_.expires_after(service_.limits.rate_window);
        pace_.async_wait([self = weak_from_this(), phases = phases_](beast::error_code ec) {
            if (ec) return;
            auto connection = self.lock();
            if (!connection || connection->closed_ || connection->phases_ != phases) return;
            const auto window = std::chrono::duration_cast<std::chrono::milliseconds>(
                connection->service_.limits.rate_window);
            const auto share =
                connection->least_rate() * static_cast<std::size_t>(window.count()) / 1000;
            beast::error_code ignored;
            if (connection->moved_ < share && connection->socket_.available(ignored) == 0) {
                connection->close();
                return;
            }
            connection->moved_ = 0;
            connection->pace();
        });
    }

    // Bytes a second the current phase has to bring: a body also has to move
    // towards its announced length, or a few bytes above the least rate would
    // hold a place for hours.
    std::size_t least_rate() const {
        const auto& limits = service_.limits;
        if (phase_ != Phase::Body || !parser_ || limits.body_seconds == 0) return limits.min_rate;
        const auto length = parser_->content_length();
        if (!length) return limits.min_rate;
        return std::max<std::size_t>(limits.min_rate, *length / limits.body_seconds);
    }

    void read() {
        if (closed_) return;
        parser_.emplace();
        parser_->body_limit(BODY_LIMIT);
        judged_ = false;
        unread_rest_ = false;
        if (buffer_.size() > 0) {
            enter(Phase::Header, service_.limits.header);
            read_some();
            return;
        }
        enter(served_ ? Phase::Idle : Phase::Waiting, service_.limits.idle);
        socket_.async_wait(tcp::socket::wait_read,
                           [self = shared_from_this()](beast::error_code ec) {
                               if (ec || self->closed_) {
                                   self->close();
                                   return;
                               }
                               self->enter(Phase::Header, self->service_.limits.header);
                               self->read_some();
                           });
    }

    void read_some() {
        bhttp::async_read_some(socket_, buffer_, *parser_,
                               [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                   self->on_some(ec, n);
                               });
    }

    std::optional<std::uint64_t> length() const {
        if (auto announced = parser_->content_length()) return *announced;
        return std::nullopt;
    }

    // The session the request names, by which its work waits its turn.
    std::string session() const { return std::string(parser_->get()["Mcp-Session-Id"]); }

    void on_some(beast::error_code ec, std::size_t n) {
        if (closed_) return;
        moved_ += n;
        exchanged_ += n;
        if (n > 0) moved_at_ = std::chrono::steady_clock::now();
        if (!ec && !judged_ && parser_->is_header_done()) {
            judged_ = true;
            const bool whole = parser_->is_done();
            if (auto refused = at_head(service_, parser_->get(), whole, length())) {
                if (whole) {
                    served_ = true;
                    write(std::move(*refused));
                } else {
                    refuse(std::move(*refused));
                }
                return;
            }
        }
        if (ec || parser_->is_done()) {
            on_read(ec);
            return;
        }
        if (phase_ == Phase::Header && parser_->is_header_done())
            enter(Phase::Body, service_.limits.body);
        // A body sent in chunks has no length to judge at its head.
        if (phase_ == Phase::Body && parser_->get().body().size() >= PARSED_ASIDE &&
            session().empty()) {
            refuse(message(parser_->get(), bhttp::status::bad_request,
                           server::error(nullptr, server::INVALID_REQUEST,
                                         "Bad Request: no Mcp-Session-Id; initialize first")));
            return;
        }
        if (!counted()) {
            busy(false);
            return;
        }
        read_some();
    }

    void on_read(beast::error_code ec) {
        if (closed_) return;
        if (ec == bhttp::error::body_limit) {
            refuse(plain(parser_->get(), bhttp::status::payload_too_large, "Payload Too Large\n"));
            return;
        }
        if (ec == bhttp::error::header_limit) {
            Response response{bhttp::status::request_header_fields_too_large, 11};
            response.set(bhttp::field::content_type, "text/plain; charset=utf-8");
            response.body() = "Request Header Fields Too Large\n";
            response.prepare_payload();
            refuse(std::move(response));
            return;
        }
        if (auto why = ec ? malformed(ec) : std::nullopt) {
            Response response{bhttp::status::bad_request, 11};
            response.set(bhttp::field::content_type, "text/plain; charset=utf-8");
            response.body() = std::string(*why);
            response.prepare_payload();
            refuse(std::move(response));
            return;
        }
        if (ec) {
            close();
            return;
        }
        if (!counted()) {
            busy(true);
            return;
        }
        served_ = true;
        enter(Phase::Handling, std::nullopt);
        const Request& request = parser_->get();
        // The body goes to the reader and is freed once read: only the value
        // is kept while the request is answered.
        auto body = std::make_shared<std::string>(std::move(parser_->get().body()));
        if (body->size() < PARSED_ASIDE) {
            std::size_t kept = 0;
            const auto bytes = body->size();
            auto read = read_json(*body, kept);
            body.reset();
            answer(respond_to(service_, request, std::move(read), bytes));
            return;
        }
        // A large body is read into a value on the parsing thread, so that
        // the other connections are served meanwhile; the request is then
        // answered here, where its value is counted until its answer is
        // written.
        service_.parsing.queue(session(), [self = shared_from_this(), body]() mutable {
            std::size_t kept = 0;
            const auto bytes = body->size();
            auto read = read_json(*body, kept);
            body.reset();
            auto executor = self->socket_.get_executor();
            asio::post(
                executor, [self = std::move(self), read = std::move(read), kept, bytes]() mutable {
                    if (self->closed_) return;
                    if (read && !self->keep(kept)) {
                        read = Read();
                        self->busy(true);
                        return;
                    }
                    self->answer(
                        respond_to(self->service_, self->parser_->get(), std::move(read), bytes));
                });
        });
    }

    Turns& workers(server::Weight weight) {
        switch (weight) {
            case server::Weight::Large:
                return service_.large;
            case server::Weight::Heavy:
                return service_.heavy;
            case server::Weight::Big:
                return service_.big;
            default:
                return service_.light;
        }
    }

    void answer(Handled handled) {
        if (auto* now = std::get_if<Response>(&handled)) {
            write(std::move(*now));
            return;
        }
        auto to_workers = std::move(std::get<ToWorkers>(handled));
        auto& lane = workers(to_workers.weight);
        lane.queue(to_workers.session, [self = shared_from_this(),
                                        to_workers = std::move(to_workers)]() mutable {
            const auto began = Trimming::faults();
            auto response = to_workers.work(*to_workers.cancelled);
            to_workers.work = nullptr;
            self->service_.trimming.after_call(began);
            auto executor = self->socket_.get_executor();
            asio::post(executor, [self = std::move(self), to_workers = std::move(to_workers),
                                  response = std::move(response)]() mutable {
                self->service_.calls.end(to_workers.session, to_workers.id, to_workers.cancelled);
                if (!self->closed_) self->write(std::move(response));
            });
        });
    }

    void write(Response response) {
        enter(Phase::Answer, service_.limits.body);
        auto shared = std::make_shared<Response>(std::move(response));
        bhttp::async_write(socket_, *shared,
                           [self = shared_from_this(), shared](beast::error_code ec, std::size_t) {
                               // Answered: what the request held is free.
                               self->release();
                               if (ec)
                                   self->close();
                               else if (self->unread_rest_)
                                   self->drain();
                               else if (!shared->keep_alive())
                                   self->close();
                               else
                                   self->read();
                           });
    }

    tcp::socket socket_;
    asio::steady_timer deadline_;
    asio::steady_timer pace_;
    Service& service_;
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    Phase phase_ = Phase::Waiting;
    Instant since_ = std::chrono::steady_clock::now();
    Instant moved_at_ = std::chrono::steady_clock::now();
    std::uint64_t phases_ = 0;   // phases begun: a timer of an earlier one is stale
    std::size_t moved_ = 0;      // bytes read in the current window of the rate
    std::size_t exchanged_ = 0;  // bytes read since the exchange began
    Hold::Account account_;      // its request as counted against the server's hold
    bool served_ = false;        // a request was read whole
    bool judged_ = false;        // the current request's head was judged
    bool unread_rest_ = false;   // answered before its request was read whole
    bool closed_ = false;
};

std::shared_ptr<Connection> stalest_holder(Service& service, const Connection* besides) {
    std::shared_ptr<Connection> found;
    for (const auto& weak : service.connections) {
        auto connection = weak.lock();
        if (!connection || connection.get() == besides || connection->closed() ||
            connection->phase() != Phase::Body || connection->held() == 0)
            continue;
        if (!found || connection->moved_at() < found->moved_at()) found = std::move(connection);
    }
    return found;
}

// The connection a full server closes to take a new one: of the exchanges
// waiting on their client (in the middle of a request, before the first
// byte, or in an answer the client has stopped reading), the one that has
// lasted the longest, since a working client is done within milliseconds
// while one that drips its bytes lasts on. An exchange within its grace is
// spared, and the new connection waits for it instead, so that a client's
// request is read before the next newcomer can take its place. Only when no
// exchange is under way, the one idle the longest between requests. A
// connection whose request waits unread is the server's delay, not its
// client's. Null when the new connection has to wait.
std::shared_ptr<Connection> displaced(Service& service) {
    const auto now = std::chrono::steady_clock::now();
    const auto& limits = service.limits;
    std::shared_ptr<Connection> oldest, idle;
    bool sparing = false;
    for (const auto& weak : service.connections) {
        auto connection = weak.lock();
        if (!connection || connection->closed()) continue;
        const auto lasted = now - connection->since();
        switch (connection->phase()) {
            case Phase::Handling:
                continue;
            case Phase::Idle:
                if (!connection->unread() && (!idle || connection->since() < idle->since()))
                    idle = std::move(connection);
                continue;
            case Phase::Answer:
                if (lasted < limits.answer_stall) {
                    sparing = true;
                    continue;
                }
                break;
            case Phase::Waiting:
            case Phase::Header:
            case Phase::Body:
                if (lasted < limits.grace || connection->unread()) {
                    sparing = true;
                    continue;
                }
                break;
        }
        if (!oldest || connection->since() < oldest->since()) oldest = std::move(connection);
    }
    if (oldest) return oldest;
    if (sparing) return nullptr;
    return idle;
}

bool close_displaced(Service& service) {
    auto connection = displaced(service);
    if (!connection) return false;
    connection->close();
    return true;
}

void prune(Service& service) {
    service.connections.remove_if([](const auto& weak) {
        auto connection = weak.lock();
        return !connection || connection->closed();
    });
}

// Takes a new connection within the cap on open ones; false when it has to
// wait for a place.
bool admit(Service& service, tcp::socket& socket) {
    prune(service);
    if (service.connections.size() >= service.limits.connections && !close_displaced(service))
        return false;
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    auto connection = std::make_shared<Connection>(std::move(socket), service);
    service.connections.push_back(connection);
    connection->start();
    return true;
}

void accept(Listener::Impl& impl, Service& service);
void admit_later(Listener::Impl& impl, Service& service, std::shared_ptr<tcp::socket> socket);

// After a failed accept: a descriptor is freed where a connection waits on
// its client, and the next accept waits, longer after every failure in a row.
void accept_later(Listener::Impl& impl, Service& service, beast::error_code failure) {
    if (failure == asio::error::no_descriptors) close_displaced(service);
    auto timer = std::make_shared<asio::steady_timer>(impl.context, service.accept_retry);
    service.accept_retry = std::min(service.accept_retry * 2, service.limits.accept_retry_longest);
    timer->async_wait([&impl, &service, timer](beast::error_code ec) {
        if (ec || !impl.acceptor.is_open()) return;
        accept(impl, service);
    });
}

// A connection that found no place waits, and the ones after it wait in the
// listener's queue in the order they came, until a place is free or an
// exchange has had its grace.
void admit_later(Listener::Impl& impl, Service& service, std::shared_ptr<tcp::socket> socket) {
    auto timer = std::make_shared<asio::steady_timer>(impl.context, service.limits.admit_retry);
    timer->async_wait([&impl, &service, timer, socket](beast::error_code ec) {
        if (ec || !impl.acceptor.is_open()) return;
        if (!admit(service, *socket)) {
            admit_later(impl, service, socket);
            return;
        }
        accept(impl, service);
    });
}

void accept(Listener::Impl& impl, Service& service) {
    impl.acceptor.async_accept([&impl, &service](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !impl.acceptor.is_open()) return;
        if (ec) {
            accept_later(impl, service, ec);
            return;
        }
        service.accept_retry = service.limits.accept_retry;
        ::fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC);
        if (admit(service, socket)) {
            accept(impl, service);
            return;
        }
        admit_later(impl, service, std::make_shared<tcp::socket>(std::move(socket)));
    });
}

}  // namespace

std::expected<void, std::string> serve(const Listener& listener, server::Server server,
                                       Limits limits) {
    auto& impl = *listener.impl_;
    Service service{std::move(server), impl.port, std::move(limits)};
    accept(impl, service);
    try {
        impl.context.run();
    } catch (const std::exception& failure) {
        return std::unexpected(failure.what());
    }
    return {};
}

void serving(std::uint16_t port, const std::function<void(Status)>& report,
             std::shared_ptr<tabs::Tabs> tabs, const std::function<void(const Listener&)>& bound,
             std::chrono::milliseconds retry_every) {
    auto listener = bind(port);
    std::string last_reason;
    while (!listener) {
        if (listener.error() != last_reason) {
            if (last_reason.empty() && retry_every.count() > 0)
                std::fprintf(stderr,
                             "tovik: MCP port %u is not free (%s); trying again every %lld s and "
                             "serving once it is\n",
                             static_cast<unsigned>(port), listener.error().c_str(),
                             static_cast<long long>((retry_every.count() + 999) / 1000));
            last_reason = listener.error();
            report(std::unexpected(listener.error()));
        }
        if (retry_every.count() <= 0) return;
        std::this_thread::sleep_for(retry_every);
        listener = bind(port);
    }
    if (!last_reason.empty() && retry_every.count() > 0)
        std::fprintf(stderr, "tovik: MCP port %u taken over\n", static_cast<unsigned>(port));
    if (bound) bound(*listener);
    report({});
    // The first UBL invoice an agent sends finds its schema and rule sets
    // compiled.
    const auto preparing = tovik_validation::prepare::Preparation::start();
    auto server = server::Server::sharing(root::Roots::for_the_server(), std::move(tabs));
    auto served = serve(*listener, std::move(server));
    report(std::unexpected(served ? std::string("the service has stopped") : served.error()));
}

}  // namespace tovik_mcp::http
