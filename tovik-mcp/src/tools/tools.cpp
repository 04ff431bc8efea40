#include "tools.hpp"

#include <algorithm>
#include <charconv>
#include <map>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>
#include <tovik_formats.hpp>

#include "../check.hpp"
#include "../effect.hpp"
#include "../text.hpp"
#include "catalog.hpp"
#include "document.hpp"
#include "print.hpp"
#include "read.hpp"
#include "review.hpp"

namespace tovik_mcp::tools {

namespace meta = tovik_commands::meta;

namespace {

// The catalogue tools and their handlers, in list order.
constexpr Entry HANDLERS[] = {
    {"list_formats",
     [](session::Session&, const Json&) -> Answer { return catalog::list_formats(); }},
    {"server_info",
     [](session::Session& s, const Json&) -> Answer { return catalog::server_info(s); }},
    {"identify_document",
     [](session::Session& s, const Json& a) { return catalog::identify_document(s, a); }},
    {"validate_file",
     [](session::Session& s, const Json& a) { return catalog::validate_file(s, a); }},
    {"explain_rule",
     [](session::Session& s, const Json& a) { return catalog::explain_rule(s, a); }},
};

std::string allowed_names(const Json& properties) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : properties.items()) keys.push_back(fmt::format("`{}`", key));
    if (keys.empty()) return "no fields";
    if (keys.size() == 1) return keys[0];
    if (keys.size() == 2) return fmt::format("{} or {}", keys[0], keys[1]);
    std::string joined;
    for (const auto& key : keys) joined += (joined.empty() ? "" : ", ") + key;
    return fmt::format("one of {}", joined);
}

std::vector<std::string_view> words(std::string_view name) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        auto end = name.find('_', start);
        out.push_back(name.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return out;
        start = end + 1;
    }
}

// The number's text as the JSON reader holds it: an integer in decimal
// digits, any other number in the shortest form that reads back the same.
std::string number_text(const Json& value) {
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
    return std::string(buffer, end);
}

// The note after a command that wrote BT-1 on a document whose name does not
// follow it.
std::string renaming_note(const session::Open& document) {
    auto read = tovik_formats::read(document.history.document());
    if (!read || !read->invoice.number) return {};
    std::string number(text::trim(read->invoice.number->text));
    if (number == document.name) return {};
    return fmt::format(
        "\n\nIt is still called `{}` here. The name was taken when the document came in and does "
        "not follow BT-1, so `{}` addresses nothing — every call keeps naming `{}`.",
        document.name, number, document.name);
}

Answer command(session::Session& session, std::string_view name, Json arguments) {
    auto document = take_document(arguments);
    if (!document) return std::unexpected(document.error());
    auto action = meta::Meta::from_tool(name, numbers_as_text(name, arguments));
    if (!action) return std::unexpected(action.error().message());
    auto where = session.writable(*document);
    if (!where) return std::unexpected(where.error());
    if (auto* tab = std::get_if<session::InWindow>(&*where)) {
        auto answer = session.in_the_window(*tab, std::move(*action));
        if (!answer) return std::unexpected(answer.error());
        return Reply{std::move(*answer), std::nullopt, std::nullopt};
    }
    auto* own = std::get<session::Open*>(*where);
    auto id = own->history.push(std::move(*action));
    const auto* stage = own->history.stage(id);
    if (!stage->result) {
        auto refusal =
            fmt::format("{}: {}{}", stage->action.headline(), stage->result.error().message(),
                        way_out(name, stage->result.error()));
        own->history.remove(id);
        return std::unexpected(std::move(refusal));
    }
    std::string note;
    if (effect::wrote_the_number(*stage->result)) note = renaming_note(*own);
    return Reply{fmt::format("{}{}\n\n{}", effect::stage(*stage), note, check::line(*own)),
                 std::nullopt, std::nullopt};
}

bool own_document(const session::Session& session, std::string_view text) {
    for (const auto& document : session.documents)
        if (document.name == text) return true;
    return session::by_path(session.documents, text).has_value();
}

}  // namespace

Handler handler_in(std::span<const Entry> table, std::string_view name) {
    for (const auto& entry : table)
        if (entry.name == name) return entry.handler;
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

const std::vector<Tool>& written() {
    // The definitions are fixed text: built on first use, not on every call
    // that looks one of them up.
    static const std::vector<Tool> all = [] {
        auto out = document::tools();
        for (auto& tool : review::tools()) out.push_back(std::move(tool));
        for (auto& tool : read::tools()) out.push_back(std::move(tool));
        for (auto& tool : print::tools()) out.push_back(std::move(tool));
        for (auto& tool : catalog::tools()) out.push_back(std::move(tool));
        return out;
    }();
    return all;
}

std::vector<Tool> tools() {
    auto out = written();
    for (const auto& entry : meta::tool::TOOLS)
        out.push_back(Tool{std::string(entry.name), entry.description(),
                           with_document(entry.schema()), Reach::Edits});
    return out;
}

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
    if (entry == nullptr || !arguments.is_object()) return arguments;
    auto schema = entry->schema();
    Json out = Json::object();
    for (const auto& [key, value] : arguments.items()) {
        if (value.is_number() && wants_text(schema, key))
            out[key] = number_text(value);
        else
            out[key] = value;
    }
    return out;
}

std::string way_out(std::string_view tool, const meta::MetaError& error) {
    std::vector<const meta::tool::Tool*> offered;
    if (const auto* missing = std::get_if<meta::MetaError::Missing>(&error.value)) {
        std::string term(missing->term);
        offered = check::by_terms(std::span(&term, 1));
    } else if (const auto* off = std::get_if<meta::MetaError::NotOnList>(&error.value)) {
        std::string term(off->term);
        offered = check::by_terms(std::span(&term, 1));
    } else if (const auto* broken = std::get_if<meta::MetaError::Broken>(&error.value)) {
        for (const auto& rule : broken->broken)
            for (const auto* fix : catalog::fixes_for(rule.rule)) offered.push_back(fix);
    }
    std::vector<std::string> lines;
    for (const auto* fix : offered) {
        if (fix->name == tool) continue;
        auto line = fmt::format("\n  → `{}` — {}", fix->name, fix->label());
        if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
    }
    std::string out;
    for (const auto& line : lines) out += line;
    return out;
}

std::string stranded(const tovik_commands::history::History& history) {
    std::string lines;
    for (const auto& stage : history.stages()) {
        if (stage.result) continue;
        if (!lines.empty()) lines += "\n";
        lines += fmt::format("  {} {}: {}", stage.id.to_string(), stage.action.headline(),
                             stage.result.error().message());
    }
    if (lines.empty()) return {};
    return "\n\nThese commands no longer run:\n" + lines;
}

std::string nearest(std::string_view name) {
    std::vector<std::string> candidates;
    for (const auto& tool : written()) candidates.push_back(tool.name);
    for (const auto& entry : meta::tool::TOOLS) candidates.emplace_back(entry.name);
    auto asked = words(name);
    std::vector<std::pair<std::size_t, std::string>> scored;
    for (auto& candidate : candidates) {
        auto theirs = words(candidate);
        std::size_t score = 0;
        for (auto word : asked)
            if (word.size() >= 4 && std::find(theirs.begin(), theirs.end(), word) != theirs.end())
                ++score;
        if (score > 0) scored.emplace_back(score, std::move(candidate));
    }
    std::sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first > b.first;
        return a.second < b.second;
    });
    if (scored.empty())
        return fmt::format(
            "{} is not a tool here. `server_info` says how many there are; the list the client "
            "was given at the start names them.",
            text::cited(name));
    std::string list;
    for (std::size_t i = 0; i < scored.size() && i < 5; ++i)
        list += fmt::format("{}`{}`", i == 0 ? "" : ", ", scored[i].second);
    return fmt::format("{} is not a tool here. Nearest: {}.", text::cited(name), list);
}

Answer call(session::Session& session, std::string_view name, std::optional<Json> given) {
    Json arguments = Json::object();
    if (given && !given->is_null()) {
        if (!given->is_object())
            return std::unexpected(
                fmt::format("arguments have to be an object, not {}", given->dump()));
        arguments = std::move(*given);
    }
    const Tool* definition = nullptr;
    for (const auto& tool : written()) {
        if (tool.name != name) continue;
        definition = &tool;
        break;
    }
    if (definition) {
        auto properties = definition->schema.find("properties");
        if (properties != definition->schema.end() && properties->is_object() &&
            !arguments.empty()) {
            for (const auto& [key, value] : arguments.items())
                if (!properties->contains(key))
                    return std::unexpected(fmt::format("{}: unknown field `{}`, expected {}", name,
                                                       key, allowed_names(*properties)));
        }
    } else if (meta::tool::find(name) == nullptr) {
        return std::unexpected(nearest(name));
    }
    if (auto document = string(arguments, "document")) {
        if (!own_document(session, *document)) session.ask_the_window();
    } else if (name == "server_info" || name == "open_document" || name == "list_documents") {
        session.ask_the_window();
    }
    if (definition) {
        if (auto own = document::handler(name)) return own(session, arguments);
        if (auto own = review::handler(name)) return own(session, arguments);
        if (auto own = read::handler(name)) return own(session, arguments);
        if (auto own = print::handler(name)) return own(session, arguments);
        if (auto own = handler_in(HANDLERS, name)) return own(session, arguments);
        return std::unexpected(nearest(name));
    }
    return command(session, name, std::move(arguments));
}

}  // namespace tovik_mcp::tools
