#pragma once

// Lookups of business terms and groups by identifier and by form key.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <tovik_format_en16931/term_meta.hpp>

namespace tovik_commands::meta::term {

using tovik_format_en16931::term_meta::GroupMeta;
using tovik_format_en16931::term_meta::TermMeta;

// What an index argument counts: instances of a repeatable group, or values
// of a repeatable term.
struct Indexed {
    enum class Kind : std::uint8_t { Group, Term };
    Kind kind = Kind::Group;
    const GroupMeta* group = nullptr;
    const TermMeta* term = nullptr;
    std::string_view id() const { return kind == Kind::Group ? group->id : term->id; }
    std::string_view name_en() const {
        return kind == Kind::Group ? group->name_en : term->name_en;
    }
    std::string_view name_de() const {
        return kind == Kind::Group ? group->name_de : term->name_de;
    }
};

// A group with whether it is repeatable where it stands in the tree.
struct GroupEntry {
    const GroupMeta* group = nullptr;
    bool repeatable = false;
};
using GroupIndex = std::unordered_map<std::string_view, GroupEntry>;

const TermMeta* find(std::string_view id);
// Any group below the root; none for the root.
const GroupMeta* group(std::string_view id);
std::optional<Indexed> indexed(std::string_view name);
// The group named by the key's last step, cut before any "[".
const GroupMeta* group_at(std::string_view key);
// "BG-25 Invoice line" for a group key; the trimmed key otherwise.
std::string name_at(std::string_view key);
// Fills the index with every group below `group`, depth first.
void collect_groups(const GroupMeta& group, GroupIndex& index);

}  // namespace tovik_commands::meta::term
