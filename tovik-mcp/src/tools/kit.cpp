#include "kit.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>
#include <tovik_commands/meta/registry/tool.hpp>
#include <tovik_common/expected.hpp>

#include "../text.hpp"

namespace tovik_mcp::tools {

// Why a command no longer runs, as a log line repeats it: a refusal that
// lists every line of a large invoice stays a line.
constexpr std::size_t FAILURE_CHARACTERS = 300;

namespace meta = tovik_commands::meta;

namespace {

// The number's text as the JSON reader holds it: an integer in decimal
// digits, any other number in the shortest form that reads back the same.
std::string number_text(const Json& value) {
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
    return std::string(buffer, end);
}

}  // namespace

Handler handler_in(std::span<const Tool> tools, std::string_view name) {
    for (const auto& tool : tools)
        if (tool.name == name) return tool.handler;
    return nullptr;
}

Json document_property() {
    return property("string", "Which open document: a name from `list_documents`, or a path.");
}

Json property(std::string_view type, std::string_view description) {
    Json out;
    out["type"] = type;
    out["description"] = description;
    return out;
}

Json object_schema(Json properties, std::optional<Json> required) {
    Json out;
    out["type"] = "object";
    out["additionalProperties"] = false;
    if (required) out["required"] = std::move(*required);
    out["properties"] = std::move(properties);
    return out;
}

Json with_document_first(Json properties, Json required) {
    Json all = Json{{"document", document_property()}};
    for (auto& [key, value] : properties.items()) all[key] = value;
    return object_schema(std::move(all), std::move(required));
}

Json one_document() { return with_document_first(Json::object(), Json::array({"document"})); }

Json with_document(Json schema) {
    schema.erase("title");
    schema.erase("$schema");
    if (auto it = schema.find("properties"); it != schema.end() && it->is_object())
        (*it)["document"] = document_property();
    auto required = schema.find("required");
    if (required != schema.end() && required->is_array())
        required->insert(required->begin(), "document");
    else
        schema["required"] = Json::array({"document"});
    return schema;
}

std::optional<std::string> string(const Json& arguments, std::string_view key) {
    auto it = arguments.find(key);
    if (it == arguments.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool flag(const Json& arguments, std::string_view key) {
    auto it = arguments.find(key);
    return it != arguments.end() && it->is_boolean() && it->get<bool>();
}

std::expected<std::string, std::string> take_document(Json& arguments) {
    auto it = arguments.find("document");
    if (it == arguments.end())
        return std::unexpected("`document` is missing: which document is meant?");
    Json value = std::move(*it);
    arguments.erase("document");
    if (!value.is_string())
        return std::unexpected(fmt::format("`document` is a name, not {}", value.dump()));
    return value.get<std::string>();
}

std::expected<const session::Open*, std::string> find_open(const session::Session& session,
                                                           std::string_view name) {
    const auto* found = session.find(name);
    if (found == nullptr) return std::unexpected(session::not_open(name));
    return found;
}

std::expected<const session::Open*, std::string> take_open(const session::Session& session,
                                                           Json& arguments) {
    const auto name = TOVIK_TRY(take_document(arguments));
    return find_open(session, name);
}

bool wants_text(const Json& schema, std::string_view key) {
    auto properties = schema.find("properties");
    if (properties == schema.end() || !properties->is_object()) return false;
    auto property = properties->find(key);
    if (property == properties->end() || !property->is_object()) return false;
    auto type = property->find("type");
    if (type == property->end()) return false;
    if (type->is_string()) return *type == "string";
    if (type->is_array())
        return std::any_of(type->begin(), type->end(), [](const Json& t) { return t == "string"; });
    return false;
}

Json numbers_as_text(std::string_view tool, const Json& arguments) {
    const auto* entry = meta::tool::find(tool);
    if (entry == nullptr) return arguments;
    return numbers_as_text(*entry, arguments);
}

Json numbers_as_text(const meta::tool::Tool& command, const Json& arguments) {
    if (!arguments.is_object()) return arguments;
    auto schema = command.schema();
    Json out = Json::object();
    for (const auto& [key, value] : arguments.items()) {
        if (value.is_number() && wants_text(schema, key))
            out[key] = number_text(value);
        else
            out[key] = value;
    }
    return out;
}

std::string stranded(const tovik_commands::history::History& history) {
    std::string lines;
    for (const auto& stage : history.stages()) {
        if (stage.result) continue;
        if (!lines.empty()) lines += "\n";
        lines += fmt::format("  {} {}: {}", stage.id.to_string(), stage.action.headline(),
                             text::cut(stage.result.error().message(), FAILURE_CHARACTERS));
    }
    if (lines.empty()) return {};
    return "\n\nThese commands no longer run:\n" + lines;
}

}  // namespace tovik_mcp::tools
