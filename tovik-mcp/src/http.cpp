#include <tovik_mcp/http.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <map>
#include <optional>
#include <random>

#include <tovik_validation/prepare.hpp>

#include <fmt/format.h>
#include <boost/asio.hpp>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "mcp.hpp"
#include "request.hpp"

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

// The MCP sessions of the transport: every initialised client has one, and
// it ends when no request used it for the idle limit.
class Sessions {
  public:
    explicit Sessions(const Limits& limits) : limits_(limits) {}

    std::string make(std::string version) {
        const auto now = limits_.now();
        expire(now);
        auto id = fmt::format("{:016x}{:016x}", random_(), random_());
        live_.emplace(id, Entry{std::move(version), now});
        return id;
    }

    // The negotiated version of a live session, whose idle time starts
    // again; null for an unknown or expired one.
    std::string* use(std::string_view id) {
        const auto now = limits_.now();
        expire(now);
        auto found = live_.find(id);
        if (found == live_.end()) return nullptr;
        found->second.used = now;
        return &found->second.protocol;
    }

    // False for an unknown or expired session.
    bool end(std::string_view id) {
        expire(limits_.now());
        auto found = live_.find(id);
        if (found == live_.end()) return false;
        live_.erase(found);
        return true;
    }

  private:
    struct Entry {
        std::string protocol;
        Instant used;
    };

    void expire(Instant now) {
        std::erase_if(live_, [&](const auto& entry) {
            return now - entry.second.used >= limits_.session_idle;
        });
    }

    const Limits& limits_;
    std::map<std::string, Entry, std::less<>> live_;
    std::mt19937_64 random_{std::random_device{}()};
};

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

Response message(const Request& request, bhttp::status status, const Json& body,
                 const std::string* session_id = nullptr) {
    Response response{status, request.version()};
    response.keep_alive(request.keep_alive());
    auto text = body.dump(-1, ' ', false, Json::error_handler_t::replace);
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

Response accepted(const Request& request) {
    Response response{bhttp::status::accepted, request.version()};
    response.keep_alive(request.keep_alive());
    response.prepare_payload();
    return response;
}

// The deepest nesting of arrays and objects in a JSON text, counted without
// parsing it, so that a deeply nested request is refused before anything
// recursive touches it.
std::size_t nesting(std::string_view text) {
    std::size_t depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

Response post(Service& service, const Request& request) {
    if (!json_body(request))
        return plain(request, bhttp::status::unsupported_media_type,
                     "Unsupported Media Type: the body is application/json\n");
    if (!acceptable(request))
        return plain(request, bhttp::status::not_acceptable,
                     "Not Acceptable: answers are application/json or text/event-stream\n");
    if (nesting(request.body()) > MAX_NESTING)
        return message(request, bhttp::status::bad_request,
                       server::error(nullptr, server::INVALID_REQUEST,
                                     fmt::format("Invalid Request: nested deeper than {} levels",
                                                 MAX_NESTING)));
    auto parsed = request::parse(request.body());
    if (!parsed)
        return message(request, bhttp::status::bad_request,
                       server::error(nullptr, server::PARSE_ERROR, "Parse error"));
    Json body = std::move(*parsed);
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
        auto response = server::answer(service.server, body, protocol);
        auto id = service.sessions.make(protocol);
        return message(request, bhttp::status::ok, response, &id);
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
    // Notifications and responses from the client are taken without answer.
    if (!has_method || !has_id) {
        if (has_method || body.contains("result") || body.contains("error"))
            return accepted(request);
        return message(request, bhttp::status::bad_request,
                       server::error(nullptr, server::INVALID_REQUEST, "Invalid Request"));
    }
    auto response = server::answer(service.server, body, *protocol);
    return message(request, bhttp::status::ok, response);
}

Response handle(Service& service, const Request& request) {
    if (!trusted(request, service.port))
        return plain(request, bhttp::status::forbidden, "Forbidden\n");
    auto target = std::string_view(request.target());
    target = target.substr(0, target.find('?'));
    if (target != PATH) return plain(request, bhttp::status::not_found, "Not Found\n");
    switch (request.method()) {
        case bhttp::verb::post:
            return post(service, request);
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

class Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(tcp::socket socket, Service& service)
        : socket_(std::move(socket)), timer_(socket_.get_executor()), service_(service) {}

    void start() { read(); }

    // Since when it waits for a request; nothing while one is read or answered.
    std::optional<Instant> idle_since() const { return idle_since_; }

    void close() {
        closed_ = true;
        idle_since_.reset();
        timer_.cancel();
        beast::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

  private:
    // Closes the connection when the phase now begun is not over in time.
    void limit(std::chrono::steady_clock::duration duration) {
        timer_.expires_after(duration);
        timer_.async_wait([self = weak_from_this()](beast::error_code ec) {
            if (ec) return;
            if (auto connection = self.lock()) connection->close();
        });
    }

    void read() {
        if (closed_) return;
        parser_.emplace();
        parser_->body_limit(BODY_LIMIT);
        if (buffer_.size() > 0) {
            read_header();
            return;
        }
        idle_since_ = std::chrono::steady_clock::now();
        limit(service_.limits.idle);
        socket_.async_wait(tcp::socket::wait_read,
                           [self = shared_from_this()](beast::error_code ec) {
                               self->idle_since_.reset();
                               if (ec || self->closed_) {
                                   self->close();
                                   return;
                               }
                               self->read_header();
                           });
    }

    void read_header() {
        limit(service_.limits.header);
        bhttp::async_read_header(socket_, buffer_, *parser_,
                                 [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                     if (ec) {
                                         self->on_read(ec);
                                         return;
                                     }
                                     self->read_body();
                                 });
    }

    void read_body() {
        limit(service_.limits.body);
        bhttp::async_read(
            socket_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
    }

    void on_read(beast::error_code ec) {
        if (closed_) return;
        if (ec == bhttp::error::body_limit) {
            Request head = parser_->release();
            head.keep_alive(false);
            write(plain(head, bhttp::status::payload_too_large, "Payload Too Large\n"));
            return;
        }
        if (ec == bhttp::error::header_limit) {
            Response response{bhttp::status::request_header_fields_too_large, 11};
            response.set(bhttp::field::content_type, "text/plain; charset=utf-8");
            response.keep_alive(false);
            response.body() = "Request Header Fields Too Large\n";
            response.prepare_payload();
            write(std::move(response));
            return;
        }
        if (ec) {
            close();
            return;
        }
        timer_.cancel();
        write(handle(service_, parser_->get()));
    }

    void write(Response response) {
        limit(service_.limits.body);
        auto shared = std::make_shared<Response>(std::move(response));
        bhttp::async_write(socket_, *shared,
                           [self = shared_from_this(), shared](beast::error_code ec, std::size_t) {
                               if (ec || !shared->keep_alive())
                                   self->close();
                               else
                                   self->read();
                           });
    }

    tcp::socket socket_;
    asio::steady_timer timer_;
    Service& service_;
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    std::optional<Instant> idle_since_;
    bool closed_ = false;
};

// Closes the connection idle the longest; false when none is idle.
bool close_longest_idle(Service& service) {
    std::shared_ptr<Connection> longest;
    for (const auto& weak : service.connections) {
        auto connection = weak.lock();
        if (!connection || !connection->idle_since()) continue;
        if (!longest || *connection->idle_since() < *longest->idle_since())
            longest = std::move(connection);
    }
    if (!longest) return false;
    longest->close();
    return true;
}

// Takes a new connection within the cap on open ones.
void admit(Service& service, tcp::socket socket) {
    service.connections.remove_if([](const auto& weak) { return weak.expired(); });
    if (service.connections.size() >= service.limits.connections && !close_longest_idle(service)) {
        beast::error_code ignored;
        socket.close(ignored);
        return;
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    auto connection = std::make_shared<Connection>(std::move(socket), service);
    service.connections.push_back(connection);
    connection->start();
}

void accept(Listener::Impl& impl, Service& service);

// After a failed accept: a descriptor is freed where one is idle, and the
// next accept waits, longer after every failure in a row.
void accept_later(Listener::Impl& impl, Service& service, beast::error_code failure) {
    if (failure == asio::error::no_descriptors) close_longest_idle(service);
    auto timer = std::make_shared<asio::steady_timer>(impl.context, service.accept_retry);
    service.accept_retry = std::min(service.accept_retry * 2, service.limits.accept_retry_longest);
    timer->async_wait([&impl, &service, timer](beast::error_code ec) {
        if (ec || !impl.acceptor.is_open()) return;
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
        admit(service, std::move(socket));
        accept(impl, service);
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
             std::shared_ptr<tabs::Tabs> tabs, const std::function<void(const Listener&)>& bound) {
    auto listener = bind(port);
    if (!listener) {
        report(std::unexpected(listener.error()));
        return;
    }
    if (bound) bound(*listener);
    report({});
    // The first document an agent sends finds the schema and rule sets compiled.
    const auto preparing = tovik_validation::prepare::Preparation::start();
    auto server = server::Server::sharing(root::Roots::for_the_server(), std::move(tabs));
    auto served = serve(*listener, std::move(server));
    report(std::unexpected(served ? std::string("the service has stopped") : served.error()));
}

}  // namespace tovik_mcp::http
