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

// How many characters before the first change a citation starts.
constexpr std::size_t BEFORE_THE_CHANGE = 50;

// Where the citation of a long value starts: at its start, or, when it
// changed past what a citation from the start shows, a little before the
// first character that changed, so that two different values are never
// shown alike.
std::size_t shown_from(std::string_view before, std::string_view after) {
    if (before == after) return 0;
    std::size_t same = 0;
    while (same < before.size() && same < after.size() && before[same] == after[same]) ++same;
    while (same > 0 && same < before.size() &&
           (static_cast<unsigned char>(before[same]) & 0xC0) == 0x80)
        --same;
    const auto character = text::width(before.substr(0, same));
    if (character + BEFORE_THE_CHANGE < text::LONG_VALUE) return 0;
    return character - BEFORE_THE_CHANGE;
}

// The values of both sides as the answer shows them: a long value is cited
// with its length, from where it differs from the value across from it.
struct Shown {
    std::vector<std::string> before, after;
    Json before_data = Json::array(), after_data = Json::array();
};

Shown shown_values(const Change& change) {
    Shown out;
    auto side = [](const std::vector<std::string>& values, const std::vector<std::string>& other,
                   std::vector<std::string>& text, Json& data) {
        for (std::size_t at = 0; at < values.size(); ++at) {
            const auto from = at < other.size() ? shown_from(values[at], other[at]) : 0;
            text.push_back(text::value(values[at], from));
            data.push_back(text::value_data(values[at], from));
        }
    };
    side(change.before, change.after, out.before, out.before_data);
    side(change.after, change.before, out.after, out.after_data);
    return out;
}

std::string shown(std::string_view kind, const Shown& values) {
    if (kind == "changed")
        return fmt::format("{} → {}", text::join(values.before, "; "),
                           text::join(values.after, "; "));
    return text::join(kind == "removed" ? values.before : values.after, "; ");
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
        auto values = shown_values(change);
        lines.push_back(fmt::format("  {} {} {}: {}", change.marker, text::pad(*change.key, 28),
                                    change.row->name, shown(change.kind, values)));
        Json entry;
        entry["kind"] = change.kind;
        entry["key"] = *change.key;
        entry["id"] = change.row->id;
        entry["name"] = change.row->name;
        entry["before"] = std::move(values.before_data);
        entry["after"] = std::move(values.after_data);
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
