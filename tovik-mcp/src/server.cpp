#include <tovik_mcp/server.hpp>

#include <mutex>

#include <fmt/format.h>
#include <tovik_common/fatal.hpp>

#include "mcp.hpp"
#include "text.hpp"

namespace tovik_mcp::server {

struct Server::Shared {
    std::mutex mutex;
    session::Session session;
};

struct Access {
    static Server::Shared& shared(const Server& server) { return *server.shared_; }
};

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

// A call that ends abnormally is answered as an internal error; the session
// stays as the call left it and keeps serving.
Json call_tool(const Server& server, std::string_view name, std::optional<Json> arguments,
               const Json& id) {
    auto& shared = Access::shared(server);
    std::lock_guard lock(shared.mutex);
    try {
        auto answer = tools::call(shared.session, name, std::move(arguments));
        Json out;
        out["jsonrpc"] = "2.0";
        out["id"] = id;
        out["result"] = result_of(answer);
        return out;
    } catch (const std::exception& failure) {
        return error(id, INTERNAL_ERROR, fmt::format("the call failed: {}", failure.what()));
    }
}

Json answer(const Server& server, Json request, std::string& protocol) {
    const Json id = request["id"];
    auto method = request["method"].get<std::string>();
    Json params = Json::object();
    if (auto given = request.find("params"); given != request.end()) params = std::move(*given);
    auto result = [&](Json value) {
        Json out;
        out["jsonrpc"] = "2.0";
        out["id"] = id;
        out["result"] = std::move(value);
        return out;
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
    if (method == "tools/call") {
        if (!params.is_object() || !params.contains("name") || !params["name"].is_string())
            return error(id, INVALID_PARAMS, "tools/call needs a tool `name`");
        std::optional<Json> arguments;
        if (auto it = params.find("arguments"); it != params.end()) arguments = std::move(*it);
        return call_tool(server, params["name"].get<std::string>(), std::move(arguments), id);
    }
    return error(id, METHOD_NOT_FOUND, fmt::format("Method not found: {}", text::cited(method)));
}

}  // namespace tovik_mcp::server
