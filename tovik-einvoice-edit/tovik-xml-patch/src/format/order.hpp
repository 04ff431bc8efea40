#pragma once

// Lookups in the element-order table shared by the creation modules.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/sequence.hpp>

namespace tovik_xml_patch::format::order {

using tovik_format_en16931::sequence::SequenceChild;

// The schema position of the first entry with that name.
inline std::optional<std::size_t> position(std::span<const SequenceChild> entries,
                                           std::string_view name) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name) return i;
    return std::nullopt;
}

// The entry of a child name among the children of a type, or null.
inline const SequenceChild* entry(const tovik_format_en16931::binding::SyntaxBinding& binding,
                                  std::string_view type, std::string_view name) {
    for (const SequenceChild& c : binding.sequence().children(type))
        if (c.name == name) return &c;
    return nullptr;
}

// The names of a relative element path, split at "/".
inline std::vector<std::string> split_names(std::string_view path) {
    std::vector<std::string> names;
    while (true) {
        const std::size_t slash = path.find('/');
        names.emplace_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return names;
}

// The first name of a relative element path.
inline std::string_view first_name(std::string_view path) { return path.substr(0, path.find('/')); }

// The implied content of elements of that name, or null.
inline const tovik_format_en16931::binding::Implied* implied_of(
    const tovik_format_en16931::binding::SyntaxBinding& binding, std::string_view name) {
    for (const auto& i : binding.implied())
        if (i.element == name) return &i;
    return nullptr;
}

}  // namespace tovik_xml_patch::format::order
