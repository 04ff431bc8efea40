// Lookups of business terms and groups.

#include <tovik_commands/meta/shared/term.hpp>

#include <fmt/core.h>

#include "framework/text.hpp"

namespace tovik_commands::meta::term {
namespace {

using tovik_format_en16931::term_meta::ChildKind;

const GroupIndex& groups() {
    static const GroupIndex index = [] {
        GroupIndex built;
        collect_groups(tovik_format_en16931::term_meta::root(), built);
        return built;
    }();
    return index;
}

const std::unordered_map<std::string_view, const TermMeta*>& terms() {
    static const auto index = [] {
        std::unordered_map<std::string_view, const TermMeta*> built;
        for (const TermMeta* t : tovik_format_en16931::term_meta::root().terms())
            built.emplace(t->id, t);
        return built;
    }();
    return index;
}

}  // namespace

void collect_groups(const GroupMeta& group, GroupIndex& index) {
    // Depth first with an explicit stack; the tree is compiled in and shallow.
    std::vector<const GroupMeta*> stack{&group};
    std::vector<const GroupMeta*> order;
    while (!stack.empty()) {
        const GroupMeta* g = stack.back();
        stack.pop_back();
        for (auto it = g->children.rbegin(); it != g->children.rend(); ++it) {
            if (it->kind == ChildKind::Term || it->group == nullptr) continue;
            const GroupMeta& child = it->group();
            index.emplace(child.id, GroupEntry{&child, it->repeatable});
            stack.push_back(&child);
        }
    }
}

const TermMeta* find(std::string_view id) {
    auto it = terms().find(id);
    return it == terms().end() ? nullptr : it->second;
}

const GroupMeta* group(std::string_view id) {
    auto it = groups().find(id);
    return it == groups().end() ? nullptr : it->second.group;
}

std::optional<Indexed> indexed(std::string_view name) {
    auto it = groups().find(name);
    if (it != groups().end() && it->second.repeatable)
        return Indexed{Indexed::Kind::Group, it->second.group, nullptr};
    if (const TermMeta* t = find(name); t != nullptr && t->repeatable)
        return Indexed{Indexed::Kind::Term, nullptr, t};
    return std::nullopt;
}

const GroupMeta* group_at(std::string_view key) {
    key = text::trim(key);
    auto slash = key.rfind('/');
    auto last = slash == std::string_view::npos ? key : key.substr(slash + 1);
    auto bracket = last.find('[');
    if (bracket != std::string_view::npos) last = last.substr(0, bracket);
    return group(last);
}

std::string name_at(std::string_view key) {
    if (const GroupMeta* g = group_at(key)) return fmt::format("{} {}", g->id, g->name_en);
    return std::string(text::trim(key));
}

}  // namespace tovik_commands::meta::term
