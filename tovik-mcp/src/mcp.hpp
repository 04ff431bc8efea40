#pragma once

// The MCP messages the server answers: initialisation, ping, the tool list
// and tool calls, as JSON-RPC 2.0 values.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <tovik_mcp/server.hpp>
#include <tovik_mcp/session.hpp>

#include "tools/tools.hpp"

namespace tovik_mcp::server {

using Json = nlohmann::ordered_json;

// JSON-RPC 2.0 error codes.
inline constexpr int PARSE_ERROR = -32700;
inline constexpr int INVALID_REQUEST = -32600;
inline constexpr int METHOD_NOT_FOUND = -32601;
inline constexpr int INVALID_PARAMS = -32602;
inline constexpr int INTERNAL_ERROR = -32603;

// The protocol versions this server speaks, newest first.
bool supported(std::string_view version);

Json error(const Json& id, int code, std::string_view message);

// The JSON text of a message as it is sent (bytes that are not UTF-8 replaced).
std::string text_of(const Json& message);

// The answer to one request (a message with a method and an id), as the text
// sent. For "initialize", `protocol` is set to the negotiated version.
std::string answer(const Server& server, Json request, std::string& protocol);

// Set by the transport once the client cancels a call.
using Cancelled = std::atomic<bool>;
// The answer to a "tools/call" request whose client may cancel it while it
// waits: nothing when the call was cancelled before it began its work, and
// was dropped unrun. A call that began runs to its end.
std::optional<std::string> answer_call(const Server& server, Json request,
                                       const Cancelled* cancelled);

// What the handler answers to the three requests it serves itself.
Json info(std::string_view protocol);
Json list_tools();
std::string call_tool(const Server& server, std::string_view name, std::optional<Json> arguments,
                      const Json& id);
// Where a tool call is worked on: where its request was read (it touches no
// document, no file and not the window, or is refused before any tool runs),
// among the light calls or the heavy ones (checks, prints, files) on small
// texts, among the calls on big texts, or as the one call at a time on a
// large text. A call weighs what the larger of its text and its request
// does, so that calls on small documents never wait behind ones on big
// texts.
enum class Weight { Here, Light, Heavy, Big, Large };
// Texts from this size on are big.
inline constexpr std::size_t BIG = std::size_t{1} << 20;
// The weight of a "tools/call" request of that many bytes.
Weight weight_of(const Server& server, const Json& request, std::size_t bytes = 0);

// The MCP result of one tool answer.
Json result_of(const tools::Answer& answer);

// The session behind a server, for tests and the window side.
session::Session& session_of(const Server& server);

}  // namespace tovik_mcp::server
