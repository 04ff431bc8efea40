#include "schema_processor/fixup.hpp"

namespace tovik_xsd::schema_processor::queries {

using namespace datatypes;

namespace {
// Base chains are walked at most this far; the circularity check ends every cycle first.
constexpr std::uint32_t CHAIN_LIMIT = 1u << 20;
}  // namespace

bool is_builtin(const Schema& s, std::uint32_t t) { return s.type(t).kind == TYPE_BASIC; }
bool is_anytype(const Schema& s, std::uint32_t t) {
    const SchemaType& ty = s.type(t);
    return ty.kind == TYPE_BASIC && ty.builtin == XS_ANYTYPE;
}
bool is_any_simple_type(const Schema& s, std::uint32_t t) {
    const SchemaType& ty = s.type(t);
    return ty.kind == TYPE_BASIC && ty.builtin == XS_ANYSIMPLETYPE;
}
bool is_complex(const Schema& s, std::uint32_t t) {
    return s.type(t).kind == TYPE_COMPLEX || is_anytype(s, t);
}
bool is_simple(const Schema& s, std::uint32_t t) {
    const SchemaType& ty = s.type(t);
    return ty.kind == TYPE_SIMPLE || (ty.kind == TYPE_BASIC && ty.builtin != XS_ANYTYPE);
}

std::uint32_t base_of(const Schema& s, std::uint32_t t) {
    const SchemaType& ty = s.type(t);
    return ty.base_type.kind == ITEM_TYPE ? ty.base_type.id : 0;
}

bool is_type_not_fixed(const Schema& s, std::uint32_t t) {
    return !is_builtin(s, t) && !(s.type(t).flags & TYPE_FLAG_RESOLVED);
}

std::vector<std::uint32_t> group_particles(const Schema& s, std::uint32_t group) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t p = at_id(s.model_groups, group).first; p != 0;
         p = at_id(s.particles, p).next) {
        out.push_back(p);
        if (out.size() > s.particles.size()) break;  // a cycle of next links cannot be built
    }
    return out;
}

bool get_particle_emptiable(const Schema& s, std::uint32_t particle) {
    // Iterative over nested groups: each frame is (group, children, position, kind).
    struct Frame {
        std::uint32_t compositor;
        std::vector<std::uint32_t> children;
        std::size_t pos = 0;
        bool result;
    };
    auto leaf = [&](std::uint32_t p, bool& decided) -> bool {
        const SchemaParticle& pa = at_id(s.particles, p);
        decided = true;
        if (pa.min_occurs == 0 || pa.term.kind != ITEM_MODEL_GROUP) return true;
        if (at_id(s.model_groups, pa.term.id).first == 0) return true;
        decided = false;
        return false;
    };
    bool decided;
    bool r = leaf(particle, decided);
    if (decided) return r;
    std::vector<Frame> stack;
    auto push = [&](std::uint32_t p) {
        const SchemaModelGroup& g = at_id(s.model_groups, at_id(s.particles, p).term.id);
        stack.push_back({g.compositor, group_particles(s, at_id(s.particles, p).term.id), 0,
                         g.compositor != TYPE_CHOICE});
    };
    push(particle);
    bool last = false;
    bool have_last = false;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (have_last) {
            have_last = false;
            if (f.compositor == TYPE_CHOICE && last) {
                f.result = true;
                f.pos = f.children.size();
            } else if (f.compositor != TYPE_CHOICE && !last) {
                f.result = false;
                f.pos = f.children.size();
            }
        }
        if (f.pos >= f.children.size()) {
            last = f.result;
            have_last = true;
            stack.pop_back();
            continue;
        }
        std::uint32_t c = f.children[f.pos++];
        const SchemaParticle& cp = at_id(s.particles, c);
        bool value;
        if (cp.term.kind == ITEM_ELEMENT ||
            (cp.term.kind == ITEM_WILDCARD && at_id(s.wildcards, cp.term.id).kind == TYPE_ANY)) {
            value = cp.min_occurs == 0;
        } else {
            bool d;
            value = leaf(c, d);
            if (!d) {
                if (stack.size() > 4096) return false;
                push(c);
                continue;
            }
        }
        last = value;
        have_last = true;
    }
    return last;
}

bool is_particle_emptiable(const Schema& s, std::uint32_t particle) {
    if (particle == 0) return true;
    const SchemaParticle& p = at_id(s.particles, particle);
    if (p.min_occurs == 0 || p.term.is_none()) return true;
    if (p.term.kind == ITEM_MODEL_GROUP) return get_particle_emptiable(s, particle);
    return false;
}

bool is_derived_from_builtin_type(const Schema& s, std::uint32_t type, std::uint32_t number) {
    SchemaItemRef link{ITEM_TYPE, type};
    for (std::uint32_t n = 0; n < CHAIN_LIMIT; ++n) {
        if (link.kind != ITEM_TYPE || link.id == 0) return false;
        std::uint32_t t = link.id;
        if (is_complex(s, t)) return false;
        const SchemaType& ty = s.type(t);
        if (ty.kind == TYPE_BASIC) {
            if (ty.builtin == number) return true;
            if (ty.builtin > 44) return false;
        }
        // Simple types: along the base chain, a list along its item type.
        bool user_list = ty.kind != TYPE_BASIC && (ty.flags & TYPE_FLAG_VARIETY_LIST);
        link = user_list ? ty.content : ty.base_type;
        if (link.kind == ITEM_TYPE && link.id == t) return false;
    }
    return false;
}

const std::vector<SchemaItemRef>* union_members(const Schema& s, std::uint32_t t) {
    for (std::uint32_t n = 0; t != 0 && n < CHAIN_LIMIT; ++n) {
        if (!is_simple(s, t)) return nullptr;
        const SchemaType& ty = s.type(t);
        if (!ty.member_types.empty()) return &ty.member_types;
        std::uint32_t b = base_of(s, t);
        if (b == t) return nullptr;
        t = b;
    }
    return nullptr;
}

std::uint32_t primitive_type(const Schema& s, std::uint32_t t) {
    for (std::uint32_t n = 0; t != 0 && n < CHAIN_LIMIT; ++n) {
        const SchemaType& ty = s.type(t);
        if (is_any_simple_type(s, t) || (ty.flags & TYPE_FLAG_BUILTIN_PRIMITIVE)) return t;
        std::uint32_t b = base_of(s, t);
        if (b == t) return 0;
        t = b;
    }
    return 0;
}

}  // namespace tovik_xsd::schema_processor::queries
