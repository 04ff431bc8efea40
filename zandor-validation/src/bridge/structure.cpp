#include <zandor_validation/bridge/structure.hpp>

namespace zandor_validation::bridge {

namespace {

bool has_unbuilt_prefix(std::string_view name) {
    for (std::string_view prefix : UNBUILT_TYPE_PREFIXES)
        if (name.size() > prefix.size() && name.starts_with(prefix) && name[prefix.size()] >= 'A' &&
            name[prefix.size()] <= 'Z')
            return true;
    return false;
}

}  // namespace

bool is_unbuilt_type(const zandor_model::TypeRegistry& registry, std::string_view type) {
    for (std::optional<std::string_view> t = type; t; t = registry.parent(*t)) {
        if (has_unbuilt_prefix(*t)) return true;
        for (std::string_view root : UNBUILT_TYPE_ROOTS)
            if (*t == root) return true;
    }
    return false;
}

}  // namespace zandor_validation::bridge
