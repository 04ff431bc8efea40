// One HTTP exchange with the MCP endpoint, as the tests and benchmarks make it:
// a JSON body, both answer types accepted, the session named when there is one.
#pragma once

#include <string>
#include <string_view>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace tovik_mcp::testing {

inline boost::beast::http::response<boost::beast::http::string_body> exchange(
    boost::asio::ip::tcp::socket& socket, boost::beast::flat_buffer& buffer, std::string_view host,
    std::string_view session, boost::beast::http::verb method, std::string_view target,
    std::string body, bool keep_alive = true) {
    namespace bhttp = boost::beast::http;
    bhttp::request<bhttp::string_body> request{
        method, boost::beast::string_view(target.data(), target.size()), 11};
    request.set(bhttp::field::host, boost::beast::string_view(host.data(), host.size()));
    request.set(bhttp::field::content_type, "application/json");
    request.set(bhttp::field::accept, "application/json, text/event-stream");
    if (!session.empty())
        request.set("Mcp-Session-Id", boost::beast::string_view(session.data(), session.size()));
    request.keep_alive(keep_alive);
    request.body() = std::move(body);
    request.prepare_payload();
    bhttp::write(socket, request);
    bhttp::response<bhttp::string_body> response;
    bhttp::read(socket, buffer, response);
    return response;
}

}  // namespace tovik_mcp::testing
