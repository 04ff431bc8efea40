#include "tovik_xsd/schemas_internals.hpp"

#include <unordered_set>

#include <tovik_common/fatal.hpp>

#include "tovik_xsd/datatypes.hpp"

namespace tovik_xsd::schemas_internals {

std::uint32_t next_id(std::size_t size_before) {
    if (size_before >= 0xFFFFFFFFu) tovik_common::fatal("arena index overflow");
    return static_cast<std::uint32_t>(size_before + 1);
}

void bad_id() { tovik_common::fatal("arena index overflow"); }

Schema::Schema(DictRef d) : dict(std::move(d)) {}
Schema::~Schema() = default;

std::uint32_t Schema::builtin(std::uint32_t number) const {
    auto it = builtin_types.find(number);
    if (it == builtin_types.end()) tovik_common::fatal("built-in type missing");
    return it->second;
}

std::uint32_t Schema::lookup(const NameTable& table, std::string_view name, OptText ns) const {
    // Probe the dictionary first: a text never interned names nothing.
    Name n = dict->exists(name);
    if (!n) return 0;
    Name nsn;
    if (ns) {
        nsn = dict->exists(*ns);
        if (!nsn) return 0;
    }
    auto it = table.find(QNameKey{n, nsn});
    return it == table.end() ? 0 : it->second;
}

std::uint32_t Schema::get_type(std::string_view name, OptText ns) const {
    if (ns && *ns == XSD_NS) {
        if (std::uint32_t id = datatypes::get_predefined_type(*this, name, ns)) return id;
    }
    return lookup(type_names, name, ns);
}
std::uint32_t Schema::get_elem(std::string_view name, OptText ns) const {
    return lookup(element_names, name, ns);
}
std::uint32_t Schema::get_attribute_decl(std::string_view name, OptText ns) const {
    return lookup(attribute_names, name, ns);
}
std::uint32_t Schema::get_attribute_group(std::string_view name, OptText ns) const {
    return lookup(attribute_group_names, name, ns);
}
std::uint32_t Schema::get_group(std::string_view name, OptText ns) const {
    return lookup(group_names, name, ns);
}
std::uint32_t Schema::get_notation(std::string_view name, OptText ns) const {
    return lookup(notation_names, name, ns);
}
std::uint32_t Schema::get_idc(std::string_view name, OptText ns) const {
    return lookup(idc_names, name, ns);
}

namespace {

bool global_matches(const Schema& s, SchemaItemRef ref, std::uint32_t kind_code, const Name& name,
                    const Name& ns) {
    switch (ref.kind) {
        case ITEM_TYPE: {
            const SchemaType& t = s.type(ref.id);
            return (kind_code == TYPE_SIMPLE || kind_code == TYPE_COMPLEX) && t.kind == kind_code &&
                   t.name == name && t.target_ns == ns;
        }
        case ITEM_ATTRIBUTE_GROUP: {
            const auto& g = at_id(s.attribute_groups, ref.id);
            return kind_code == TYPE_ATTRIBUTE_GROUP && g.name == name && g.target_ns == ns;
        }
        case ITEM_MODEL_GROUP_DEF: {
            const auto& g = at_id(s.model_group_defs, ref.id);
            return kind_code == TYPE_GROUP && g.name == name && g.target_ns == ns;
        }
        default:
            return false;
    }
}

}  // namespace

SchemaItemRef find_redef_comp_in_graph(const Schema& schema, std::uint32_t bucket,
                                       std::uint32_t kind_code, const Name& name, const Name& ns) {
    std::unordered_set<std::uint32_t> visited;
    std::vector<std::uint32_t> stack{bucket};
    while (!stack.empty()) {
        std::uint32_t b = stack.back();
        stack.pop_back();
        if (b == 0 || !visited.insert(b).second) continue;
        const SchemaBucket& bk = schema.bucket(b);
        for (const SchemaItemRef& g : bk.globals)
            if (global_matches(schema, g, kind_code, name, ns)) return g;
        // Relations in order: push in reverse so the first is visited first.
        for (auto it = bk.relations.rbegin(); it != bk.relations.rend(); ++it)
            if (it->bucket != 0) stack.push_back(it->bucket);
    }
    return {};
}

}  // namespace tovik_xsd::schemas_internals
