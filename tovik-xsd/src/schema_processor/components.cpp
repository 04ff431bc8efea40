#include "schema_processor/components.hpp"

namespace tovik_xsd::schema_processor::components {

namespace {

enum class Filed { Global, Local, None };

void file(SchemaParserCtxt& ctxt, SchemaItemRef item, Filed where, bool pending) {
    std::uint32_t b = ctxt.constructor.bucket;
    if (b != 0 && where != Filed::None) {
        SchemaBucket& bk = ctxt.schema().bucket(b);
        (where == Filed::Global ? bk.globals : bk.locals).push_back(item);
    }
    if (pending) ctxt.constructor.pending.push_back(item);
}

Filed scope(bool top) { return top ? Filed::Global : Filed::Local; }

}  // namespace

std::uint32_t add_type(SchemaParserCtxt& ctxt, std::uint32_t kind, Name name, Name ns,
                       std::uint32_t doc, NodeId node, bool top_level) {
    SchemaType t;
    t.kind = kind;
    t.name = name;
    t.target_ns = ns;
    t.node = {doc, node};
    std::uint32_t id = push_record(ctxt.schema().types, std::move(t));
    if (top_level) note_redefine(ctxt, {ITEM_TYPE, id}, name, ns);
    file(ctxt, {ITEM_TYPE, id}, scope(top_level), true);
    return id;
}

std::uint32_t add_element(SchemaParserCtxt& ctxt, Name name, Name ns, std::uint32_t doc,
                          NodeId node, bool top_level) {
    SchemaElement e;
    e.name = name;
    e.target_ns = ns;
    e.node = {doc, node};
    std::uint32_t id = push_record(ctxt.schema().elements, std::move(e));
    file(ctxt, {ITEM_ELEMENT, id}, scope(top_level), true);
    return id;
}

std::uint32_t add_attribute(SchemaParserCtxt& ctxt, Name name, Name ns, std::uint32_t doc,
                            NodeId node, bool top_level) {
    SchemaAttribute a;
    a.name = name;
    a.target_ns = ns;
    a.node = {doc, node};
    std::uint32_t id = push_record(ctxt.schema().attributes, std::move(a));
    file(ctxt, {ITEM_ATTRIBUTE, id}, scope(top_level), true);
    return id;
}

std::uint32_t add_attribute_group_definition(SchemaParserCtxt& ctxt, Name name, Name ns,
                                             std::uint32_t doc, NodeId node) {
    SchemaAttributeGroup g;
    g.name = name;
    g.target_ns = ns;
    g.node = {doc, node};
    std::uint32_t id = push_record(ctxt.schema().attribute_groups, std::move(g));
    note_redefine(ctxt, {ITEM_ATTRIBUTE_GROUP, id}, name, ns);
    file(ctxt, {ITEM_ATTRIBUTE_GROUP, id}, Filed::Global, true);
    return id;
}

std::uint32_t add_model_group_definition(SchemaParserCtxt& ctxt, Name name, Name ns,
                                         std::uint32_t doc, NodeId node) {
    std::uint32_t id =
        push_record(ctxt.schema().model_group_defs, SchemaModelGroupDef{name, ns, {doc, node}, 0});
    note_redefine(ctxt, {ITEM_MODEL_GROUP_DEF, id}, name, ns);
    file(ctxt, {ITEM_MODEL_GROUP_DEF, id}, Filed::Global, true);
    return id;
}

std::uint32_t add_notation(SchemaParserCtxt& ctxt, Name name, Name ns) {
    std::uint32_t id = push_record(ctxt.schema().notations, SchemaNotation{name, ns});
    file(ctxt, {ITEM_NOTATION, id}, Filed::Global, false);
    return id;
}

std::uint32_t add_idc(SchemaParserCtxt& ctxt, Name name, Name ns, std::uint32_t kind,
                      std::uint32_t doc, NodeId node) {
    SchemaIdc c;
    c.kind = kind;
    c.name = name;
    c.target_ns = ns;
    c.node = {doc, node};
    std::uint32_t id = push_record(ctxt.schema().idcs, std::move(c));
    file(ctxt, {ITEM_IDC, id}, Filed::Global, kind == TYPE_IDC_KEYREF);
    return id;
}

std::uint32_t add_model_group(SchemaParserCtxt& ctxt, std::uint32_t compositor, std::uint32_t doc,
                              NodeId node) {
    std::uint32_t id =
        push_record(ctxt.schema().model_groups, SchemaModelGroup{compositor, 0, {doc, node}});
    file(ctxt, {ITEM_MODEL_GROUP, id}, Filed::Local,
         compositor == TYPE_SEQUENCE || compositor == TYPE_CHOICE);
    return id;
}

std::uint32_t add_particle(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, std::int32_t min,
                           std::int32_t max) {
    std::uint32_t id =
        push_record(ctxt.schema().particles, SchemaParticle{{}, 0, min, max, {doc, node}});
    file(ctxt, {ITEM_PARTICLE, id}, Filed::Local, false);
    return id;
}

std::uint32_t add_wildcard(SchemaParserCtxt& ctxt, std::uint32_t kind, std::uint32_t doc,
                           NodeId node) {
    SchemaWildcard w;
    w.kind = kind;
    w.node = {doc, node};
    std::uint32_t id = push_record(ctxt.schema().wildcards, std::move(w));
    file(ctxt, {ITEM_WILDCARD, id}, Filed::Local, false);
    return id;
}

std::uint32_t add_attribute_use(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    SchemaAttributeUse u;
    u.node = {doc, node};
    std::uint32_t id = push_record(ctxt.schema().attribute_uses, std::move(u));
    file(ctxt, {ITEM_ATTRIBUTE_USE, id}, Filed::Local, false);
    return id;
}

std::uint32_t add_attribute_use_prohib(SchemaParserCtxt& ctxt) {
    std::uint32_t id = push_record(ctxt.schema().attribute_use_prohibs, SchemaAttributeUseProhib{});
    file(ctxt, {ITEM_ATTRIBUTE_USE_PROHIB, id}, Filed::Local, false);
    return id;
}

std::uint32_t new_qname_ref(SchemaParserCtxt& ctxt, std::uint32_t kind_code, Name name, Name ns) {
    SchemaQNameRef q;
    q.name = name;
    q.ns = ns;
    q.item_type = kind_code;
    std::uint32_t id = push_record(ctxt.schema().qname_refs, std::move(q));
    file(ctxt, {ITEM_QNAME_REF, id}, Filed::Local, false);
    return id;
}

std::uint32_t new_facet(SchemaParserCtxt& ctxt, std::uint32_t kind) {
    SchemaFacet f;
    f.kind = kind;
    return push_record(ctxt.schema().facets, std::move(f));
}

void note_redefine(SchemaParserCtxt& ctxt, SchemaItemRef item, Name ref_name, Name ref_ns) {
    if (!ctxt.is_redefine) return;
    SchemaRedef r;
    r.item = item;
    r.ref_name = ref_name;
    r.ref_ns = ref_ns;
    r.target_bucket = ctxt.redefined;
    ctxt.redef = push_record(ctxt.constructor.redefs, std::move(r));
    ctxt.redef_counter = 0;
}

SchemaSubstGroup* subst_group_add(SchemaParserCtxt& ctxt, std::uint32_t head) {
    const SchemaElement& e = at_id(ctxt.schema().elements, head);
    if (!e.name) return nullptr;
    auto [it, inserted] = ctxt.constructor.subst_groups.try_emplace(QNameKey{e.name, e.target_ns});
    if (inserted) it->second.head = head;
    return &it->second;
}

SchemaSubstGroup* subst_group_get(SchemaParserCtxt& ctxt, std::uint32_t head) {
    const SchemaElement& e = at_id(ctxt.schema().elements, head);
    auto it = ctxt.constructor.subst_groups.find(QNameKey{e.name, e.target_ns});
    return it == ctxt.constructor.subst_groups.end() ? nullptr : &it->second;
}

}  // namespace tovik_xsd::schema_processor::components
