#include <tovik_format_en16931/binding.hpp>

namespace tovik_format_en16931::binding {

std::optional<std::string_view> Table::get(std::string_view id) const {
    std::call_once(once_, [this] {
        index_.reserve(rows_.size());
        for (const PathRow& row : rows_) index_.emplace(row.first, row.second);
    });
    auto it = index_.find(id);
    if (it == index_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string_view> SyntaxBinding::ns_uri(std::string_view prefix) const {
    for (const Namespace& ns : namespaces())
        if (ns.first == prefix) return ns.second;
    return std::nullopt;
}

std::optional<std::string_view> SyntaxBinding::ns_prefix(std::string_view uri) const {
    for (const Namespace& ns : namespaces())
        if (ns.second == uri) return ns.first;
    return std::nullopt;
}

}  // namespace tovik_format_en16931::binding
