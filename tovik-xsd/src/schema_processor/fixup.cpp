// The construction driver: reads the schema set, enters the global components,
// checks redefinitions and runs the fixup stages in their fixed order.
#include "schema_processor/fixup.hpp"

#include "schema_processor/perror.hpp"
#include "schema_processor/read_ahead.hpp"
#include "tovik_xsd/schema_processor/parse_doc.hpp"
#include "tovik_xsd/schema_processor/report.hpp"

namespace tovik_xsd::schema_processor::fixup {

namespace {

constexpr std::uint32_t INTERNAL = ctxt::ERR_INTERNAL;

void fresh_construction(SchemaParserCtxt& ctxt) {
    ctxt.constructor = ctxt::SchemaConstructionCtxt{};
}

NameTable* table_of(Schema& s, SchemaItemRef item) {
    switch (item.kind) {
        case ITEM_TYPE:
            return &s.type_names;
        case ITEM_ELEMENT:
            return &s.element_names;
        case ITEM_ATTRIBUTE:
            return &s.attribute_names;
        case ITEM_ATTRIBUTE_GROUP:
            return &s.attribute_group_names;
        case ITEM_MODEL_GROUP_DEF:
            return &s.group_names;
        case ITEM_NOTATION:
            return &s.notation_names;
        case ITEM_IDC:
            return &s.idc_names;
        default:
            return nullptr;
    }
}

bool is_redefined(const Schema& s, SchemaItemRef item) {
    switch (item.kind) {
        case ITEM_TYPE:
            return s.type(item.id).flags & TYPE_FLAG_REDEFINED;
        case ITEM_ATTRIBUTE_GROUP:
            return at_id(s.attribute_groups, item.id).flags & ATTR_GROUP_REDEFINED;
        case ITEM_MODEL_GROUP_DEF:
            return at_id(s.model_group_defs, item.id).flags & GROUP_REDEFINED;
        default:
            return false;
    }
}

}  // namespace

void add_components(SchemaParserCtxt& ctxt, std::uint32_t root) {
    // Iterative over the relation graph; the components-added mark ends cycles.
    std::vector<std::uint32_t> todo{root};
    while (!todo.empty()) {
        std::uint32_t b = todo.back();
        todo.pop_back();
        Schema& s = ctxt.schema();
        if (b == 0 || b > s.buckets.size() || s.bucket(b).components_added) continue;
        s.bucket(b).components_added = true;
        for (const SchemaItemRef item : s.bucket(b).globals) {
            if (is_redefined(s, item)) continue;
            auto name = report::get_component_name(s, item);
            if (!name || !*name) continue;
            NameTable* table = table_of(s, item);
            if (!table) {
                error::internal_err(ctxt, "add_components", "Unexpected global component type");
                continue;
            }
            auto ns = report::get_component_target_ns(s, item);
            QNameKey key{*name, ns ? *ns : Name()};
            auto [it, inserted] = table->emplace(key, item.id);
            if (!inserted)
                error::custom_err(ctxt, 1761, NodeRef{}, item,
                                  "A global {} '{}' does already exist",
                                  report::get_component_type_str(s, item),
                                  report::format_qname(key.ns, key.name));
        }
        // Related buckets in order: pushed in reverse so that the first is handled first.
        const auto& rel = ctxt.schema().bucket(b).relations;
        for (auto it = rel.rbegin(); it != rel.rend(); ++it)
            if (it->bucket != 0 && !ctxt.schema().bucket(it->bucket).components_added)
                todo.push_back(it->bucket);
    }
}

void check_src_redefine_first(SchemaParserCtxt& ctxt) {
    Schema& s = ctxt.schema();
    for (std::size_t i = 0; i < ctxt.constructor.redefs.size(); ++i) {
        SchemaRedef& r = ctxt.constructor.redefs[i];
        if (r.item.is_none() || r.target_bucket == 0) continue;
        std::uint32_t code = 0;
        switch (r.item.kind) {
            case ITEM_TYPE:
                code = s.type(r.item.id).kind;
                break;
            case ITEM_ATTRIBUTE_GROUP:
                code = TYPE_ATTRIBUTE_GROUP;
                break;
            case ITEM_MODEL_GROUP_DEF:
                code = TYPE_GROUP;
                break;
            default:
                break;
        }
        SchemaItemRef found =
            code == 0 ? SchemaItemRef{}
                      : find_redef_comp_in_graph(s, r.target_bucket, code, r.ref_name, r.ref_ns);
        NodeRef node{};
        if (!r.reference.is_none()) {
            auto n = report::get_component_node(s, r.reference);
            if (n) node = *n;
        }
        if (node.is_none()) {
            auto n = report::get_component_node(s, r.item);
            if (n) node = *n;
        }
        if (found.is_none()) {
            error::custom_err(ctxt, 3081, node, perror::NO_ITEM,
                              "The {} '{}' to be redefined could not be found in the redefined "
                              "schema",
                              report::get_component_type_str(s, r.item),
                              report::format_qname(r.ref_ns, r.ref_name));
            continue;
        }
        bool already = false;
        if (found.kind == ITEM_TYPE && r.item.kind == ITEM_TYPE) {
            SchemaType& t = s.type(found.id);
            if (t.flags & TYPE_FLAG_REDEFINED) {
                already = true;
            } else {
                t.flags |= TYPE_FLAG_REDEFINED;
                s.type(r.item.id).base_type = {ITEM_TYPE, found.id};
            }
        } else if (found.kind == ITEM_MODEL_GROUP_DEF && r.item.kind == ITEM_MODEL_GROUP_DEF) {
            auto& g = at_id(s.model_group_defs, found.id);
            if (g.flags & GROUP_REDEFINED) {
                already = true;
            } else {
                g.flags |= GROUP_REDEFINED;
                if (r.reference.kind == ITEM_PARTICLE)
                    at_id(s.particles, r.reference.id).term = {ITEM_MODEL_GROUP_DEF, found.id};
                r.target = found;
            }
        } else if (found.kind == ITEM_ATTRIBUTE_GROUP && r.item.kind == ITEM_ATTRIBUTE_GROUP) {
            auto& g = at_id(s.attribute_groups, found.id);
            if (g.flags & ATTR_GROUP_REDEFINED) {
                already = true;
            } else {
                g.flags |= ATTR_GROUP_REDEFINED;
                if (r.reference.kind == ITEM_QNAME_REF)
                    at_id(s.qname_refs, r.reference.id).resolved = found;
                else
                    r.target = found;
            }
        } else {
            error::internal_err(ctxt, "check_src_redefine_first",
                                "Unexpected redefined component type");
            return;
        }
        if (already)
            error::custom_err(ctxt, 3081, node, perror::NO_ITEM,
                              "The referenced {} was already redefined. Multiple redefinition of "
                              "the same component is not supported",
                              report::get_component_designation(s, found));
    }
}

void check_src_redefine_second(SchemaParserCtxt& ctxt) {
    Schema& s = ctxt.schema();
    for (const SchemaRedef& r : ctxt.constructor.redefs) {
        if (r.item.is_none() || r.target.is_none()) continue;
        if (r.target.kind == ITEM_TYPE) {
            s.type(r.target.id).name = Name();
        } else if (r.target.kind == ITEM_ATTRIBUTE_GROUP) {
            attr_use::check_derivation_ok_restriction_2to4(ctxt, attr_use::Action::Redefine, r.item,
                                                           r.target);
        }
    }
}

namespace {

// ---- the fixup stages ----
//
// Each stage either acts on the pending components one by one (walking the
// pending list as it stands when the stage starts) or on the construction as
// a whole. The pass stops after the first stage that leaves an error.

enum class StageEnd { Next, Stop, Internal };
using Stage = StageEnd (*)(SchemaParserCtxt&);
// Acts on one pending component; true when it did (and may have failed).
using ItemAct = bool (*)(SchemaParserCtxt&, SchemaItemRef);

bool internal_error(const SchemaParserCtxt& ctxt) {
    return ctxt.err == static_cast<std::int32_t>(INTERNAL);
}

template <ItemAct Act>
StageEnd each_pending(SchemaParserCtxt& ctxt) {
    const std::vector<SchemaItemRef> items = ctxt.constructor.pending;
    for (const SchemaItemRef& item : items)
        if (Act(ctxt, item) && internal_error(ctxt)) return StageEnd::Internal;
    return StageEnd::Next;
}

bool resolve_references(SchemaParserCtxt& ctxt, SchemaItemRef it) {
    Schema& s = ctxt.schema();
    switch (it.kind) {
        case ITEM_TYPE:
            resolve::resolve_type_references(ctxt, it.id);
            break;
        case ITEM_ELEMENT:
            resolve::resolve_element_references(ctxt, it.id);
            break;
        case ITEM_ATTRIBUTE:
            resolve::resolve_attr_type_references(ctxt, it.id);
            break;
        case ITEM_ATTRIBUTE_USE:
            resolve::resolve_attr_use_references(ctxt, it.id);
            break;
        case ITEM_ATTRIBUTE_USE_PROHIB:
            resolve::resolve_attr_use_prohib_references(ctxt, it.id);
            break;
        case ITEM_MODEL_GROUP:
            if (at_id(s.model_groups, it.id).compositor != TYPE_ALL)
                resolve::resolve_model_group_particle_references(ctxt, it.id);
            break;
        case ITEM_QNAME_REF:
            if (at_id(s.qname_refs, it.id).item_type == TYPE_ATTRIBUTE_GROUP)
                resolve::resolve_attr_group_references(ctxt, it.id);
            break;
        case ITEM_IDC:
            resolve::resolve_idc_key_references(ctxt, it.id);
            break;
        default:
            return false;
    }
    return true;
}

// The first circularity error ends the pass.
StageEnd check_circularity(SchemaParserCtxt& ctxt) {
    Schema& s = ctxt.schema();
    for (const SchemaItemRef it : std::vector<SchemaItemRef>(ctxt.constructor.pending)) {
        if (it.kind == ITEM_TYPE) {
            std::uint32_t b = queries::base_of(s, it.id);
            if (b == 0) continue;
            check_simple::check_type_def_circular_internal(ctxt, it.id, b);
        } else if (it.kind == ITEM_ATTRIBUTE_GROUP) {
            fixup_groups::check_attr_group_circular(ctxt, it.id);
        } else if (it.kind == ITEM_MODEL_GROUP_DEF) {
            fixup_groups::check_group_def_circular(ctxt, it.id);
        } else {
            continue;
        }
        if (internal_error(ctxt)) return StageEnd::Internal;
        if (ctxt.nberrors != 0) return StageEnd::Stop;
    }
    return StageEnd::Next;
}

// Model group definitions referenced in groups give way to their model groups.
StageEnd replace_group_definition_terms(SchemaParserCtxt& ctxt) {
    Schema& s = ctxt.schema();
    for (const SchemaItemRef it : std::vector<SchemaItemRef>(ctxt.constructor.pending)) {
        if (it.kind != ITEM_MODEL_GROUP || at_id(s.model_groups, it.id).compositor == TYPE_ALL)
            continue;
        for (std::uint32_t p : queries::group_particles(s, it.id)) {
            SchemaParticle& part = at_id(s.particles, p);
            if (part.term.kind != ITEM_MODEL_GROUP_DEF) continue;
            std::uint32_t mg = at_id(s.model_group_defs, part.term.id).model_group;
            part.term = mg != 0 ? SchemaItemRef{ITEM_MODEL_GROUP, mg} : SchemaItemRef{};
        }
    }
    return StageEnd::Next;
}

bool expand_attribute_group(SchemaParserCtxt& ctxt, SchemaItemRef it) {
    if (it.kind != ITEM_ATTRIBUTE_GROUP) return false;
    auto& g = at_id(ctxt.schema().attribute_groups, it.id);
    if ((g.flags & ATTR_GROUP_EXPANDED) || !(g.flags & ATTR_GROUP_HAS_REFS)) return false;
    if (g.attribute_uses.empty()) return false;
    g.flags |= ATTR_GROUP_EXPANDED;
    fixup_groups::expand_attribute_group_refs(ctxt, it, false);
    return true;
}

// The variety of a simple type.
bool simple_type_stage_one(SchemaParserCtxt& ctxt, SchemaItemRef it) {
    Schema& s = ctxt.schema();
    if (it.kind != ITEM_TYPE || s.type(it.id).kind != TYPE_SIMPLE ||
        (s.type(it.id).flags & TYPE_FLAG_FIXUP_1))
        return false;
    fixup_types::fixup_simple_type_stage_one(ctxt, it.id);
    return true;
}

bool check_union_circular(SchemaParserCtxt& ctxt, SchemaItemRef it) {
    Schema& s = ctxt.schema();
    if (it.kind != ITEM_TYPE || s.type(it.id).kind != TYPE_SIMPLE ||
        s.type(it.id).member_types.empty())
        return false;
    check_simple::check_union_type_def_circular(ctxt, it.id);
    return true;
}

bool simple_type_stage_two(SchemaParserCtxt& ctxt, SchemaItemRef it) {
    Schema& s = ctxt.schema();
    if (it.kind != ITEM_TYPE || s.type(it.id).kind != TYPE_SIMPLE ||
        !queries::is_type_not_fixed(s, it.id))
        return false;
    fixup_types::fixup_simple_type_stage_two(ctxt, it.id);
    return true;
}

bool check_attribute(SchemaParserCtxt& ctxt, SchemaItemRef it) {
    if (it.kind != ITEM_ATTRIBUTE) return false;
    resolve::check_attr_props_correct(ctxt, it.id);
    return true;
}

// Attribute uses with a value constraint.
bool check_attribute_use(SchemaParserCtxt& ctxt, SchemaItemRef it) {
    if (it.kind != ITEM_ATTRIBUTE_USE || !at_id(ctxt.schema().attribute_uses, it.id).value)
        return false;
    resolve::check_attr_use_props_correct(ctxt, it.id);
    return true;
}

// Attribute groups with two or more uses.
bool check_attribute_group(SchemaParserCtxt& ctxt, SchemaItemRef it) {
    if (it.kind != ITEM_ATTRIBUTE_GROUP ||
        at_id(ctxt.schema().attribute_groups, it.id).attribute_uses.size() < 2)
        return false;
    fixup_groups::check_ag_props_correct(ctxt, it.id);
    return true;
}

StageEnd check_redefinitions(SchemaParserCtxt& ctxt) {
    if (!ctxt.constructor.redefs.empty()) check_src_redefine_second(ctxt);
    return StageEnd::Next;
}

bool fixup_complex_type(SchemaParserCtxt& ctxt, SchemaItemRef it) {
    Schema& s = ctxt.schema();
    if (it.kind != ITEM_TYPE || s.type(it.id).kind != TYPE_COMPLEX ||
        (s.type(it.id).flags & TYPE_FLAG_RESOLVED))
        return false;
    fixup_types::fixup_complex_type(ctxt, it.id);
    return true;
}

// Element declarations (the pending list may have grown).
bool check_element(SchemaParserCtxt& ctxt, SchemaItemRef it) {
    if (it.kind != ITEM_ELEMENT) return false;
    auto& e = at_id(ctxt.schema().elements, it.id);
    if (e.flags & ELEM_INTERNAL_CHECKED) return false;
    e.flags |= ELEM_INTERNAL_CHECKED;
    if (!resolve::check_elem_props_correct(ctxt, it.id))
        resolve::check_elem_subst_group(ctxt, it.id);
    return true;
}

StageEnd build_content_models(SchemaParserCtxt& ctxt) {
    Schema& s = ctxt.schema();
    content_model::SchemaModels models;
    for (const SchemaItemRef it : std::vector<SchemaItemRef>(ctxt.constructor.pending))
        if (it.kind == ITEM_TYPE && s.type(it.id).kind == TYPE_COMPLEX) models.build(ctxt, it.id);
    return StageEnd::Next;
}

// The stages in their fixed order.
constexpr Stage FIXUP_STAGES[] = {
    each_pending<resolve_references>,
    check_circularity,
    replace_group_definition_terms,
    each_pending<expand_attribute_group>,
    each_pending<simple_type_stage_one>,
    each_pending<check_union_circular>,
    each_pending<simple_type_stage_two>,
    each_pending<check_attribute>,
    each_pending<check_attribute_use>,
    each_pending<check_attribute_group>,
    check_redefinitions,
    each_pending<fixup_complex_type>,
    each_pending<check_element>,
    build_content_models,
};

}  // namespace

bool fixup_components(SchemaParserCtxt& ctxt, std::uint32_t root) {
    auto& con = ctxt.constructor;
    if (con.pending.empty()) return false;
    std::uint32_t old_bucket = con.bucket;
    if (con.bucket == 0) con.bucket = root;
    check_src_redefine_first(ctxt);
    add_components(ctxt, root);
    ctxt.ctxt_type = 0;
    bool internal = false;
    for (Stage stage : FIXUP_STAGES) {
        const StageEnd end = stage(ctxt);
        if (end == StageEnd::Internal) {
            internal = true;
            break;
        }
        if (end == StageEnd::Stop || ctxt.nberrors != 0) break;
    }
    con.bucket = old_bucket;
    con.pending.clear();
    con.subst_groups.clear();
    con.redefs.clear();
    return internal;
}

std::shared_ptr<Schema> finish(SchemaParserCtxt& ctxt) {
    if (ctxt.nberrors != 0) {
        fresh_construction(ctxt);
        return nullptr;
    }
    std::shared_ptr<Schema> out(std::move(ctxt.schema_ptr));
    ctxt.schema_ptr = std::make_unique<Schema>(ctxt.dict);
    return out;
}

std::shared_ptr<Schema> parse(SchemaParserCtxt& ctxt) {
    ctxt.err = 0;
    ctxt.nberrors = 0;
    ctxt.redef_counter = 0;
    Name name = ctxt.url;
    auto internal_failure = [&]() -> std::shared_ptr<Schema> {
        error::internal_err(ctxt, "fixup::parse", "An internal error occurred");
        fresh_construction(ctxt);
        return nullptr;
    };
    // Documents are read ahead while the set is read, and no longer.
    std::unique_ptr<parse_doc::ReadAhead> ahead = parse_doc::start_read_ahead(ctxt);
    ctxt.read_ahead = ahead.get();
    struct EndReadAhead {
        SchemaParserCtxt& ctxt;
        std::unique_ptr<parse_doc::ReadAhead>& ahead;
        void operator()() {
            ctxt.read_ahead = nullptr;
            ahead.reset();
        }
        ~EndReadAhead() { (*this)(); }
    } end_read_ahead{ctxt, ahead};
    auto r = parse_doc::add_schema_doc(ctxt, BUCKET_MAIN, name, 0, ctxt.schema_bytes, {}, {}, {});
    if (r.is_failure()) return internal_failure();
    if (!r.is_ok()) return finish(ctxt);
    if (r.value == 0) {
        if (name)
            error::custom_err(ctxt, 1757, NodeRef{}, perror::NO_ITEM,
                              "Failed to locate the main schema resource at '{}'", name.view());
        else
            error::custom_err(ctxt, 1757, NodeRef{}, perror::NO_ITEM,
                              "Failed to locate the main schema resource");
        return finish(ctxt);
    }
    std::uint32_t bucket = static_cast<std::uint32_t>(r.value);
    auto read = parse_doc::parse_new_doc_with_context(ctxt, bucket);
    end_read_ahead();
    if (read.is_failure()) return internal_failure();
    if (ctxt.nberrors != 0) return finish(ctxt);
    std::uint32_t root = ctxt.constructor.main_bucket != 0 ? ctxt.constructor.main_bucket : bucket;
    if (fixup_components(ctxt, root)) return internal_failure();
    return finish(ctxt);
}

}  // namespace tovik_xsd::schema_processor::fixup
