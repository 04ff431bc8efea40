#include <tovik_format_en16931/label.hpp>

namespace tovik_format_en16931::label {

void collect(const term_meta::GroupMeta& group,
             const std::function<std::string_view(const term_meta::GroupMeta&)>& group_name,
             const std::function<std::string_view(const term_meta::TermMeta&)>& term_name,
             NameMap& map) {
    if (!group.id.empty()) map.try_emplace(group.id, group_name(group));
    for (const term_meta::ChildMeta& child : group.children) {
        if (child.kind == term_meta::ChildKind::Term)
            map.try_emplace(child.term->id, term_name(*child.term));
        else
            collect(child.group(), group_name, term_name, map);
    }
}

std::optional<std::string_view> name(std::string_view id) {
    static const NameMap NAMES = [] {
        NameMap map;
        collect(
            term_meta::root(), [](const term_meta::GroupMeta& g) { return g.name_en; },
            [](const term_meta::TermMeta& t) { return t.name_en; }, map);
        return map;
    }();
    auto it = NAMES.find(id);
    if (it == NAMES.end()) return std::nullopt;
    return it->second;
}

}  // namespace tovik_format_en16931::label
