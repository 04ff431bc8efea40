#pragma once

// What every tool family is written with: the tool record a family exports,
// the reply of a call, and the argument and schema helpers the handlers share.
// The families sit on top of this; the registry (tools.hpp) sits on top of
// them and merges their records into one list.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <tovik_commands/history.hpp>
#include <tovik_mcp/session.hpp>

namespace tovik_commands::meta::tool {
struct Tool;
}

namespace tovik_mcp::tools {

using Json = nlohmann::ordered_json;

// What a tool touches, told to clients as hints.
enum class Reach : std::uint8_t { Reads, ReadsFiles, Edits, EditsFiles, Destroys, DestroysFiles };

struct Image {
    std::string bytes;
    std::string_view mime;
};

// The answer of a tool that did its work.
struct Reply {
    std::string text;
    std::optional<Image> image;
    std::optional<Json> structured;
};

// A reply, or the refusal text.
using Answer = std::expected<Reply, std::string>;

// A written tool's handler.
using Handler = Answer (*)(session::Session&, const Json&);

// One written tool as a family exports it: its definition for the tool list
// and the handler that answers its calls.
struct Tool {
    std::string name;
    std::string description;
    Json schema;
    Reach reach = Reach::Reads;
    Handler handler = nullptr;
};

// The handler of the tool of that name among these, or null.
Handler handler_in(std::span<const Tool> tools, std::string_view name);

// The written tools of every family, in list order; built once by the
// registry on top and counted by `server_info`.
const std::vector<Tool>& written();

std::optional<std::string> string(const Json& arguments, std::string_view key);
bool flag(const Json& arguments, std::string_view key);
std::expected<std::string, std::string> take_document(Json& arguments);
// The open document of that name or path, or the refusal that none is open under it.
std::expected<const session::Open*, std::string> find_open(const session::Session& session,
                                                           std::string_view name);
// The same for the `document` argument, taken out of the arguments.
std::expected<const session::Open*, std::string> take_open(const session::Session& session,
                                                           Json& arguments);
// The arguments of a command with every number given where its schema wants
// text turned into that number's text.
Json numbers_as_text(std::string_view tool, const Json& arguments);
Json numbers_as_text(const tovik_commands::meta::tool::Tool& command, const Json& arguments);
bool wants_text(const Json& schema, std::string_view key);
Json with_document(Json schema);
Json document_property();
// A property of an input schema: its JSON type and what it is for.
Json property(std::string_view type, std::string_view description);
// An object schema that allows no other properties; `required` names the ones a call must give.
Json object_schema(Json properties, std::optional<Json> required = std::nullopt);
// The same with `document` as the first property, ahead of `properties`.
Json with_document_first(Json properties, Json required);
// The schema of a tool whose one argument is the document.
Json one_document();
// The commands of the log that no longer run, as the tail of an answer.
std::string stranded(const tovik_commands::history::History& history);

}  // namespace tovik_mcp::tools
