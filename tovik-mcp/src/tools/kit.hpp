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

// How the server runs a tool against the session. A tool whose work stays in
// the session (an edit, a save, a close) never runs on a copy that is thrown
// away: what it did would be lost without a word.
enum class Mode : std::uint8_t {
    Undeclared,
    // Changes nothing of the session: runs on a copy of the documents its
    // arguments name, thrown away afterwards, so that a long one holds no
    // call on another document.
    OnACopy,
    // The same, one at a time: the print bridge sets one layout at a time.
    // What it writes is a file of its own, never the session.
    Prints,
    // Brings a document in or looks at every one: runs on a copy of the whole
    // session; what it brought in is added when its name is still free.
    OnTheWhole,
    // Changes one document's own history: worked out on a copy of it under
    // that document's lock and put back.
    Command,
    // Works on the session itself, holding its lock for the whole call.
    Locked,
};

// Where the server works on a call of a tool: where its request was read
// (`Here`: it touches no document, no file and not the window, when it names
// no document), among the light calls, or among the few heavy ones (checks,
// prints, files), so that light calls always find a worker.
enum class Load : std::uint8_t { Here, Light, Heavy };

// Whether an answer keeps to the bound of an answer or is the document or a
// file itself, handed over whole.
enum class Size : std::uint8_t { Bounded, Whole };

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
    Mode mode = Mode::Undeclared;
    Load load = Load::Light;
    Handler handler = nullptr;
    Size size = Size::Bounded;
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
// The same by an argument schema already made.
Json numbers_as_text_by(const Json& schema, const Json& arguments);
bool wants_text(const Json& schema, std::string_view key);

// How a call's values are held against the types their schema gives.
enum class Typing : std::uint8_t {
    // A written tool's: null stands for a value left out, and 2.0 is a whole number.
    Lenient,
    // An editing command's: its record takes exactly the JSON types its
    // schema names, null only where the schema lists it, in nested records
    // and lists as well.
    Exact,
};

// The refusal of the first argument, in the order sent, whose value its
// property in `properties` does not take: "{tool}: `{argument}` takes a
// text, not true."; a `document` that is no text keeps its own words.
// Nothing is looked at past an argument the properties do not name: that
// refusal is the caller's to word.
std::optional<std::string> mistyped(std::string_view tool, const Json& properties,
                                    const Json& arguments, Typing typing);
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
