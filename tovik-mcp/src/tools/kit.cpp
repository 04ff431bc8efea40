#include "kit.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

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

// ---- the types the schemas give ---------------------------------------------

// A whole number as JSON may write it: 2, or 2.0 as far as a double holds it.
bool whole(const Json& value) {
    if (value.is_number_integer()) return true;
    if (!value.is_number_float()) return false;
    const double v = value.get<double>();
    return std::isfinite(v) && std::floor(v) == v;
}

bool of_type(const Json& value, std::string_view type, Typing typing) {
    if (type == "string") return value.is_string();
    if (type == "boolean") return value.is_boolean();
    if (type == "integer")
        return typing == Typing::Exact ? value.is_number_integer() : whole(value);
    if (type == "number") return value.is_number();
    if (type == "object") return value.is_object();
    if (type == "array") return value.is_array();
    if (type == "null") return value.is_null();
    return true;
}

std::string_view type_words(std::string_view type) {
    if (type == "string") return "a text";
    if (type == "boolean") return "`true` or `false`";
    if (type == "integer") return "a whole number";
    if (type == "number") return "a number";
    if (type == "object") return "an object";
    if (type == "array") return "a list";
    return type;
}

std::string types_words(const Json& types) {
    if (types.is_string()) return std::string(type_words(types.get<std::string>()));
    std::vector<std::string> words;
    for (const auto& type : types)
        if (type.is_string() && type != "null")
            words.emplace_back(type_words(type.get<std::string>()));
    return text::join(words, " or ");
}

bool matches(const Json& value, const Json& types, Typing typing) {
    if (types.is_string()) return of_type(value, types.get<std::string>(), typing);
    if (!types.is_array()) return true;
    return std::any_of(types.begin(), types.end(), [&](const Json& type) {
        return type.is_string() && of_type(value, type.get<std::string>(), typing);
    });
}

// Arguments whose written tools refuse every other type in words of their
// own, that say more than a type can: what the value is for.
constexpr std::string_view OWN_WORDING[] = {"command", "arguments", "fields", "history", "scale"};

bool among(std::span<const std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string not_a_name(const Json& value) {
    return fmt::format("`document` is a name, not {}",
                       text::cited(value.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

// What holding one value against its schema came to.
struct Held {
    std::optional<std::string> refusal;
    // A key the schema does not know: what follows is the decoder's to word,
    // in its own order, so nothing after it is looked at here.
    bool unknown = false;
};

Held hold(std::string_view tool, const std::string& where, const Json& schema, const Json& value,
          Typing typing);

// The members of an object value against the properties of its schema, in
// the order sent.
Held hold_members(std::string_view tool, const std::string& prefix, const Json& properties,
                  const Json& value, Typing typing) {
    for (const auto& [key, member] : value.items()) {
        const auto property = properties.find(key);
        if (property == properties.end()) return Held{std::nullopt, true};
        auto held = hold(tool, prefix.empty() ? key : fmt::format("{}.{}", prefix, key), *property,
                         member, typing);
        if (held.refusal || held.unknown) return held;
    }
    return {};
}

// A value of another type is never read as left out: `path: ["copy.xml"]`
// taken as no path would write over the original. For a written tool null
// stands for a value left out, as its readers have always taken it.
Held hold(std::string_view tool, const std::string& where, const Json& schema, const Json& value,
          Typing typing) {
    if (!schema.is_object()) return {};
    if (typing == Typing::Lenient && (value.is_null() || among(OWN_WORDING, where))) return {};
    if (where == "document") {
        if (value.is_string()) return {};
        return Held{not_a_name(value)};
    }
    const auto types = schema.find("type");
    if (types != schema.end() && !matches(value, *types, typing))
        return Held{
            fmt::format("{}: `{}` takes {}, not {}.", tool, where, types_words(*types),
                        text::cited(value.dump(-1, ' ', false, Json::error_handler_t::replace)))};
    // A whole number's floor is told here; other numbers' ranges their tools word.
    if (auto minimum = schema.find("minimum");
        minimum != schema.end() && minimum->is_number() && types != schema.end() &&
        *types == "integer" && value.is_number() && value.get<double>() < minimum->get<double>())
        return Held{fmt::format("{}: `{}` is {} at least, not {}.", tool, where, minimum->dump(),
                                value.dump())};
    if (typing == Typing::Exact) {
        // A command's record is held to its nested records and lists too.
        if (value.is_object())
            if (auto properties = schema.find("properties");
                properties != schema.end() && properties->is_object())
                return hold_members(tool, where, *properties, value, typing);
        if (value.is_array())
            if (auto items = schema.find("items"); items != schema.end())
                for (std::size_t i = 0; i < value.size(); ++i) {
                    auto held =
                        hold(tool, fmt::format("{}[{}]", where, i), *items, value[i], typing);
                    if (held.refusal || held.unknown) return held;
                }
    }
    return {};
}

}  // namespace

std::optional<std::string> mistyped(std::string_view tool, const Json& properties,
                                    const Json& arguments, Typing typing) {
    if (!properties.is_object() || !arguments.is_object()) return std::nullopt;
    return hold_members(tool, "", properties, arguments, typing).refusal;
}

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
    if (!value.is_string()) return std::unexpected(not_a_name(value));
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
    return numbers_as_text_by(command.schema(), arguments);
}

Json numbers_as_text_by(const Json& schema, const Json& arguments) {
    if (!arguments.is_object()) return arguments;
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
