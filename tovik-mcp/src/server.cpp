#include <tovik_mcp/server.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <fmt/format.h>
#include <tovik_common/fatal.hpp>
#include <tovik_common/large.hpp>

#include "mcp.hpp"
#include "request.hpp"
#include "text.hpp"

namespace tovik_mcp::server {

struct Server::Shared {
    // Held while the session's lists are read or changed, and for the whole
    // of a call that changes more than one document's history.
    std::mutex mutex;
    // Per document name: held for the whole of a command on that document,
    // so that two commands on one document run one after the other.
    std::map<std::string, std::shared_ptr<std::mutex>, std::less<>> documents;
    // The print bridge sets one layout at a time.
    std::mutex print;
    session::Session session;

    // The size of each open document's text, as the session last stood when
    // a call ended, kept apart from it: a call's lane is chosen by it while
    // another call may hold the session's lock for long (a save, a convert).
    struct Sized {
        std::string name;
        std::optional<std::filesystem::path> path;
        std::size_t bytes;
        bool own;
    };
    std::mutex sizes_mutex;  // held only to read or replace `sizes`
    std::vector<Sized> sizes;
};

struct Access {
    static Server::Shared& shared(const Server& server) { return *server.shared_; }
};

namespace {

// The bytes a call on the document works on: its text, or the PDF it was
// read out of when that is larger.
std::size_t size_of(const session::Open& document) {
    auto size = document.history.document().size();
    if (document.origin && document.origin->pdf)
        size = std::max(size, document.origin->pdf->size());
    return size;
}

// Takes the sizes of the session's documents as they stand; the session's
// lock is held.
void remember_sizes(Server::Shared& shared) {
    std::vector<Server::Shared::Sized> sizes;
    for (const auto* list : {&shared.session.documents, &shared.session.window})
        for (const auto& document : *list)
            sizes.push_back({document.name,
                             document.origin ? std::optional(document.origin->path) : std::nullopt,
                             size_of(document), list == &shared.session.documents});
    std::lock_guard lock(shared.sizes_mutex);
    shared.sizes = std::move(sizes);
}

}  // namespace

std::string_view instructions() {
    return "Edits electronic invoices (EN 16931: UBL, CII, XRechnung, ZUGFeRD/Factur-X).\n\n"
           "Open an invoice with `open_document`; several may be open at once and every other "
           "call names one of them. A command states an intention — \"this line has a new "
           "quantity\" — and carries out every consequence of it: the line total, the VAT "
           "breakdown, and the document totals all follow in one step. It refuses rather than "
           "leave the invoice in a state that would fail.\n\n"
           "Every change is validated as it is made and the answer says so, so there is no need "
           "to call `validate_document` after each one. `undo_command` takes a command back "
           "out; nothing touches a file until `save_document`.";
}

Server Server::sharing(root::Roots roots, std::shared_ptr<tabs::Tabs> tabs) {
    auto shared = std::make_shared<Shared>();
    shared->session.roots = std::move(roots);
    shared->session.tabs = std::move(tabs);
    return Server(std::move(shared));
}

session::Session& session_of(const Server& server) { return Access::shared(server).session; }

namespace {

constexpr std::string_view VERSIONS[] = {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};

const Json& object(const Json& value) {
    if (!value.is_object()) tovik_common::fatal(fmt::format("no schema: {}", value.dump()));
    return value;
}

}  // namespace

bool supported(std::string_view version) {
    for (auto known : VERSIONS)
        if (known == version) return true;
    return false;
}

Json error(const Json& id, int code, std::string_view message) {
    Json out;
    out["jsonrpc"] = "2.0";
    out["id"] = id;
    out["error"] = {{"code", code}, {"message", message}};
    return out;
}

Json info(std::string_view protocol) {
    Json out;
    out["protocolVersion"] = protocol;
    out["capabilities"] = {{"tools", Json::object()}};
    out["serverInfo"] = {{"name", NAME}, {"version", VERSION}};
    out["instructions"] = instructions();
    return out;
}

Json list_tools() {
    Json list = Json::array();
    for (const auto& tool : tools::tools()) {
        using tools::Reach;
        Json entry;
        entry["name"] = tool.name;
        entry["description"] = tool.description;
        entry["inputSchema"] = object(tool.schema);
        bool reads = tool.reach == Reach::Reads || tool.reach == Reach::ReadsFiles;
        bool destroys = tool.reach == Reach::Destroys || tool.reach == Reach::DestroysFiles;
        bool files = tool.reach == Reach::ReadsFiles || tool.reach == Reach::EditsFiles ||
                     tool.reach == Reach::DestroysFiles;
        entry["annotations"] = {
            {"readOnlyHint", reads}, {"destructiveHint", destroys}, {"openWorldHint", files}};
        list.push_back(std::move(entry));
    }
    Json out;
    out["tools"] = std::move(list);
    return out;
}

Json result_of(const tools::Answer& answer) {
    Json out;
    out["content"] = Json::array();
    if (!answer) {
        out["content"].push_back({{"type", "text"}, {"text", answer.error()}});
        out["isError"] = true;
        return out;
    }
    out["content"].push_back({{"type", "text"}, {"text", answer->text}});
    if (answer->image)
        out["content"].push_back({{"type", "image"},
                                  {"data", text::base64(answer->image->bytes)},
                                  {"mimeType", answer->image->mime}});
    if (answer->structured) out["structuredContent"] = *answer->structured;
    out["isError"] = false;
    return out;
}

namespace {

// The own document a call names in its argument `document`, by name or else
// by the path of its file; null for none. Only that argument names a
// document: the other texts (terms, codes, values) are never looked up as
// paths.
const session::Open* own_named(const session::Session& session,
                               const std::optional<Json>& arguments) {
    if (!arguments || !arguments->is_object()) return nullptr;
    auto named = tools::string(*arguments, "document");
    if (!named) return nullptr;
    for (const auto& document : session.documents)
        if (document.name == *named) return &document;
    if (auto at = session::by_path(session.documents, *named)) return &session.documents[*at];
    return nullptr;
}

// A call on a document that is not one of the session's own asks the window
// for its tabs, which are named beside every own document: such a call gets
// a copy of the whole session.
session::Session copy_for(const session::Session& session, const std::optional<Json>& arguments) {
    session::Session out{{}, {}, session.roots, session.tabs};
    if (!arguments || !arguments->is_object() || !arguments->contains("document")) return out;
    if (const auto* own = own_named(session, arguments)) {
        out.documents.push_back(*own);
        return out;
    }
    if (!tools::string(*arguments, "document")) return out;
    return {session.documents, session.window, session.roots, session.tabs};
}

// Work on a copy found its document changed under it this many times in a
// row: it is refused rather than tried without end.
constexpr int ATTEMPTS = 4;

std::string changed_meanwhile(std::string_view name) {
    return fmt::format(
        "{} changed while this was worked out, {} times in a row, so nothing was done. Sending "
        "it again tries once more.",
        text::cited(name), ATTEMPTS);
}

// Whether the client cancelled the call before it began its work: then it is
// dropped unrun. Once begun, a call runs to its end.
bool dropped(const Cancelled* cancelled) { return cancelled != nullptr && cancelled->load(); }

// A call that did not run: nothing to answer.
using Outcome = std::optional<tools::Answer>;

Outcome locked(Server::Shared& shared, std::string_view name, std::optional<Json> arguments,
               const Cancelled* cancelled) {
    std::lock_guard lock(shared.mutex);
    if (dropped(cancelled)) return std::nullopt;
    // The documents the call names may change here: no copy of them taken
    // before goes back over what it did. The others are left their state.
    std::vector<std::string> named;
    if (arguments && arguments->is_object())
        for (const auto& [key, value] : arguments->items())
            if (value.is_string())
                if (const auto* found = shared.session.find(value.get_ref<const std::string&>()))
                    named.push_back(found->name);
    auto answer = tools::call(shared.session, name, std::move(arguments));
    for (auto& document : shared.session.documents)
        if (std::find(named.begin(), named.end(), document.name) != named.end())
            document.revision = session::fresh_revision();
    remember_sizes(shared);
    return answer;
}

Outcome on_the_whole(Server::Shared& shared, std::string_view name,
                     const std::optional<Json>& arguments, const Cancelled* cancelled) {
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        // Nothing of an attempt before stayed: a cancelled call is over.
        if (dropped(cancelled)) return std::nullopt;
        auto copy = [&] {
            std::lock_guard lock(shared.mutex);
            return session::Session{shared.session.documents, shared.session.window,
                                    shared.session.roots, shared.session.tabs};
        }();
        const auto before = copy.documents.size();
        auto answer = tools::call(copy, name, arguments);
        std::lock_guard lock(shared.mutex);
        const bool taken = [&] {
            for (std::size_t i = before; i < copy.documents.size(); ++i)
                if (shared.session.find(copy.documents[i].name) != nullptr) return true;
            return false;
        }();
        // Another call took the name meanwhile: done again on a fresh copy,
        // which picks a free one.
        if (taken) continue;
        for (std::size_t i = before; i < copy.documents.size(); ++i)
            shared.session.documents.push_back(std::move(copy.documents[i]));
        shared.session.window = std::move(copy.window);
        remember_sizes(shared);
        return answer;
    }
    return std::unexpected(fmt::format(
        "Other calls took the name this one chose, {} times in a row, so nothing was opened. "
        "Sending it again tries once more; a `name` of its own avoids the race.",
        ATTEMPTS));
}

// A command runs on a copy of its document while that document's own lock
// is held; the copy is put back when nothing else changed the document
// meanwhile, and worked out again on a fresh copy when something did. Only
// the look and the put-back hold the session's lock, never the work. A
// command cancelled while it waits for its document is dropped there.
Outcome command_on_a_copy(Server::Shared& shared, std::string_view name,
                          std::optional<Json> arguments, const Cancelled* cancelled) {
    std::shared_ptr<std::mutex> document_lock;
    std::string named;
    {
        std::unique_lock lock(shared.mutex);
        const auto* document =
            arguments && arguments->is_object()
                ? shared.session.find(tools::string(*arguments, "document").value_or(""))
                : nullptr;
        if (document == nullptr || document->tab) {
            // The window runs it in its own log: nothing here to put back.
            if (dropped(cancelled)) return std::nullopt;
            auto copy = copy_for(shared.session, arguments);
            lock.unlock();
            return tools::call(copy, name, std::move(arguments));
        }
        named = document->name;
        auto& slot = shared.documents[document->name];
        if (!slot) slot = std::make_shared<std::mutex>();
        document_lock = slot;
    }
    std::lock_guard document_held(*document_lock);
    // A document as the copy took it.
    struct Copied {
        std::string name;
        std::uint64_t revision;
    };
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        // Waited for the document, or worked out on a copy that did not go
        // back: nothing of the call is in the document yet.
        if (dropped(cancelled)) return std::nullopt;
        std::vector<Copied> copied;
        auto copy = [&] {
            std::lock_guard lock(shared.mutex);
            auto out = copy_for(shared.session, arguments);
            for (const auto& document : out.documents)
                copied.push_back({document.name, document.revision});
            return out;
        }();
        auto answer = tools::call(copy, name, arguments);
        std::lock_guard lock(shared.mutex);
        std::vector<session::Open*> originals;
        for (const auto& known : copied) {
            session::Open* real = nullptr;
            for (auto& document : shared.session.documents)
                if (document.name == known.name) real = &document;
            if (real == nullptr || real->revision != known.revision) break;
            originals.push_back(real);
        }
        if (originals.size() != copied.size()) continue;
        for (std::size_t i = 0; i < originals.size(); ++i) {
            *originals[i] = std::move(copy.documents[i]);
            originals[i]->revision = session::fresh_revision();
        }
        remember_sizes(shared);
        return answer;
    }
    return std::unexpected(changed_meanwhile(named));
}

// How a call of that name runs. A name that is no tool runs as a command
// does, which answers it with the nearest names.
tools::Mode mode_of(std::string_view name) {
    const auto* tool = tools::definition(name);
    return tool ? tool->mode : tools::Mode::Command;
}

session::Session copy_named(Server::Shared& shared, const std::optional<Json>& arguments) {
    std::lock_guard lock(shared.mutex);
    return copy_for(shared.session, arguments);
}

Outcome run(Server::Shared& shared, std::string_view name, std::optional<Json> arguments,
            const Cancelled* cancelled) {
    using tools::Mode;
    switch (mode_of(name)) {
        case Mode::OnACopy: {
            if (dropped(cancelled)) return std::nullopt;
            auto copy = copy_named(shared, arguments);
            return tools::call(copy, name, std::move(arguments));
        }
        case Mode::Prints: {
            std::lock_guard lock(shared.print);
            if (dropped(cancelled)) return std::nullopt;
            auto copy = copy_named(shared, arguments);
            return tools::call(copy, name, std::move(arguments));
        }
        case Mode::OnTheWhole:
            return on_the_whole(shared, name, arguments, cancelled);
        case Mode::Command:
            return command_on_a_copy(shared, name, std::move(arguments), cancelled);
        case Mode::Locked:
            return locked(shared, name, std::move(arguments), cancelled);
        case Mode::Undeclared:
            break;
    }
    tovik_common::fatal(fmt::format("the tool {} does not say how it runs", name));
}

// The size of the text a call works on: its document's, the text it brings
// in, or the file it names; 0 when none is known. Never waits for the
// session: the documents' sizes are kept beside it.
std::size_t text_size(Server::Shared& shared, const Json& arguments) {
    std::size_t size = 0;
    if (auto named = tools::string(arguments, "document")) {
        std::vector<Server::Shared::Sized> sizes;
        {
            std::lock_guard lock(shared.sizes_mutex);
            sizes = shared.sizes;
        }
        // As a call finds it: an own document by name, then by path, then a
        // window document by name.
        const Server::Shared::Sized* found = nullptr;
        for (const auto& sized : sizes)
            if (sized.own && sized.name == *named) {
                found = &sized;
                break;
            }
        if (found == nullptr) {
            std::vector<const std::filesystem::path*> paths;
            for (const auto& sized : sizes)
                paths.push_back(sized.own && sized.path ? &*sized.path : nullptr);
            if (auto at = session::path_among(paths, *named)) found = &sizes[*at];
        }
        if (found == nullptr)
            for (const auto& sized : sizes)
                if (!sized.own && sized.name == *named) {
                    found = &sized;
                    break;
                }
        if (found != nullptr) {
            size = found->bytes;
        } else if (std::unique_lock lock(shared.mutex, std::try_to_lock); lock.owns_lock()) {
            // Not among the sizes taken yet (put into the session by hand):
            // looked for in the session when that waits for nothing.
            const auto* document = own_named(shared.session, arguments);
            if (document == nullptr)
                for (const auto& in_window : shared.session.window)
                    if (in_window.name == *named) document = &in_window;
            if (document != nullptr) size = size_of(*document);
        }
    }
    if (const auto xml = arguments.find("xml"); xml != arguments.end() && xml->is_string())
        size = std::max(size, xml->get_ref<const std::string&>().size());
    if (auto path = tools::string(arguments, "path")) {
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(root::resolve(*path), ec);
        if (!ec) size = std::max<std::size_t>(size, bytes);
    }
    return size;
}

// Per tool, the arguments that take a number and never a text.
const std::map<std::string, std::vector<std::string>, std::less<>>& numeric_arguments() {
    static const auto table = [] {
        std::map<std::string, std::vector<std::string>, std::less<>> out;
        for (const auto& tool : tools::tools()) {
            const auto properties = tool.schema.find("properties");
            if (properties == tool.schema.end() || !properties->is_object()) continue;
            for (const auto& [key, property] : properties->items()) {
                const auto type = property.find("type");
                if (type == property.end()) continue;
                bool number = false, text = false;
                for (const auto& one : type->is_array() ? *type : Json::array({*type})) {
                    number = number || one == "integer" || one == "number";
                    text = text || one == "string";
                }
                if (number && !text) out[tool.name].push_back(key);
            }
        }
        return out;
    }();
    return table;
}

// A number too large for a double reaches a tool as the text it was sent
// in. An argument that takes a number refuses it here, in one sentence
// that cites it once; one that takes a text gets it as sent.
std::optional<std::string> beyond_range(std::string_view name,
                                        const std::optional<Json>& arguments) {
    if (!arguments || !arguments->is_object()) return std::nullopt;
    const auto& table = numeric_arguments();
    const auto found = table.find(name);
    if (found == table.end()) return std::nullopt;
    for (const auto& key : found->second) {
        const auto value = arguments->find(key);
        if (value == arguments->end() || !value->is_string()) continue;
        const auto& sent = value->get_ref<const std::string&>();
        if (request::beyond_range(sent))
            return fmt::format("`{}` is a number too large to work with: {}", key,
                               text::cited(sent));
    }
    return std::nullopt;
}

}  // namespace

Weight weight_of(const Server& server, const Json& request, std::size_t bytes) {
    const auto params = request.find("params");
    if (params == request.end() || !params->is_object()) return Weight::Here;
    const auto name = params->find("name");
    if (name == params->end() || !name->is_string()) return Weight::Here;
    const auto& tool = name->get_ref<const std::string&>();
    static const Json none = Json::object();
    const auto given = params->find("arguments");
    const Json& arguments = given != params->end() && given->is_object() ? *given : none;
    const auto* definition = tools::definition(tool);
    const auto load = definition ? definition->load : tools::Load::Light;
    if (load == tools::Load::Here && !arguments.contains("document")) return Weight::Here;
    const auto size = std::max(bytes, text_size(Access::shared(server), arguments));
    if (size >= tovik_common::large::LARGE) return Weight::Large;
    if (size >= BIG) return Weight::Big;
    return load == tools::Load::Heavy ? Weight::Heavy : Weight::Light;
}

namespace {

// An answer that is not the document or a file itself keeps to the bound of
// an answer: its data (as JSON text) goes first, then its text is cut, each
// saying so.
void bounded(tools::Answer& answer, std::optional<std::string>& data) {
    if (!answer) return;
    const auto data_size = data ? data->size() : 0;
    if (answer->text.size() + data_size <= text::LONGEST_ANSWER) return;
    if (data) {
        data.reset();
        answer->text += fmt::format(
            "\n\n(The data of this answer, {} bytes, is left out: an answer carries at most {} "
            "bytes.)",
            data_size, text::LONGEST_ANSWER);
    }
    if (answer->text.size() <= text::LONGEST_ANSWER) return;
    const auto total = answer->text.size();
    auto cut = text::LONGEST_ANSWER - 200;
    while (cut > 0 && (static_cast<unsigned char>(answer->text[cut]) & 0xC0) == 0x80) --cut;
    answer->text.resize(cut);
    answer->text += fmt::format(
        "… (cut: {} bytes in all, an answer carries at most {}. `read_field` reads any value "
        "whole, in pieces.)",
        total, text::LONGEST_ANSWER);
}

// The message of an answer with its data put in as the JSON text it was
// measured as, where `result_of` would have put the value: last before
// `isError`.
std::string with_data(std::string message, const std::optional<std::string>& data) {
    if (!data) return message;
    constexpr std::string_view END = R"("isError":false}})";
    if (!message.ends_with(END))
        tovik_common::fatal(fmt::format("an answer ends otherwise: {}", message.substr(0, 200)));
    message.resize(message.size() - END.size());
    message += R"("structuredContent":)";
    message += *data;
    message += ',';
    message += END;
    return message;
}

}  // namespace

std::string text_of(const Json& message) {
    return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// A call that ends abnormally is answered as an internal error; the session
// stays as the call left it and keeps serving. Calls may come from several
// threads at once. The data of an answer is written out once, measured
// against the bound as written and sent as it is. Nothing when the call was
// cancelled before it began.
std::optional<std::string> call_tool(const Server& server, std::string_view name,
                                     std::optional<Json> arguments, const Json& id,
                                     const Cancelled* cancelled) {
    auto& shared = Access::shared(server);
    try {
        auto why = beyond_range(name, arguments);
        auto outcome = why ? Outcome(std::unexpected(std::move(*why)))
                           : run(shared, name, std::move(arguments), cancelled);
        if (!outcome) return std::nullopt;
        auto& answer = *outcome;
        std::optional<std::string> data;
        if (answer && answer->structured) {
            data = text_of(*answer->structured);
            answer->structured.reset();
        }
        const auto* definition = tools::definition(name);
        if (!definition || definition->size != tools::Size::Whole) bounded(answer, data);
        Json out;
        out["jsonrpc"] = "2.0";
        out["id"] = id;
        out["result"] = result_of(answer);
        return with_data(text_of(out), data);
    } catch (const std::exception& failure) {
        return text_of(
            error(id, INTERNAL_ERROR, fmt::format("the call failed: {}", failure.what())));
    }
}

}  // namespace

std::string call_tool(const Server& server, std::string_view name, std::optional<Json> arguments,
                      const Json& id) {
    return *call_tool(server, name, std::move(arguments), id, nullptr);
}

std::optional<std::string> answer_call(const Server& server, Json request,
                                       const Cancelled* cancelled) {
    const Json id = request["id"];
    Json params = Json::object();
    if (auto given = request.find("params"); given != request.end()) params = std::move(*given);
    if (!params.is_object() || !params.contains("name") || !params["name"].is_string())
        return text_of(error(id, INVALID_PARAMS, "tools/call needs a tool `name`"));
    std::optional<Json> arguments;
    if (auto it = params.find("arguments"); it != params.end()) arguments = std::move(*it);
    return call_tool(server, params["name"].get<std::string>(), std::move(arguments), id,
                     cancelled);
}

std::string answer(const Server& server, Json request, std::string& protocol) {
    const Json id = request["id"];
    auto method = request["method"].get<std::string>();
    if (method == "tools/call") return *answer_call(server, std::move(request), nullptr);
    Json params = Json::object();
    if (auto given = request.find("params"); given != request.end()) params = std::move(*given);
    auto result = [&](Json value) {
        Json out;
        out["jsonrpc"] = "2.0";
        out["id"] = id;
        out["result"] = std::move(value);
        return text_of(out);
    };
    if (method == "initialize") {
        protocol = std::string(PROTOCOL);
        if (params.is_object())
            if (auto asked = params.find("protocolVersion");
                asked != params.end() && asked->is_string() && supported(asked->get<std::string>()))
                protocol = asked->get<std::string>();
        return result(info(protocol));
    }
    if (method == "ping") return result(Json::object());
    if (method == "tools/list") return result(list_tools());
    return text_of(
        error(id, METHOD_NOT_FOUND, fmt::format("Method not found: {}", text::cited(method))));
}

}  // namespace tovik_mcp::server
