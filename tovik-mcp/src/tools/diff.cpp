// document_diff: an open invoice against the invoice in its file on disk,
// business term by business term.

#include <fmt/format.h>
#include <tovik_common/expected.hpp>
#include <tovik_format_en16931/form.hpp>
#include <tovik_formats.hpp>

#include "../describe.hpp"
#include "../text.hpp"
#include "document.hpp"
#include "read.hpp"

namespace tovik_mcp::tools::read {

namespace form = tovik_format_en16931::form;

namespace {

struct Change {
    std::string_view kind;
    std::string_view marker;
    const std::string* key;
    const Row* row;  // the file's row when the key is in the file, else the current one
    std::vector<std::string> before;
    std::vector<std::string> after;
};

std::vector<Change> compare(const Rows& before, const Rows& after) {
    std::vector<Change> out;
    auto b = before.begin();
    auto a = after.begin();
    // Both maps are ordered by key bytes; one merge walk visits every key once.
    while (b != before.end() || a != after.end()) {
        if (a == after.end() || (b != before.end() && b->first < a->first)) {
            out.push_back({"removed", "-", &b->first, &b->second, b->second.values, {}});
            ++b;
        } else if (b == before.end() || a->first < b->first) {
            out.push_back({"added", "+", &a->first, &a->second, {}, a->second.values});
            ++a;
        } else {
            if (b->second.values != a->second.values)
                out.push_back(
                    {"changed", "~", &b->first, &b->second, b->second.values, a->second.values});
            ++b;
            ++a;
        }
    }
    return out;
}

// A long value is cited with its length, in the text and in the data.
std::vector<std::string> cited(const std::vector<std::string>& values) {
    std::vector<std::string> out;
    for (const auto& value : values) out.push_back(text::value(value));
    return out;
}

std::string shown(const Change& change) {
    if (change.kind == "changed")
        return fmt::format("{} → {}", text::join(change.before, "; "),
                           text::join(change.after, "; "));
    return text::join(change.kind == "removed" ? change.before : change.after, "; ");
}

}  // namespace

void walk(const form::FormGroup& top, Rows& out) {
    // The form's depth follows the term table, not the input; the stack keeps
    // the order of a depth-first walk, a group's fields before its subgroups.
    std::vector<const form::FormGroup*> stack{&top};
    while (!stack.empty()) {
        const auto* group = stack.back();
        stack.pop_back();
        for (const auto& field : group->fields) {
            std::vector<std::string> values;
            for (const auto& value : field.values)
                if (!value.text.empty()) values.push_back(value.text);
            if (values.empty() || field.meta == nullptr) continue;
            out[field.key] = Row{std::string(field.meta->id), std::string(field.meta->name_en),
                                 std::move(values)};
        }
        std::vector<const form::FormGroup*> present;
        for (const auto& sub : group->groups) {
            if (!sub.present) continue;
            out[sub.key] = Row{sub.meta != nullptr ? std::string(sub.meta->id) : std::string(),
                               sub.title(),
                               {"present"}};
            present.push_back(&sub);
        }
        for (auto it = present.rbegin(); it != present.rend(); ++it) stack.push_back(*it);
    }
}

std::optional<Rows> rows(std::string_view text) {
    auto read = tovik_formats::read(text);
    if (!read) return std::nullopt;
    Rows out;
    walk(form::FormGroup::build(read->invoice, read->binding), out);
    return out;
}

Answer document_diff(session::Session& session, const Json& given) {
    Json arguments = given;
    const auto* document = TOVIK_TRY(take_open(session, arguments));
    if (!document->origin)
        return std::unexpected(
            fmt::format("{} has no file behind it, so there is nothing to compare it against. "
                        "`save_document` gives it one.",
                        document->name));
    const auto& path = document->origin->path;
    // The file may have become a link out of the roots since it was opened.
    const auto resolved = TOVIK_TRY(session.roots.check(path.string()));
    auto on_disk = TOVIK_TRY(document::from_file(resolved));
    const bool moved = !document->saved || on_disk.text != *document->saved;
    const std::string now = document->history.document();

    std::vector<std::string> lines{fmt::format("{} against {}", document->name, path.string())};
    if (moved)
        lines.push_back(
            "The file has changed since it was read — this compares against what is on disk "
            "now, not against what was opened.");
    auto before = rows(on_disk.text);
    auto after = rows(now);
    Json data;
    data["document"] = document->name;
    data["path"] = path.string();
    if (!before || !after) {
        const bool differ = on_disk.text != now;
        lines.push_back(differ ? "The two differ, and one of them cannot be read as an invoice, "
                                 "so there is nothing to line up term by term."
                               : "Both are the same text; one of them cannot be read as an "
                                 "invoice.");
        data["changed"] = differ;
        data["readable"] = false;
        data["file_changed_since_read"] = moved;
        data["changes"] = Json::array();
        return Reply{text::join(lines, "\n"), std::nullopt, std::move(data)};
    }
    auto changes = compare(*before, *after);
    Json listed = Json::array();
    for (const auto& change : changes) {
        lines.push_back(fmt::format("  {} {} {}: {}", change.marker, text::pad(*change.key, 28),
                                    change.row->name,
                                    shown({change.kind, change.marker, change.key, change.row,
                                           cited(change.before), cited(change.after)})));
        Json entry;
        entry["kind"] = change.kind;
        entry["key"] = *change.key;
        entry["id"] = change.row->id;
        entry["name"] = change.row->name;
        entry["before"] = cited(change.before);
        entry["after"] = cited(change.after);
        listed.push_back(std::move(entry));
    }
    const auto count = document->history.stages().size();
    if (changes.empty())
        lines.push_back("Nothing differs.");
    else
        lines.push_back(fmt::format("\n{} in the log.", describe::commands(count)));
    data["changed"] = !changes.empty();
    data["readable"] = true;
    data["file_changed_since_read"] = moved;
    data["commands"] = count;
    data["changes"] = std::move(listed);
    return Reply{text::join(lines, "\n"), std::nullopt, std::move(data)};
}

}  // namespace tovik_mcp::tools::read
