#include "tovik_xml/entities.hpp"

#include <fmt/format.h>
#include <tovik_common/fatal.hpp>

namespace tovik_xml::entities {

using tree::PREDEFINED_ENTITY_BIT;

EntityId get_predefined_entity(std::string_view name) {
    for (std::uint32_t i = 0; i < 5; ++i) {
        if (name == PREDEFINED_NAMES[i]) return PREDEFINED_ENTITY_BIT + i;
    }
    return 0;
}

Entity make_predefined_entity(dict::Dict& dict, std::uint32_t index) {
    if (index >= 5) tovik_common::fatal("no such predefined entity");
    Entity e;
    e.name = dict.intern(PREDEFINED_NAMES[index]);
    e.kind = tree::INTERNAL_PREDEFINED_ENTITY;
    e.literal = std::string(1, PREDEFINED_CHARS[index]);
    e.content = e.literal;
    return e;
}

Entity create_entity(dict::Name name, std::uint32_t kind, std::optional<std::string_view> public_id,
                     std::optional<std::string_view> system_id,
                     std::optional<std::string_view> content) {
    Entity e;
    e.name = std::move(name);
    e.kind = kind;
    if (public_id) e.public_id = std::string(*public_id);
    if (system_id) e.system_id = std::string(*system_id);
    if (content) e.content = std::string(*content);
    return e;
}

bool redeclares_predefined_faithfully(std::string_view name, std::uint32_t kind,
                                      std::optional<std::string_view> content) {
    if (kind != tree::INTERNAL_GENERAL_ENTITY || !content) return false;
    EntityId id = get_predefined_entity(name);
    if (id == 0) return false;
    char c = PREDEFINED_CHARS[id & ~PREDEFINED_ENTITY_BIT];
    std::string_view text = *content;
    if (text.size() == 1) {
        return text[0] == c && (name == "quot" || name == "apos" || name == "gt");
    }
    auto code = static_cast<unsigned>(static_cast<unsigned char>(c));
    if (text.starts_with("&#x")) {
        std::string want = fmt::format("{:x};", code);
        std::string_view rest = text.substr(3);
        if (rest.size() != want.size()) return false;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            char a = rest[i];
            if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
            if (a != want[i]) return false;
        }
        return true;
    }
    if (text.starts_with("&#")) return text.substr(2) == fmt::format("{};", code);
    return false;
}

}  // namespace tovik_xml::entities

namespace tovik_xml::tree {

namespace ent = ::tovik_xml::entities;

std::expected<EntityId, std::uint32_t> Document::add_entity(bool external, Name name,
                                                            std::uint32_t kind, OptText public_id,
                                                            OptText system_id, OptText content) {
    Dtd* dtd = external ? ext_subset.get() : int_subset.get();
    if (!dtd) return std::unexpected(522u);
    std::unordered_map<std::string, EntityId, TextHash, std::equal_to<>>* table = nullptr;
    if (kind >= INTERNAL_GENERAL_ENTITY && kind <= EXTERNAL_GENERAL_UNPARSED_ENTITY) {
        if (ent::get_predefined_entity(name.view()) != 0 &&
            !ent::redeclares_predefined_faithfully(name.view(), kind, content)) {
            return std::unexpected(117u);
        }
        table = &dtd->entities;
    } else if (kind == INTERNAL_PARAMETER_ENTITY || kind == EXTERNAL_PARAMETER_ENTITY) {
        table = &dtd->param_entities;
    } else {
        return std::unexpected(115u);
    }
    if (table->find(name.view()) != table->end()) return std::unexpected(107u);
    if (entities.size() >= 0x7FFFFFFFu) tovik_common::fatal("arena index overflow");
    entities.push_back(ent::create_entity(name, kind, public_id, system_id, content));
    auto id = static_cast<EntityId>(entities.size());
    table->emplace(std::string(name.view()), id);
    return id;
}

EntityId Document::get_doc_entity(std::string_view name) const {
    if (int_subset) {
        auto it = int_subset->entities.find(name);
        if (it != int_subset->entities.end()) return it->second;
    }
    if (standalone != 1 && ext_subset) {
        auto it = ext_subset->entities.find(name);
        if (it != ext_subset->entities.end()) return it->second;
    }
    return ent::get_predefined_entity(name);
}

EntityId Document::get_parameter_entity(std::string_view name) const {
    for (const Dtd* dtd : {int_subset.get(), ext_subset.get()}) {
        if (!dtd) continue;
        auto it = dtd->param_entities.find(name);
        if (it != dtd->param_entities.end()) return it->second;
    }
    return 0;
}

}  // namespace tovik_xml::tree
