#include "tools.hpp"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>
#include <tovik_commands/meta/registry/tool.hpp>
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

// What a tool name stands for: a written tool or an editing command.
struct Named {
    const Tool* written = nullptr;
    const meta::tool::Tool* command = nullptr;
};

// Every tool by name, built once; a written tool wins over a command of the same name.
const std::unordered_map<std::string_view, Named>& by_name() {
    static const auto all = [] {
        std::unordered_map<std::string_view, Named> out;
        for (const auto& tool : written()) out.emplace(tool.name, Named{&tool, nullptr});
        for (const auto& entry : meta::tool::TOOLS) out.emplace(entry.name, Named{nullptr, &entry});
        return out;
    }();
    return all;
}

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

Answer command(session::Session& session, const meta::tool::Tool& entry, Json arguments) {
    const auto name = entry.name;
    auto document = take_document(arguments);
    if (!document) return std::unexpected(document.error());
    const auto schema = entry.schema();
    auto given = numbers_as_text_by(schema, arguments);
    // The record's decoder would refuse a value of another type too, but
    // without saying which argument it was.
    if (auto refused =
            mistyped(name, schema.value("properties", Json::object()), given, Typing::Exact))
        return std::unexpected(std::move(*refused));
    auto action = meta::Meta::from_tool(name, std::move(given));
    if (!action) return std::unexpected(action.error().message());
    auto where = session.writable(*document);
    if (!where) return std::unexpected(where.error());
    if (auto* tab = std::get_if<session::InWindow>(&*where)) {
        auto answer = session.in_the_window(*tab, std::move(*action));
        if (!answer) return std::unexpected(answer.error());
        return Reply{std::move(*answer), std::nullopt, std::nullopt};
    }
    auto* own = std::get<session::Open*>(*where);
    const auto before = own->history.shared_document();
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
    // The log keeps it as it keeps every command; the answer does not let it
    // pass for a change.
    if (before && stage->text() == *before)
        note += fmt::format(
            "\n\nNothing changed: the document already said this. {} stays in the log all the "
            "same; `undo_command` takes it out.",
            stage->id.to_string());
    return Reply{fmt::format("{}{}\n\n{}", effect::stage(*stage), note, check::line(*own)),
                 std::nullopt, std::nullopt};
}

bool own_document(const session::Session& session, std::string_view text) {
    for (const auto& document : session.documents)
        if (document.name == text) return true;
    return session::by_path(session.documents, text).has_value();
}

}  // namespace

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
                           with_document(entry.schema()), Reach::Edits, Mode::Command});
    return out;
}

const Tool* definition(std::string_view name) {
    static const auto listed = tools();
    static const auto by_name = [] {
        std::unordered_map<std::string_view, const Tool*> out;
        for (const auto& tool : listed) out.emplace(tool.name, &tool);
        return out;
    }();
    const auto found = by_name.find(name);
    return found == by_name.end() ? nullptr : found->second;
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

namespace {

// The caller's long texts as an answer may repeat them: each string value
// above the citing length, and the JSON text of each long argument, as a
// refusal that names the value prints it. Texts too long for any answer to
// hold are left to the cut of the refusal.
constexpr std::size_t LONGEST_SEARCHED = std::size_t{2} << 20;

std::vector<std::string> long_texts(const Json& arguments) {
    std::vector<std::string> out;
    const auto keep = [&out](std::string text) {
        if (text.size() > text::CITED_CHARACTERS && text.size() <= LONGEST_SEARCHED)
            out.push_back(std::move(text));
    };
    std::vector<const Json*> open{&arguments};
    while (!open.empty()) {
        const Json* value = open.back();
        open.pop_back();
        if (value->is_string()) keep(value->get_ref<const std::string&>());
        if (value->is_structured())
            for (const auto& item : *value) open.push_back(&item);
    }
    if (arguments.is_object())
        for (const auto& item : arguments)
            if (!item.is_string() || item.get_ref<const std::string&>().size() <= LONGEST_SEARCHED)
                keep(item.dump(-1, ' ', false, Json::error_handler_t::replace));
    // The longer first: a text may hold a shorter one.
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.size() > b.size(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Every place where the text repeats one of `repeated` whole, cited instead.
void cite_in(std::string& text, const std::vector<std::string>& repeated) {
    for (const auto& long_text : repeated) {
        if (long_text.size() > text.size()) continue;
        const auto citation = text::cited(long_text);
        std::string out;
        std::size_t from = 0;
        while (true) {
            const auto at = text.find(long_text, from);
            out.append(text, from, at == std::string::npos ? std::string::npos : at - from);
            if (at == std::string::npos) break;
            out += citation;
            from = at + long_text.size();
        }
        text = std::move(out);
    }
}

// Above this a refusal is cut: it is a sentence, not a document.
constexpr std::size_t LONGEST_REFUSAL = 4096;

std::string bounded(std::string refusal) {
    if (refusal.size() <= LONGEST_REFUSAL) return refusal;
    std::size_t cut = LONGEST_REFUSAL;
    while (cut > 0 && (static_cast<unsigned char>(refusal[cut]) & 0xC0) == 0x80) --cut;
    const auto total = refusal.size();
    refusal.resize(cut);
    refusal += fmt::format("… ({} bytes in all)", total);
    return refusal;
}

Answer dispatch(session::Session& session, std::string_view name, std::optional<Json> given);

}  // namespace

// The caller's own long texts come back cited, in a refusal and in what an
// edit reports it did, so that an answer stays the size of a sentence.
Answer call(session::Session& session, std::string_view name, std::optional<Json> given) {
    std::vector<std::string> repeated;
    if (given) repeated = long_texts(*given);
    auto answer = dispatch(session, name, std::move(given));
    if (!answer) {
        cite_in(answer.error(), repeated);
        return std::unexpected(bounded(std::move(answer.error())));
    }
    cite_in(answer->text, repeated);
    return answer;
}

namespace {

Answer dispatch(session::Session& session, std::string_view name, std::optional<Json> given) {
    Json arguments = Json::object();
    if (given && !given->is_null()) {
        if (!given->is_object())
            return std::unexpected(
                fmt::format("arguments have to be an object, not {}", text::cited(given->dump())));
        arguments = std::move(*given);
    }
    const auto found = by_name().find(name);
    if (found == by_name().end()) return std::unexpected(nearest(name));
    const Tool* definition = found->second.written;
    if (definition) {
        auto properties = definition->schema.find("properties");
        if (properties != definition->schema.end() && properties->is_object() &&
            !arguments.empty()) {
            for (const auto& [key, value] : arguments.items())
                if (!properties->contains(key))
                    return std::unexpected(fmt::format("{}: unknown field `{}`, expected {}", name,
                                                       text::cited(key),
                                                       allowed_names(*properties)));
            if (auto refused = mistyped(name, *properties, arguments, Typing::Lenient))
                return std::unexpected(std::move(*refused));
        }
    }
    if (auto document = string(arguments, "document")) {
        if (!own_document(session, *document)) session.ask_the_window();
    } else if (name == "server_info" || name == "open_document" || name == "list_documents") {
        session.ask_the_window();
    }
    if (definition) return definition->handler(session, arguments);
    return command(session, *found->second.command, std::move(arguments));
}

}  // namespace

}  // namespace tovik_mcp::tools
