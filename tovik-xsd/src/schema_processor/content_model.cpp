// Content models: each complex type with element-only or mixed content gets a
// finite automaton over (name, namespace) inputs, built from its particle tree
// and compiled; a model that is not deterministic violates Unique Particle
// Attribution (XML Schema Part 1, 3.8.6, cos-nonambig).
#include <tovik_common/fatal.hpp>
#include <tovik_xml/regexp.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

#include "schema_processor/components.hpp"
#include "schema_processor/fixup.hpp"
#include "schema_processor/perror.hpp"
#include "tovik_xsd/schema_processor/report.hpp"

namespace tovik_xsd::schema_processor::content_model {

using tovik_xml::regexp::Automata;
using tovik_xml::regexp::Payload;
using OptText = std::optional<std::string_view>;

namespace {

constexpr std::int32_t U = UNBOUNDED;
constexpr std::string_view BUILD = "build_a_content_model";

// Nesting of model groups deeper than this is not built.
constexpr std::uint32_t MAX_GROUP_DEPTH = ctxt::MAX_NESTING;

// Particles (and the extra transitions of substitution-group members and wildcard namespaces)
// one content model may hold. Removing the epsilons of a sequence of optional particles links
// every state to every later name, so the compiled model grows with the square of this; the
// largest models of the published invoice schemas hold about a hundred.
constexpr std::uint64_t MAX_MODEL_SIZE = 1024;

// Transitions that the content models of one schema may hold together (Measure::work):
// sixteen of the largest models of optional particles.
constexpr std::uint64_t SCHEMA_MODEL_WORK = std::uint64_t{1} << 24;

enum class Extent { Within, TooDeep, TooLarge };

struct Measure {
    Extent extent;
    std::uint64_t size = 0;   // particles and extra transitions
    std::uint64_t loose = 0;  // of them, optional or repeated or inside such a particle
    // Removing epsilons links a state to every name that may follow it, which is about every
    // later name where particles may be left out or repeated: the compiled model holds about
    // this many transitions.
    std::uint64_t work() const { return size + loose * loose; }
};

// Measures the particle tree of a type before anything is built, stopping at the first bound
// passed: groups shared through references are counted at every place, as the build would
// walk them.
Measure model_extent(SchemaParserCtxt& ctxt, std::uint32_t particle) {
    Schema& s = ctxt.schema();
    struct Pending {
        std::uint32_t particle;
        std::uint32_t depth;  // model groups around it
        bool loose;           // inside an optional or repeated particle
    };
    std::vector<Pending> stack;
    if (particle != 0) stack.push_back({particle, 0, false});
    Measure m{Extent::Within};
    while (!stack.empty()) {
        const Pending at = stack.back();
        stack.pop_back();
        const SchemaParticle& p = at_id(s.particles, at.particle);
        const bool loose = at.loose || p.min_occurs != 1 || p.max_occurs != 1;
        std::uint64_t size = 1;
        if (p.term.kind == ITEM_ELEMENT) {
            if (at_id(s.elements, p.term.id).flags & ELEM_SUBST_GROUP_HEAD)
                if (const auto* g = components::subst_group_get(ctxt, p.term.id))
                    size += g->members.size();
        } else if (p.term.kind == ITEM_WILDCARD) {
            const SchemaWildcard& w = at_id(s.wildcards, p.term.id);
            size += w.any ? 1 : w.ns_set.size();
        }
        m.size += size;
        if (loose) m.loose += size;
        if (m.size > MAX_MODEL_SIZE) return {Extent::TooLarge};
        if (p.term.kind == ITEM_MODEL_GROUP) {
            if (at.depth >= MAX_GROUP_DEPTH) return {Extent::TooDeep};
            for (std::uint32_t c : queries::group_particles(s, p.term.id))
                stack.push_back({c, at.depth + 1, loose});
        }
    }
    return m;
}

struct Build {
    SchemaParserCtxt& ctxt;
    Automata am;
    std::uint32_t state = 0;
    std::uint32_t depth = 0;

    Schema& s() { return ctxt.schema(); }

    std::uint32_t cur() const {
        if (state == 0) tovik_common::fatal("content model: no current state");
        return state;
    }

    // Ends a particle at `e`, which becomes the current state; one that may occur no times is
    // also passed by an epsilon from `start`. Whether the particle is emptiable.
    bool end_at(std::uint32_t start, std::uint32_t e, std::int32_t min_occurs,
                bool emptiable = false) {
        if (min_occurs == 0) {
            am.new_epsilon(start, e);
            emptiable = true;
        }
        state = e;
        return emptiable;
    }

    static Payload payload(SchemaItemRef item) { return std::make_shared<SchemaItemRef>(item); }

    static std::int32_t counter_max(std::int32_t max) { return max == U ? U : max - 1; }
    static std::int32_t counter_min(std::int32_t min) { return std::max(min, 1) - 1; }

    std::uint32_t elem_transition(std::uint32_t from, std::uint32_t to, std::uint32_t elem) {
        const SchemaElement& e = at_id(s().elements, elem);
        OptText ns = e.target_ns ? OptText(e.target_ns.view()) : std::nullopt;
        return am.new_transition2(from, to, e.name ? e.name.view() : std::string_view(), ns,
                                  payload({ITEM_ELEMENT, elem}));
    }

    void wildcard_transitions(std::uint32_t w, std::uint32_t from, std::uint32_t to) {
        const SchemaWildcard wc = at_id(s().wildcards, w);
        Payload p = payload({ITEM_WILDCARD, w});
        if (wc.any) {
            am.new_epsilon(am.new_transition2(from, 0, "*", "*", p), to);
            am.new_epsilon(am.new_transition2(from, 0, "*", std::nullopt, p), to);
        } else if (!wc.ns_set.empty()) {
            for (const Name& n : wc.ns_set)
                am.new_epsilon(
                    am.new_transition2(from, 0, "*", n ? OptText(n.view()) : std::nullopt, p), to);
        } else if (wc.negated_ns) {
            const Name& n = *wc.negated_ns;
            am.new_neg_trans(from, to, "*", n ? OptText(n.view()) : std::nullopt, p);
        }
    }

    std::vector<std::uint32_t> members_of(std::uint32_t head) {
        std::vector<std::uint32_t> out{head};
        if (auto* g = components::subst_group_get(ctxt, head))
            out.insert(out.end(), g->members.begin(), g->members.end());
        return out;
    }

    bool subst_group(std::uint32_t particle, std::optional<std::int32_t> counter,
                     std::uint32_t end) {
        const SchemaParticle p = at_id(s().particles, particle);
        if (p.term.kind != ITEM_ELEMENT) {
            error::internal_err(ctxt, BUILD, "<element> particle has no term");
            return false;
        }
        std::uint32_t head = p.term.id;
        if (!components::subst_group_get(ctxt, head)) {
            const SchemaElement& e = at_id(s().elements, head);
            ctxt::p_err_full(ctxt, p.node, ctxt::ERR_INTERNAL, 2, std::nullopt, 0, 0,
                             error::fill("Internal error: build_for_subst_group, "
                                         "declaration is marked having a subst. group but none "
                                         "available.\n",
                                         e.name.view()),
                             {e.name.str(), std::nullopt, std::nullopt});
            return false;
        }
        std::vector<std::uint32_t> all = members_of(head);
        std::uint32_t start = cur();
        std::uint32_t e = end != 0 ? end : am.new_state();
        if (counter) {
            std::uint32_t x = am.new_counted_trans(start, 0, *counter);
            for (std::uint32_t m : all) elem_transition(x, e, m);
        } else if (p.max_occurs == 1) {
            for (std::uint32_t m : all) am.new_epsilon(elem_transition(start, 0, m), e);
        } else {
            std::int32_t c = am.new_counter(counter_min(p.min_occurs), counter_max(p.max_occurs));
            std::uint32_t hop = am.new_state();
            for (std::uint32_t m : all) am.new_epsilon(elem_transition(start, 0, m), hop);
            am.new_counted_trans(hop, start, c);
            am.new_counter_trans(hop, e, c);
        }
        return end_at(start, e, p.min_occurs);
    }

    bool element(std::uint32_t particle) {
        const SchemaParticle p = at_id(s().particles, particle);
        const SchemaElement& decl = at_id(s().elements, p.term.id);
        if (decl.flags & ELEM_SUBST_GROUP_HEAD) return subst_group(particle, std::nullopt, 0);
        if (decl.flags & ELEM_ABSTRACT) return false;
        std::uint32_t start = cur();
        std::uint32_t e;
        if (p.max_occurs == 1) {
            e = elem_transition(start, 0, p.term.id);
        } else if (p.max_occurs >= U && p.min_occurs < 2) {
            e = elem_transition(start, 0, p.term.id);
            elem_transition(e, e, p.term.id);
        } else {
            start = am.new_epsilon(start, 0);
            std::int32_t c = am.new_counter(counter_min(p.min_occurs), counter_max(p.max_occurs));
            std::uint32_t t = elem_transition(start, 0, p.term.id);
            am.new_counted_trans(t, start, c);
            e = am.new_counter_trans(t, 0, c);
        }
        return end_at(start, e, p.min_occurs);
    }

    bool any(std::uint32_t particle) {
        const SchemaParticle p = at_id(s().particles, particle);
        std::uint32_t start = cur();
        std::uint32_t e = am.new_state();
        if (p.max_occurs == 1) {
            wildcard_transitions(p.term.id, start, e);
        } else {
            std::int32_t c = am.new_counter(counter_min(p.min_occurs), counter_max(p.max_occurs));
            std::uint32_t hop = am.new_state();
            wildcard_transitions(p.term.id, start, hop);
            am.new_counted_trans(hop, start, c);
            am.new_counter_trans(hop, e, c);
        }
        return end_at(start, e, p.min_occurs);
    }

    bool children(std::uint32_t group) {
        bool all_emptiable = true;
        for (std::uint32_t c : queries::group_particles(s(), group))
            if (!particle(c)) all_emptiable = false;
        return all_emptiable;
    }

    bool sequence(std::uint32_t part, std::uint32_t group) {
        const SchemaParticle p = at_id(s().particles, part);
        std::int32_t min = p.min_occurs, max = p.max_occurs;
        std::uint32_t start = cur();
        if (min == 1 && max == 1) return children(group);
        if (max >= U && min > 1) {
            std::uint32_t o = am.new_epsilon(start, 0);
            std::int32_t c = am.new_counter(min - 1, U);
            state = o;
            bool emptiable = children(group);
            am.new_counted_trans(cur(), o, c);
            std::uint32_t e = am.new_counter_trans(cur(), 0, c);
            if (emptiable) am.new_epsilon(o, e);
            state = e;
            return emptiable;
        }
        if (max >= U) {
            std::uint32_t o = am.new_epsilon(start, 0);
            state = o;
            bool emptiable = children(group);
            am.new_epsilon(cur(), o);
            std::uint32_t e = am.new_epsilon(cur(), 0);
            if (min == 0) {
                am.new_epsilon(o, e);
                emptiable = true;
            }
            state = e;
            return emptiable;
        }
        if (max >= 2 || min >= 2) {
            std::uint32_t o = am.new_epsilon(start, 0);
            std::int32_t c = am.new_counter(min - 1, max - 1);
            state = o;
            bool emptiable = children(group);
            am.new_counted_trans(cur(), o, c);
            std::uint32_t e = am.new_counter_trans(cur(), 0, c);
            if (min == 0 || emptiable) {
                am.new_epsilon(o, e);
                emptiable = true;
            } else {
                emptiable = false;
            }
            state = e;
            return emptiable;
        }
        bool emptiable = children(group);
        return end_at(start, am.new_epsilon(cur(), 0), min, emptiable);
    }

    bool choice(std::uint32_t part, std::uint32_t group) {
        const SchemaParticle p = at_id(s().particles, part);
        std::uint32_t start = cur();
        std::uint32_t e = am.new_state();
        bool emptiable = false;
        if (p.max_occurs == 1) {
            for (std::uint32_t c : queries::group_particles(s(), group)) {
                state = start;
                if (particle(c)) emptiable = true;
                am.new_epsilon(cur(), e);
            }
        } else {
            std::int32_t cnt = am.new_counter(counter_min(p.min_occurs), counter_max(p.max_occurs));
            std::uint32_t hop = am.new_state();
            std::uint32_t base = am.new_state();
            for (std::uint32_t c : queries::group_particles(s(), group)) {
                state = base;
                if (particle(c)) emptiable = true;
                am.new_epsilon(cur(), hop);
            }
            am.new_epsilon(start, base);
            am.new_counted_trans(hop, base, cnt);
            am.new_counter_trans(hop, e, cnt);
            if (emptiable) am.new_epsilon(base, e);
        }
        return end_at(start, e, p.min_occurs, emptiable);
    }

    bool all(std::uint32_t part, std::uint32_t group) {
        const SchemaParticle p = at_id(s().particles, part);
        std::vector<std::uint32_t> kids = queries::group_particles(s(), group);
        if (kids.empty()) return true;
        std::uint32_t start = cur();
        std::uint32_t t = am.new_epsilon(start, 0);
        for (std::uint32_t c : kids) {
            const SchemaParticle cp = at_id(s().particles, c);
            state = t;
            if (cp.term.kind != ITEM_ELEMENT) {
                error::internal_err(ctxt, BUILD, "<element> particle has no term");
                return false;
            }
            const SchemaElement& decl = at_id(s().elements, cp.term.id);
            OptText ns = decl.target_ns ? OptText(decl.target_ns.view()) : std::nullopt;
            std::string_view name = decl.name ? decl.name.view() : std::string_view();
            if (decl.flags & ELEM_SUBST_GROUP_HEAD) {
                std::int32_t cnt = am.new_counter(cp.min_occurs, cp.max_occurs);
                subst_group(c, cnt, t);
            } else if (cp.min_occurs == 1 && cp.max_occurs == 1) {
                am.new_once_trans2(t, t, name, ns, 1, 1, payload({ITEM_ELEMENT, cp.term.id}));
            } else if (cp.min_occurs == 0 && cp.max_occurs == 1) {
                am.new_count_trans2(t, t, name, ns, 0, 1, payload({ITEM_ELEMENT, cp.term.id}));
            }
        }
        return end_at(start, am.new_all_trans(t, 0, false), p.min_occurs);
    }

    bool particle(std::uint32_t part) {
        if (part == 0) {
            error::internal_err(ctxt, BUILD, "particle is NULL");
            return true;
        }
        const SchemaParticle p = at_id(s().particles, part);
        switch (p.term.kind) {
            case ITEM_NONE:
            case ITEM_MODEL_GROUP_DEF:
                return true;
            case ITEM_ELEMENT:
                return element(part);
            case ITEM_WILDCARD:
                if (at_id(s().wildcards, p.term.id).kind == TYPE_ANY) return any(part);
                break;
            case ITEM_MODEL_GROUP: {
                if (depth >= MAX_GROUP_DEPTH) {
                    error::internal_err(ctxt, BUILD,
                                        "model groups are nested deeper than 256 levels");
                    return false;
                }
                ++depth;
                std::uint32_t comp = at_id(s().model_groups, p.term.id).compositor;
                bool r = false;
                if (comp == TYPE_SEQUENCE)
                    r = sequence(part, p.term.id);
                else if (comp == TYPE_CHOICE)
                    r = choice(part, p.term.id);
                else if (comp == TYPE_ALL)
                    r = all(part, p.term.id);
                --depth;
                if (comp == TYPE_SEQUENCE || comp == TYPE_CHOICE || comp == TYPE_ALL) return r;
                break;
            }
            default:
                break;
        }
        error::internal_err(ctxt, BUILD,
                            error::fill("found unexpected term of type '{}' in content model",
                                        report::get_component_type_str(s(), p.term)));
        return false;
    }
};

// The automaton of one particle tree, or why there is none.
struct Built {
    enum class Outcome { Kept, CompileFailed, Undecided } outcome;
    std::shared_ptr<tovik_xml::regexp::Regexp> model;
    bool deterministic = false;
};

Built build_model(SchemaParserCtxt& ctxt, std::uint32_t top) {
    Build b{ctxt, Automata(), 0, 0};
    b.state = b.am.init_state();
    b.particle(top);
    b.am.set_final_state(b.cur());
    auto re = std::move(b.am).compile();
    if (!re) return {Built::Outcome::CompileFailed, nullptr};
    const tovik_xml::regexp::Determinism determinism = re->determinism();
    // An undecided model's transitions are only partly marked for the matcher, so it is not
    // kept.
    if (determinism == tovik_xml::regexp::Determinism::Undecided)
        return {Built::Outcome::Undecided, nullptr};
    // Instances' element names are matched by their identity in the schema's dictionary.
    tovik_xml::dict::Dict& dict = *ctxt.schema().dict;
    re->key_inputs(&dict, [&](std::string_view text) { return dict.intern(text).identity(); });
    return {Built::Outcome::Kept, std::move(re),
            determinism == tovik_xml::regexp::Determinism::Deterministic};
}

}  // namespace

struct SchemaModels::State {
    // The transitions that the schema's content models may still take (Measure::work). Every
    // type is charged for its own model, also when it shares one built before: a schema of many
    // types is refused as one of many models would be, however they are shared. The published
    // invoice schemas take less than a hundredth of it.
    std::uint64_t work_left = SCHEMA_MODEL_WORK;
    // Built automata by the group and occurrence of the type's top particle.
    std::map<std::tuple<std::uint32_t, std::int32_t, std::int32_t>, Built> built;
};

SchemaModels::SchemaModels() : state_(std::make_unique<State>()) {}
SchemaModels::~SchemaModels() = default;

void SchemaModels::build(SchemaParserCtxt& ctxt, std::uint32_t type) {
    Schema& s = ctxt.schema();
    const SchemaType& t = s.type(type);
    if (t.kind != TYPE_COMPLEX || t.content_model ||
        (t.content_type != CONTENT_ELEMENTS && t.content_type != CONTENT_MIXED))
        return;
    SchemaItemRef content = s.type(type).content;
    const std::uint32_t top = content.kind == ITEM_PARTICLE ? content.id : 0;
    const Measure measure = model_extent(ctxt, top);
    switch (measure.extent) {
        case Extent::Within:
            break;
        case Extent::TooDeep:
            perror::p_custom_err(ctxt, ctxt::ERR_INTERNAL, {ITEM_TYPE, type}, 0, 0,
                                 error::fill("The content model nests model groups deeper than {} "
                                             "levels",
                                             std::to_string(MAX_GROUP_DEPTH)));
            return;
        case Extent::TooLarge:
            perror::p_custom_err(ctxt, ctxt::ERR_INTERNAL, {ITEM_TYPE, type}, 0, 0,
                                 error::fill("The content model holds more than {} particles",
                                             std::to_string(MAX_MODEL_SIZE)));
            return;
    }
    const std::uint64_t work = measure.work();
    if (work > state_->work_left) {
        state_->work_left = 0;
        perror::p_custom_err(ctxt, ctxt::ERR_INTERNAL, {ITEM_TYPE, type}, 0, 0,
                             "The content models of the schema are too large to build together");
        return;
    }
    state_->work_left -= work;

    const SchemaParticle* p = top == 0 ? nullptr : &at_id(s.particles, top);
    const bool shareable = p != nullptr && p->term.kind == ITEM_MODEL_GROUP;
    Built fresh;
    const Built* built = &fresh;
    if (shareable) {
        auto [it, added] =
            state_->built.try_emplace({p->term.id, p->min_occurs, p->max_occurs}, Built{});
        if (added) it->second = build_model(ctxt, top);
        built = &it->second;
    } else {
        fresh = build_model(ctxt, top);
    }
    switch (built->outcome) {
        case Built::Outcome::CompileFailed:
            perror::p_custom_err(ctxt, ctxt::ERR_INTERNAL, {ITEM_TYPE, type}, 0, 0,
                                 "Failed to compile the content model");
            return;
        case Built::Outcome::Undecided:
            perror::p_custom_err(ctxt, ctxt::ERR_INTERNAL, {ITEM_TYPE, type}, 0, 0,
                                 "The content model is too large to check its determinism");
            return;
        case Built::Outcome::Kept:
            break;
    }
    s.type(type).content_model = built->model;
    if (!built->deterministic)
        perror::p_custom_err(ctxt, 3070, {ITEM_TYPE, type}, 0, 0,
                             "The content model is not determinist");
}

}  // namespace tovik_xsd::schema_processor::content_model
