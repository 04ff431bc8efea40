// term_info and code_list: what EN 16931 says of a term or group, and the
// codes a coded term may take, with no document in hand.

#include <span>

#include <fmt/format.h>
#include <tovik_commands/suggest.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_common/text.hpp>
#include <tovik_format_cii.hpp>
#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/codelist.hpp>
#include <tovik_format_ubl.hpp>

#include "../text.hpp"
#include "document.hpp"
#include "read.hpp"

namespace tovik_mcp::tools::read {

namespace binding = tovik_format_en16931::binding;
namespace codelist = tovik_format_en16931::codelist;

namespace {

// Lines of codes an answer text shows; the data holds all of them.
constexpr std::size_t SHOWN_CODES = 40;

// The syntaxes term_info reports on, in answer order.
std::span<const binding::SyntaxBinding* const> bindings() {
    static const binding::SyntaxBinding* const all[] = {
        &tovik_format_ubl::Invoice::instance(),
        &tovik_format_ubl::CreditNote::instance(),
        &tovik_format_cii::CrossIndustryInvoice::instance(),
    };
    return all;
}

// The editing command first offered for a term, if any.
const tovik_commands::meta::tool::Tool* written_by(std::string_view term) {
    static const auto offers = tovik_commands::suggest::Offers::make();
    auto index = offers.for_term(term, 1);
    if (!index || *index >= offers.tools.size()) return nullptr;
    return offers.tools[*index];
}

Json group_ref(const term_meta::GroupMeta& group) {
    Json out;
    out["id"] = group.id;
    out["name"] = group.name_en;
    return out;
}

}  // namespace

Answer term_info(session::Session&, const Json& arguments) {
    auto term = string(arguments, "term");
    if (!term) return std::unexpected(std::string(MISSING_TERM));
    auto found = place(*term);
    if (!found) return std::unexpected(no_term(*term));
    const auto& enclosing = *found->path.back().group;

    std::vector<std::string> lines;
    Json data;
    data["id"] = *term;
    data["in_group"] = group_ref(enclosing);
    Json paths = Json::array();
    std::vector<std::string> path_lines;
    for (const auto* each : bindings()) {
        const auto& syntax = *each;
        auto path = found->path_in(syntax);
        Json entry;
        entry["syntax"] = syntax.id();
        entry["label"] = syntax.label();
        entry["path"] = path ? Json(*path) : Json(nullptr);
        paths.push_back(std::move(entry));
        path_lines.push_back(path ? fmt::format("{}: {}", syntax.label(), *path)
                                  : fmt::format("{}: not in this syntax", syntax.label()));
    }
    data["path"] = std::move(paths);

    if (const auto* group = found->group()) {
        lines.push_back(fmt::format("{} — {} (a group)", *term, group->name_en));
        Json children = Json::array();
        for (const auto& child : group->children) {
            const bool is_term = child.kind == term_meta::ChildKind::Term;
            std::string_view id = is_term ? child.term->id : child.group().id;
            std::string_view name = is_term ? child.term->name_en : child.group().name_en;
            lines.push_back(fmt::format("  {} {}", id, name));
            Json entry;
            entry["id"] = id;
            entry["name"] = name;
            entry["kind"] = is_term ? "term" : "group";
            children.push_back(std::move(entry));
        }
        data["name"] = group->name_en;
        data["kind"] = "group";
        data["children"] = std::move(children);
    } else {
        const auto& meta = *found->term();
        lines.push_back(fmt::format("{} — {}", *term, meta.name_en));
        lines.push_back(fmt::format("{}, {}, {}", term_meta::to_string(meta.semantic),
                                    meta.required ? "required" : "optional",
                                    meta.repeatable ? "may repeat" : "once"));
        auto list = codelist::list(meta.id);
        if (list)
            lines.push_back(fmt::format("Coded against {} — `code_list` names the codes.", *list));
        const auto* command = written_by(meta.id);
        if (command != nullptr)
            lines.push_back(fmt::format("Written by `{}` — {}", command->name, command->label()));
        data["name"] = meta.name_en;
        data["kind"] = "term";
        data["type"] = term_meta::to_string(meta.semantic);
        data["required"] = meta.required;
        data["repeatable"] = meta.repeatable;
        if (list) data["code_list"] = *list;
        if (command != nullptr) {
            Json by;
            by["tool"] = command->name;
            by["label"] = command->label();
            data["written_by"] = std::move(by);
        }
    }
    if (!enclosing.id.empty())
        lines.push_back(fmt::format("In: {} {}", enclosing.id, enclosing.name_en));
    for (auto& line : path_lines) lines.push_back(std::move(line));
    return Reply{text::join(lines, "\n"), std::nullopt, std::move(data)};
}

Answer code_list(session::Session&, const Json& arguments) {
    auto term = string(arguments, "term");
    if (!term) return std::unexpected(std::string(MISSING_TERM));
    const auto* meta = TOVIK_TRY(only_term(*term));
    auto list = codelist::list(meta->id);
    if (!list)
        return std::unexpected(fmt::format(
            "{} — {} — is not coded against a list this server carries. `term_info` says what "
            "it takes.",
            *term, meta->name_en));
    std::span<const codelist::Entry> codes;
    if (auto all = codelist::codes(meta->id)) codes = *all;

    if (auto code = string(arguments, "code")) {
        const codelist::Entry* hit = nullptr;
        for (const auto& entry : codes)
            if (entry.first == *code) {
                hit = &entry;
                break;
            }
        Json data;
        data["term"] = *term;
        data["list"] = *list;
        data["code"] = *code;
        data["known"] = hit != nullptr;
        data["name"] = hit != nullptr ? Json(hit->second) : Json(nullptr);
        auto text =
            hit != nullptr
                ? fmt::format("{} {} — {}", *term, hit->first, hit->second)
                : fmt::format("{} is not in {}, the list {} is coded against. It carries {} codes.",
                              text::cited(*code), *list, *term, codes.size());
        return Reply{std::move(text), std::nullopt, std::move(data)};
    }

    auto search = string(arguments, "search");
    std::vector<const codelist::Entry*> kept;
    for (const auto& entry : codes)
        if (!search || document::contains_ignoring_case(entry.second, *search) ||
            document::contains_ignoring_case(entry.first, *search))
            kept.push_back(&entry);

    std::vector<std::string> lines;
    if (search)
        lines.push_back(fmt::format(
            "{} — {} — is coded against {}, {} codes carrying {}", *term, meta->name_en, *list,
            kept.size(), tovik_common::text::debug_quoted(*search, text::CITED_CHARACTERS)));
    else
        lines.push_back(fmt::format("{} — {} — is coded against {}, {} codes", *term, meta->name_en,
                                    *list, kept.size()));
    Json listed = Json::array();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i < SHOWN_CODES)
            lines.push_back(fmt::format("  {} {}", text::pad(kept[i]->first, 8), kept[i]->second));
        Json entry;
        entry["code"] = kept[i]->first;
        entry["name"] = kept[i]->second;
        listed.push_back(std::move(entry));
    }
    if (kept.size() > SHOWN_CODES)
        lines.push_back(
            fmt::format("  … and {} more — all of them are in the data. `search` narrows them.",
                        kept.size() - SHOWN_CODES));
    Json data;
    data["term"] = *term;
    data["name"] = meta->name_en;
    data["list"] = *list;
    data["codes"] = std::move(listed);
    return Reply{text::join(lines, "\n"), std::nullopt, std::move(data)};
}

}  // namespace tovik_mcp::tools::read
