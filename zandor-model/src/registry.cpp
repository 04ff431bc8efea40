#include <zandor_model/registry.hpp>

#include <fmt/format.h>

#include <tovik_common/expected.hpp>
#include <zandor_model/parser.hpp>

namespace zandor_model {

std::string ModelError::display() const {
    if (kind == Kind::Io) return fmt::format("IO-Fehler beim Lesen von {}: {}", path, message);
    return fmt::format("Modell-Parse-Fehler: {}", message);
}

std::expected<TypeRegistry, ModelError> TypeRegistry::from_sources(
    std::span<const std::string_view> texts) {
    TypeRegistry registry;
    for (std::string_view text : texts) {
        for (TypeDef& def : TOVIK_TRY(parser::parse_mdl(text))) {
            if (registry.types_.contains(def.name))
                return std::unexpected(
                    ModelError::parse(fmt::format("Typ '{}' doppelt definiert", def.name)));
            registry.order_.push_back(def.name);
            std::string name = def.name;
            registry.types_.emplace(std::move(name), std::move(def));
        }
    }
    TOVIK_TRY_VOID(registry.validate());
    return registry;
}

const TypeDef* TypeRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
}

std::optional<std::string_view> TypeRegistry::parent(std::string_view name) const {
    const TypeDef* def = find(name);
    if (!def || !def->parent) return std::nullopt;
    return std::string_view(*def->parent);
}

bool TypeRegistry::is_a(std::string_view type, std::string_view ancestor) const {
    std::optional<std::string_view> current = type;
    while (current) {
        if (*current == ancestor) return true;
        current = parent(*current);
    }
    return false;
}

std::expected<void, ModelError> TypeRegistry::validate() const {
    for (const std::string& name : order_) {
        const TypeDef& def = types_.at(name);
        if (def.parent && !types_.contains(*def.parent))
            return std::unexpected(ModelError::parse(
                fmt::format("Typ '{}' erbt von unbekanntem Typ '{}'", name, *def.parent)));
        for (const LinkDef& link : def.links) {
            if (!types_.contains(link.target))
                return std::unexpected(ModelError::parse(fmt::format(
                    "Link '{}.{}' zeigt auf unbekannten Typ '{}'", name, link.name, link.target)));
        }
        // A chain that comes back to where it started would make is_a endless.
        std::size_t steps = 0;
        for (auto p = parent(name); p; p = parent(*p)) {
            if (*p == name || ++steps > types_.size())
                return std::unexpected(
                    ModelError::parse(fmt::format("Typ '{}' erbt von sich selbst", name)));
        }
    }
    return {};
}

}  // namespace zandor_model
