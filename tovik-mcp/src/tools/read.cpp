#include "read.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/form.hpp>
#include <tovik_formats.hpp>

#include <tovik_common/expected.hpp>

#include "../text.hpp"

namespace tovik_mcp::tools::read {

namespace form = tovik_format_en16931::form;

namespace {

using Found = std::variant<const term_meta::TermMeta*, const term_meta::GroupMeta*>;

// The search of `place`: depth first, child entries in table order, a group
// tested before its children. The table is compiled in and a few levels deep,
// so the recursion is bounded by it, not by any input.
std::optional<Found> descend(const term_meta::GroupMeta& group, std::string_view text,
                             std::vector<Step>& path) {
    for (const auto& child : group.children) {
        if (child.kind == term_meta::ChildKind::Term) {
            if (child.term != nullptr && child.term->id == text) return Found{child.term};
            continue;
        }
        const auto& sub = child.group();
        if (sub.id == text) return Found{&sub};
        path.push_back(Step{&sub, child.kind});
        if (auto found = descend(sub, text, path)) return found;
        path.pop_back();
    }
    return std::nullopt;
}

}  // namespace

std::vector<Tool> tools() {
    std::vector<Tool> out;
    out.push_back(Tool{
        "read_field",
        "One business term out of an open invoice: what it says, where it sits in this syntax, "
        "and whether it is set at all. A term inside a repeated group is answered once per "
        "instance.",
        object_schema(
            Json{{"document", document_property()},
                 {"term", property("string", "The business term, as `BT-1`, `BT-18-1`, `BT-129`.")},
                 {"from",
                  property("integer",
                           "Where a long answer goes on: the number of the first instance to "
                           "give, counted from 1. A term of many lines is given a few hundred "
                           "instances at a time.")}},
            Json::array({"document", "term"})),
        Reach::Reads, read_field});
    out.push_back(Tool{
        "term_info",
        "What a business term or group is, without a document in hand: its normative name, "
        "semantic type, whether it is required or repeatable, which group it sits in, and where "
        "it lives in each syntax the server reads.",
        object_schema(
            Json{{"term",
                  property("string", "A business term `BT-1` or a business group `BG-25`.")}},
            Json::array({"term"})),
        Reach::Reads, term_info});
    out.push_back(Tool{
        "code_list",
        "The codes a term may take, with what each one means. Only terms that are coded against "
        "a list have one; the rest are free text.",
        object_schema(
            Json{{"term",
                  property("string", "The coded business term, as `BT-118`, `BT-8`, `BT-130`.")},
                 {"code", property("string", "Look up a single code instead of listing them all.")},
                 {"search", property("string",
                                     "Only codes whose name or code carries this text. Case is "
                                     "ignored. The way in when the word is known and the code "
                                     "is not.")}},
            Json::array({"term"})),
        Reach::Reads, code_list});
    out.push_back(Tool{
        "explain_amount",
        "How an amount is arrived at: the equation of EN 16931 that demands it, every figure it "
        "is built from, and what the document says instead where the two disagree. Without a "
        "`term`, every amount the rules work out. Nothing is written — this only says what would "
        "be.",
        object_schema(
            Json{{"document", document_property()},
                 {"term", property("string",
                                   "The derived amount, as `BT-112`, `BT-106`, `BT-117`. Left "
                                   "out, all of them are listed.")}},
            Json::array({"document"})),
        Reach::Reads, explain_amount});
    out.push_back(Tool{
        "document_diff",
        "What this invoice has become since the file was read — term by term, not line by line. "
        "Also says when the file on disk has moved on underneath it.",
        one_document(), Reach::Reads, document_diff});
    return out;
}

Handler handler(std::string_view name) {
    static const auto all = tools();
    return handler_in(all, name);
}

// ---- the business-term table ------------------------------------------------

const term_meta::TermMeta* Place::term() const {
    const auto* t = std::get_if<const term_meta::TermMeta*>(&found);
    return t == nullptr ? nullptr : *t;
}

const term_meta::GroupMeta* Place::group() const {
    const auto* g = std::get_if<const term_meta::GroupMeta*>(&found);
    return g == nullptr ? nullptr : *g;
}

std::optional<std::string> join(const std::optional<std::string>& so_far,
                                std::string_view segment) {
    if (segment.starts_with('/')) return std::string(segment.substr(1));
    if (!so_far) return std::nullopt;
    if (so_far->empty()) return std::string(segment);
    return fmt::format("{}/{}", *so_far, segment);
}

std::optional<std::string> Place::path_in(
    const tovik_format_en16931::binding::SyntaxBinding& binding) const {
    std::optional<std::string> out = std::string();
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (path[i].kind != term_meta::ChildKind::Group) continue;
        auto segment = binding.group_path(path[i].group->id);
        if (!segment) return std::nullopt;
        out = join(out, *segment);
    }
    auto own = term() != nullptr ? binding.term_path(term()->id) : binding.group_path(group()->id);
    if (!own) return std::nullopt;
    return join(out, *own);
}

std::optional<Place> place(std::string_view text) {
    const auto& root = term_meta::root();
    Place out{&root, {Step{&root, term_meta::ChildKind::Group}}};
    if (text.empty()) return out;
    auto found = descend(root, text, out.path);
    if (!found) return std::nullopt;
    out.found = *found;
    return out;
}

std::string no_term(std::string_view text) {
    return fmt::format(
        "{} is no business term of EN 16931. They are spelled `BT-1` to `BT-165` and `BG-1` to "
        "`BG-32`, with qualifiers as `BT-18-1`.",
        text::cited(text));
}

std::expected<const term_meta::TermMeta*, std::string> only_term(std::string_view text) {
    auto found = place(text);
    if (!found) return std::unexpected(no_term(text));
    if (const auto* group = found->group())
        return std::unexpected(fmt::format(
            "{} — {} — is a group and carries no value of its own. `term_info` names the terms "
            "in it.",
            text, group->name_en));
    return found->term();
}

// ---- occurrences ------------------------------------------------------------

void collect(const form::FormGroup& top, bool present, std::string_view term,
             std::vector<Occurrence>& out) {
    // The form's depth is that of the term table, not of the input; an
    // explicit stack keeps the walk in form order all the same.
    std::vector<std::pair<const form::FormGroup*, bool>> stack{{&top, present}};
    while (!stack.empty()) {
        auto [group, here] = stack.back();
        stack.pop_back();
        for (const auto& field : group->fields) {
            if (field.meta == nullptr || field.meta->id != term) continue;
            Occurrence occurrence{field.key, {}, field.path, here};
            for (const auto& value : field.values)
                if (!value.text.empty()) occurrence.values.push_back(value.text);
            out.push_back(std::move(occurrence));
        }
        for (auto it = group->groups.rbegin(); it != group->groups.rend(); ++it)
            stack.emplace_back(&*it, here && it->present);
    }
}

std::vector<Occurrence> term_in(std::string_view text, std::string_view term) {
    std::vector<Occurrence> out;
    auto read = tovik_formats::read(text);
    if (!read) return out;
    collect(form::FormGroup::build(read->invoice, read->binding), true, term, out);
    return out;
}

std::optional<std::string> term_key(std::string_view text, std::string_view term) {
    auto found = term_in(text, term);
    if (found.empty()) return std::nullopt;
    return found.front().key;
}

std::vector<std::string> term_values(std::string_view text, std::string_view term) {
    std::vector<std::string> out;
    for (auto& occurrence : term_in(text, term))
        for (auto& value : occurrence.values) out.push_back(std::move(value));
    return out;
}

// ---- read_field -------------------------------------------------------------

Answer read_field(session::Session& session, const Json& given) {
    Json arguments = given;
    const auto name = TOVIK_TRY(take_document(arguments));
    auto term = string(arguments, "term");
    if (!term) return std::unexpected(std::string(MISSING_TERM));
    const auto* document = TOVIK_TRY(find_open(session, name));
    const auto* meta = TOVIK_TRY(only_term(*term));
    auto read = tovik_formats::read(document->history.document());
    if (!read) return std::unexpected(fmt::format("{}: not readable", document->name));
    std::size_t from = 1;
    if (auto given_from = arguments.find("from"); given_from != arguments.end()) {
        if (!given_from->is_number_integer() || given_from->get<std::int64_t>() < 1)
            return std::unexpected(fmt::format("`from` is a number from 1 on, not {}",
                                               text::cited(given_from->dump())));
        from = given_from->get<std::size_t>();
    }
    std::vector<Occurrence> found;
    collect(form::FormGroup::build(read->invoice, read->binding), true, meta->id, found);
    const auto count = found.size();
    const auto first = std::min(from - 1, count);
    const auto last = std::min(count, first + text::ANSWER_VALUES);

    std::vector<std::string> lines{
        fmt::format("{} — {} in {}", *term, meta->name_en, document->name)};
    const bool set = std::any_of(found.begin(), found.end(),
                                 [](const Occurrence& o) { return !o.values.empty(); });
    if (!set) {
        const bool bound = std::any_of(found.begin(), found.end(),
                                       [](const Occurrence& o) { return o.path.has_value(); });
        lines.push_back(
            bound ? std::string("not set")
                  : fmt::format("not set — {} does not exist in {}", *term, read->binding.label()));
    }
    Json occurrences = Json::array();
    for (std::size_t at = first; at < last; ++at) {
        const auto& occurrence = found[at];
        if (!occurrence.values.empty()) {
            lines.push_back(
                fmt::format("  {}: {}", occurrence.key, text::join(occurrence.values, "; ")));
            if (occurrence.path) lines.push_back(fmt::format("    {}", *occurrence.path));
        }
        Json entry;
        entry["key"] = occurrence.key;
        entry["path"] = occurrence.path ? Json(*occurrence.path) : Json(nullptr);
        entry["present"] = occurrence.present;
        entry["values"] = occurrence.values;
        occurrences.push_back(std::move(entry));
    }
    if (from > 1 && count > 0 && first >= count)
        lines.push_back(fmt::format("There {}; `from` {} lies past the last.",
                                    count == 1 ? std::string("is only 1 instance")
                                               : fmt::format("are only {} instances", count),
                                    from));
    else if (first > 0 || last < count)
        lines.push_back(fmt::format(
            "Instances {} to {} of {}.{}", first + 1, last, count,
            last < count ? fmt::format(" `read_field` with `from` {} gives the next.", last + 1)
                         : std::string()));
    Json data;
    data["document"] = document->name;
    data["term"] = *term;
    data["name"] = meta->name_en;
    data["type"] = term_meta::to_string(meta->semantic);
    data["required"] = meta->required;
    data["repeatable"] = meta->repeatable;
    data["syntax"] = read->binding.id();
    data["set"] = set;
    data["occurrences"] = std::move(occurrences);
    if (first > 0 || last < count) data["instances"] = {{"from", first + 1}, {"count", count}};
    return Reply{text::join(lines, "\n"), std::nullopt, std::move(data)};
}

}  // namespace tovik_mcp::tools::read
