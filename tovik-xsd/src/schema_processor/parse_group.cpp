#include "schema_processor/attrs.hpp"
#include "schema_processor/components.hpp"
#include "schema_processor/perror.hpp"
#include "schema_processor/readers.hpp"
#include "tovik_xsd/datatypes.hpp"
#include "tovik_xsd/schema_processor/report.hpp"

namespace tovik_xsd::schema_processor::parse_group {

using namespace schemas_internals;
using namespace components;
using parse_decl::only_annotation;
using parse_decl::skip_annotation;
using namespace datatypes;

namespace {

constexpr std::string_view NON_NEG = "xs:nonNegativeInteger";
constexpr std::string_view NON_NEG_UNBOUNDED = "(xs:nonNegativeInteger | unbounded)";

}  // namespace

void p_check_particle_correct_2(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                                std::int32_t min, std::int32_t max) {
    if (max == UNBOUNDED || (min == 0 && max == 0)) return;
    const Document& d = ctxt.doc(doc);
    if (max < 1) {
        NodeId a = attrs::find_attr(d, node, "maxOccurs");
        perror::p_custom_attr_err(ctxt, 3044, std::nullopt, perror::NO_ITEM, a != 0 ? doc : 0, a,
                                  "The value must be greater than or equal to 1");
    } else if (min > max) {
        NodeId a = attrs::find_attr(d, node, "minOccurs");
        perror::p_custom_attr_err(ctxt, 3043, std::nullopt, perror::NO_ITEM, a != 0 ? doc : 0, a,
                                  "The value must not be greater than the value of 'maxOccurs'");
    }
}

SchemaItemRef parse_model_group(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                                std::uint32_t compositor, bool particle) {
    if (!enter_nesting(ctxt, doc, node)) return {};
    struct Leave {
        SchemaParserCtxt& c;
        ~Leave() { leave_nesting(c); }
    } leave{ctxt};
    std::uint32_t group = add_model_group(ctxt, compositor, doc, node);
    std::uint32_t part = 0;
    bool both_zero = false;
    if (particle) {
        std::int32_t min, max;
        if (compositor == TYPE_ALL) {
            min = attrs::get_min_occurs(ctxt, doc, node, 0, 1, 1, "(0 | 1)");
            max = attrs::get_max_occurs(ctxt, doc, node, 1, 1, 1, "1");
        } else {
            min = attrs::get_min_occurs(ctxt, doc, node, 0, -1, 1, NON_NEG);
            max = attrs::get_max_occurs(ctxt, doc, node, 0, UNBOUNDED, 1, NON_NEG_UNBOUNDED);
        }
        both_zero = min == 0 && max == 0;
        p_check_particle_correct_2(ctxt, doc, node, min, max);
        part = add_particle(ctxt, doc, node, min, max);
        at_id(ctxt.schema().particles, part).term = {ITEM_MODEL_GROUP, group};
        illegal_attrs(ctxt, doc, node, {"id", "maxOccurs", "minOccurs"});
    } else {
        illegal_attrs(ctxt, doc, node, {"id"});
    }
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    NodeId c = skip_annotation(ctxt, doc, node);
    bool has_refs = false;
    std::uint32_t last = 0;
    auto link = [&](std::uint32_t p) {
        if (last == 0)
            at_id(ctxt.schema().model_groups, group).first = p;
        else
            at_id(ctxt.schema().particles, last).next = p;
        last = p;
    };
    if (compositor == TYPE_ALL) {
        for (; c != 0; c = ctxt.doc(doc).node(c).next) {
            if (!is_schema(ctxt.doc(doc), c, "element")) {
                perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, c, std::nullopt,
                                      "(annotation?, (annotation?, element*)");
                break;
            }
            auto r = parse_decl::parse_element(ctxt, doc, c, false);
            if (!r.item || r.item->kind != ITEM_PARTICLE) continue;
            if (r.is_ref) has_refs = true;
            SchemaParticle& p = at_id(ctxt.schema().particles, r.item->id);
            if (p.min_occurs >= 2) {
                perror::p_custom_err(ctxt, 3091, perror::NO_ITEM, doc, c,
                                     "Invalid value for minOccurs (must be 0 or 1)");
                at_id(ctxt.schema().particles, r.item->id).min_occurs = 1;
            }
            if (at_id(ctxt.schema().particles, r.item->id).max_occurs >= 2) {
                perror::p_custom_err(ctxt, 3091, perror::NO_ITEM, doc, c,
                                     "Invalid value for maxOccurs (must be 0 or 1)");
                at_id(ctxt.schema().particles, r.item->id).max_occurs = 1;
            }
            link(r.item->id);
        }
    } else {
        for (; c != 0; c = ctxt.doc(doc).node(c).next) {
            const Document& d = ctxt.doc(doc);
            if (is_schema(d, c, "element")) {
                auto r = parse_decl::parse_element(ctxt, doc, c, false);
                if (r.item && r.item->kind == ITEM_PARTICLE) {
                    link(r.item->id);
                    if (r.is_ref) has_refs = true;
                }
            } else if (is_schema(d, c, "group")) {
                std::uint32_t p = parse_model_group_def_ref(ctxt, doc, c);
                if (p == 0) continue;
                has_refs = true;
                bool keep = true;
                const SchemaParticle& part_rec = at_id(ctxt.schema().particles, p);
                if (ctxt.is_redefine && ctxt.redef != 0 && part_rec.term.kind == ITEM_QNAME_REF) {
                    SchemaRedef& rd = at_id(ctxt.constructor.redefs, ctxt.redef);
                    const SchemaQNameRef& q = at_id(ctxt.schema().qname_refs, part_rec.term.id);
                    if (rd.item.kind == ITEM_MODEL_GROUP_DEF && q.name == rd.ref_name &&
                        q.ns == rd.ref_ns) {
                        std::optional<std::string_view> problem;
                        if (ctxt.redef_counter != 0)
                            problem =
                                "must not contain more than one reference to the "
                                "redefined definition";
                        else if (part_rec.max_occurs != 1 || part_rec.min_occurs != 1)
                            problem =
                                "must not contain a reference to the redefined definition "
                                "with a maxOccurs/minOccurs other than 1";
                        if (problem) {
                            std::string qn = report::format_qname(rd.ref_ns, rd.ref_name);
                            error::custom_err(ctxt, 3081, {doc, c}, {},
                                              "The redefining model group definition '{}' {}", qn,
                                              *problem);
                            at_id(ctxt.constructor.redefs, ctxt.redef).reference = {};
                            keep = false;
                        } else {
                            at_id(ctxt.constructor.redefs, ctxt.redef).reference = {ITEM_PARTICLE,
                                                                                    p};
                        }
                        ++ctxt.redef_counter;
                    }
                }
                if (keep) link(p);
            } else if (is_schema(d, c, "any")) {
                std::uint32_t p = parse_any(ctxt, doc, c);
                if (p != 0) link(p);
            } else if (is_schema(d, c, "choice") || is_schema(d, c, "sequence")) {
                std::uint32_t comp = is_schema(d, c, "choice") ? TYPE_CHOICE : TYPE_SEQUENCE;
                SchemaItemRef r = parse_model_group(ctxt, doc, c, comp, true);
                if (r.kind == ITEM_PARTICLE) link(r.id);
            } else {
                perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, c, std::nullopt,
                                      "(annotation?, (element | group | choice | sequence | "
                                      "any)*)");
                break;
            }
        }
    }
    if (particle && both_zero) return {};
    if (has_refs) ctxt.constructor.pending.push_back({ITEM_MODEL_GROUP, group});
    if (part != 0) return {ITEM_PARTICLE, part};
    return {ITEM_MODEL_GROUP, group};
}

std::uint32_t parse_model_group_def_ref(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    NodeId a = attrs::find_attr(ctxt.doc(doc), node, "ref");
    if (a == 0) {
        perror::p_missing_attr_err(ctxt, 3036, perror::NO_ITEM, doc, node, "ref", std::nullopt);
        return 0;
    }
    auto q = attrs::p_val_attr_node_qname(ctxt, doc, a);
    if (q.kind != attrs::QNameResult::Kind::Valid) return 0;
    attrs::check_reference(ctxt, doc, node, a, q.ns);
    std::int32_t min = attrs::get_min_occurs(ctxt, doc, node, 0, -1, 1, NON_NEG);
    std::int32_t max = attrs::get_max_occurs(ctxt, doc, node, 0, UNBOUNDED, 1, NON_NEG_UNBOUNDED);
    illegal_attrs(ctxt, doc, node, {"ref", "id", "minOccurs", "maxOccurs"});
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    std::uint32_t p = add_particle(ctxt, doc, node, min, max);
    std::uint32_t ref = new_qname_ref(ctxt, TYPE_GROUP, q.local, q.ns);
    at_id(ctxt.schema().qname_refs, ref).node = {doc, node};
    at_id(ctxt.schema().particles, p).term = {ITEM_QNAME_REF, ref};
    p_check_particle_correct_2(ctxt, doc, node, min, max);
    only_annotation(ctxt, doc, node);
    if (min == 0 && max == 0) return 0;
    return p;
}

std::uint32_t parse_model_group_definition(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    NodeId a = attrs::find_attr(ctxt.doc(doc), node, "name");
    if (a == 0) {
        perror::p_missing_attr_err(ctxt, 3036, perror::NO_ITEM, doc, node, "name", std::nullopt);
        return 0;
    }
    auto v = attrs::p_val_attr_node(ctxt, doc, a, ctxt.schema().builtin(XS_NCNAME));
    if (v.invalid) return 0;
    std::uint32_t id = add_model_group_definition(ctxt, v.value, ctxt.target_ns, doc, node);
    illegal_attrs(ctxt, doc, node, {"name", "id"});
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    NodeId c = skip_annotation(ctxt, doc, node);
    if (c == 0) return id;
    constexpr std::string_view CONTENT = "(annotation?, (all | choice | sequence)?)";
    const Document& d = ctxt.doc(doc);
    std::uint32_t comp = is_schema(d, c, "all")        ? TYPE_ALL
                         : is_schema(d, c, "choice")   ? TYPE_CHOICE
                         : is_schema(d, c, "sequence") ? TYPE_SEQUENCE
                                                       : 0;
    if (comp == 0) {
        perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, c, std::nullopt,
                              CONTENT);
        return id;
    }
    SchemaItemRef g = parse_model_group(ctxt, doc, c, comp, false);
    if (g.kind == ITEM_MODEL_GROUP) at_id(ctxt.schema().model_group_defs, id).model_group = g.id;
    NodeId after = ctxt.doc(doc).node(c).next;
    if (after != 0)
        perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, after, std::nullopt,
                              CONTENT);
    return id;
}

std::uint32_t parse_any(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    illegal_attrs(ctxt, doc, node,
                  {"id", "minOccurs", "maxOccurs", "namespace", "processContents"});
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    std::int32_t max = attrs::get_max_occurs(ctxt, doc, node, 0, UNBOUNDED, 1, NON_NEG_UNBOUNDED);
    std::int32_t min = attrs::get_min_occurs(ctxt, doc, node, 0, -1, 1, NON_NEG);
    p_check_particle_correct_2(ctxt, doc, node, min, max);
    std::uint32_t w = add_wildcard(ctxt, TYPE_ANY, doc, node);
    parse_wildcard_ns(ctxt, w, doc, node);
    only_annotation(ctxt, doc, node);
    if (min == 0 && max == 0) return 0;
    std::uint32_t p = add_particle(ctxt, doc, node, min, max);
    at_id(ctxt.schema().particles, p).term = {ITEM_WILDCARD, w};
    return p;
}

bool parse_wildcard_ns(SchemaParserCtxt& ctxt, std::uint32_t wildcard, std::uint32_t doc,
                       NodeId node) {
    bool error = false;
    auto W = [&]() -> SchemaWildcard& { return at_id(ctxt.schema().wildcards, wildcard); };
    auto pc = ctxt.doc(doc).get_no_ns_prop(node, "processContents");
    std::uint32_t pcv = PC_STRICT;
    if (pc) {
        if (*pc == "lax")
            pcv = PC_LAX;
        else if (*pc == "skip")
            pcv = PC_SKIP;
        else if (*pc != "strict") {
            perror::p_simple_type_err(ctxt, 3037, doc, node, 0, "(strict | skip | lax)", *pc,
                                      std::nullopt);
            error = true;
        }
    }
    W().process_contents = pcv;
    NodeId a = attrs::find_attr(ctxt.doc(doc), node, "namespace");
    if (a == 0) {
        W().any = true;
        return error;
    }
    std::string v = ctxt.doc(doc).node_content(a);
    if (v == "##any") {
        W().any = true;
        return error;
    }
    if (v == "##other") {
        W().negated_ns = ctxt.target_ns;
        return error;
    }
    std::vector<Name> set;
    auto add = [&](const Name& n) {
        for (const Name& e : set)
            if (e == n) return;
        set.push_back(n);
    };
    std::size_t i = 0;
    while (i < v.size()) {
        while (i < v.size() && is_blank_char(v[i])) ++i;
        std::size_t s = i;
        while (i < v.size() && !is_blank_char(v[i])) ++i;
        if (i == s) break;
        std::string_view tok = std::string_view(v).substr(s, i - s);
        if (tok == "##any" || tok == "##other") {
            perror::p_simple_type_err(
                ctxt, 1792, doc, a, 0,
                "((##any | ##other) | List of (xs:anyURI | (##targetNamespace | ##local)))", tok,
                std::nullopt);
            error = true;
        } else if (tok == "##local") {
            add(Name());
        } else if (tok == "##targetNamespace") {
            add(ctxt.target_ns);
        } else {
            attrs::p_val_attr_node_value(ctxt, doc, a, tok, ctxt.schema().builtin(XS_ANYURI));
            add(ctxt.dict->intern(tok));
        }
    }
    W().ns_set = std::move(set);
    return error;
}

}  // namespace tovik_xsd::schema_processor::parse_group
