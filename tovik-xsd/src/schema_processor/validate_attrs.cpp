// Attribute validation, element declarations and the xsi attributes
// (XML Schema Part 1, 3.3.4 cvc-elt, 3.4.4 cvc-complex-type clauses 3 to 5,
// 3.2.4 cvc-attribute, cvc-au, cvc-wildcard).

#include "schema_processor/fixup.hpp"
#include "schema_processor/validate.hpp"
#include "tovik_xsd/schema_processor/report.hpp"
#include "tovik_xsd/schema_processor/validate_simple.hpp"

namespace tovik_xsd::schema_processor::validate_attrs {

using namespace schemas_internals;
using ctxt::AttrState;
using ctxt::INSTANCE_DOC;
using ctxt::SchemaAttrInfo;
using ctxt::SchemaNodeInfo;

namespace {

constexpr std::string_view ELEM_DECL = "validate_elem_decl";
constexpr std::string_view ATTRS_COMPLEX = "v_attributes_complex";

constexpr std::string_view XMLNS_NS = "http://www.w3.org/2000/xmlns/";

bool same_ns(const Name& a, const Name& b) {
    if (static_cast<bool>(a) != static_cast<bool>(b)) return false;
    return !a || a.view() == b.view();
}

bool same_name(const Name& a, const Name& b) {
    if (static_cast<bool>(a) != static_cast<bool>(b)) return false;
    return !a || a.view() == b.view();
}

void report(SchemaValidCtxt& ctxt, std::uint32_t code, std::string_view message,
            error::OptText a1 = std::nullopt) {
    error::custom_err(ctxt, code, {}, {}, message, a1);
}

// Whether a simple type derives from xs:ID (walking its base types).
bool derives_from_id(const Schema& s, std::uint32_t t) {
    for (std::uint32_t n = 0; t != 0 && n < 100000; ++n) {
        const SchemaType& ty = s.type(t);
        if (ty.kind == TYPE_COMPLEX) return false;
        if (ty.kind == TYPE_BASIC) {
            if (ty.builtin == datatypes::XS_ID) return true;
            if (ty.builtin > 44) return false;
        }
        std::uint32_t b = queries::base_of(s, t);
        if (b == t) return false;
        t = b;
    }
    return false;
}

std::uint32_t use_decl(const Schema&, const SchemaAttributeUse& u) {
    return u.attr_decl.kind == ITEM_ATTRIBUTE ? u.attr_decl.id : 0;
}

}  // namespace

std::optional<std::size_t> first_meta(const SchemaValidCtxt& ctxt, std::uint32_t meta) {
    for (std::size_t i = 0; i < ctxt.attribute_records.size(); ++i)
        if (ctxt.attribute_records[i].meta == meta) return i;
    return std::nullopt;
}

void push_attribute(SchemaValidCtxt& ctxt, tovik_xml::tree::NodeId node, std::int32_t line,
                    Name local, Name ns, std::optional<std::string> value) {
    SchemaAttrInfo a;
    a.node = node;
    a.line = line;
    a.local_name = std::move(local);
    a.namespace_name = std::move(ns);
    a.value = std::move(value);
    std::string_view l = a.local_name.view();
    bool xsi_name =
        l == "type" || l == "nil" || l == "schemaLocation" || l == "noNamespaceSchemaLocation";
    if (a.namespace_name && a.namespace_name.view() == XSI_NS && xsi_name) {
        a.meta = l == "type"             ? ctxt::META_XSI_TYPE
                 : l == "nil"            ? ctxt::META_XSI_NIL
                 : l == "schemaLocation" ? ctxt::META_XSI_SCHEMA_LOC
                                         : ctxt::META_XSI_NO_NS_SCHEMA_LOC;
    } else if (!xsi_name && a.namespace_name && a.namespace_name.view() == XMLNS_NS) {
        a.meta = ctxt::META_XMLNS;
    }
    if (a.meta != ctxt::META_NONE) a.state = AttrState::MetaAttribute;
    ctxt.attribute_records.push_back(std::move(a));
}

std::optional<std::uint32_t> process_xsi_type(SchemaValidCtxt& ctxt,
                                              std::optional<std::size_t> attr,
                                              std::uint32_t elem_decl) {
    if (!attr) return 0u;
    const std::size_t elem = ctxt.active.index;
    const Schema& s = ctxt.schema();
    ctxt.activate_attr(*attr);
    std::string value = ctxt.attribute_records[*attr].value.value_or(std::string());
    auto qname = validate_simple::v_expand_qname(ctxt, value);
    if (!qname) {
        ctxt.activate_elem(elem);
        return std::nullopt;
    }
    auto ns = qname->first ? std::optional<std::string_view>(*qname->first) : std::nullopt;
    std::uint32_t t = s.get_type(qname->second, ns);
    if (t == 0) {
        std::string q = report::format_qname(ns, qname->second);
        report(ctxt, 1851,
               "The QName value '{}' of the xsi:type attribute does not resolve to a type "
               "definition",
               q);
        ctxt.activate_elem(elem);
        return std::nullopt;
    }
    if (elem_decl != 0) {
        const SchemaElement& d = at_id(s.elements, elem_decl);
        if (d.type_def != 0) {
            const SchemaType& dt = s.type(d.type_def);
            std::uint32_t set = 0;
            if ((d.flags & ELEM_BLOCK_RESTRICTION) || (dt.flags & TYPE_FLAG_BLOCK_RESTRICTION))
                set |= SUBSET_RESTRICTION;
            if ((d.flags & ELEM_BLOCK_EXTENSION) || (dt.flags & TYPE_FLAG_BLOCK_EXTENSION))
                set |= SUBSET_EXTENSION;
            if (check_complex::check_cos_derived_ok(ctxt, t, d.type_def, set) != 0) {
                std::string q = report::format_qname(s.type(t).target_ns, s.type(t).name);
                report(ctxt, 1852,
                       "The type definition '{}', specified by xsi:type, is blocked or not validly "
                       "derived from the type definition of the element declaration",
                       q);
                ctxt.activate_elem(elem);
                return std::nullopt;
            }
        }
    }
    ctxt.activate_elem(elem);
    return t;
}

VResult validate_elem_decl(SchemaValidCtxt& ctxt) {
    SchemaNodeInfo* e = ctxt.active_elem();
    if (!e) {
        error::internal_err(ctxt, ELEM_DECL, "no element info is active");
        return VResult::Failure;
    }
    const std::size_t index = ctxt.active.index;
    const Schema& s = ctxt.schema();
    if (e->decl_id == 0) {
        report(ctxt, 1845, "No matching declaration available");
        return VResult::Invalid;
    }
    const std::uint32_t decl_id = e->decl_id;
    const SchemaElement& d = at_id(s.elements, decl_id);
    if (d.flags & ELEM_ABSTRACT) {
        report(ctxt, 1846, "The element declaration is abstract");
        return VResult::Invalid;
    }
    if (d.type_def == 0) {
        report(ctxt, 1875, "The type definition is absent");
        return VResult::Invalid;
    }
    std::uint32_t actual = d.type_def;
    if (auto nil = first_meta(ctxt, ctxt::META_XSI_NIL)) {
        std::uint32_t boolean = datatypes::get_builtin_type(s, datatypes::XS_BOOLEAN);
        if (boolean == 0) {
            error::internal_err(ctxt, ELEM_DECL, "the built-in boolean type is missing");
            return VResult::Failure;
        }
        ctxt.activate_attr(*nil);
        auto r = validate_simple::vcheck_cvc_simple_type(
            ctxt, {}, boolean, ctxt.attribute_records[*nil].value.value_or(std::string()), true,
            true, false, false);
        ctxt.activate_elem(index);
        if (!r && r.error().code == validate_simple::INTERNAL) {
            error::internal_err(
                ctxt, ELEM_DECL,
                "calling vcheck_cvc_simple_type() to validate the attribute 'xsi:nil'");
            return VResult::Failure;
        }
        if (r) {
            bool truth = false;
            if (*r && !(*r)->empty())
                if (auto* b = std::get_if<datatypes::ValBoolean>(&(*r)->front().v))
                    truth = b->value;
            if (*r) ctxt.attribute_records[*nil].computed_value = **r;
            if (!(d.flags & ELEM_NILLABLE)) {
                report(ctxt, 1847, "The element is not 'nillable'");
            } else if (truth) {
                if ((d.flags & ELEM_FIXED) && d.value)
                    report(ctxt, 1849,
                           "The element cannot be 'nilled' because there is a fixed value "
                           "constraint defined for it");
                else
                    ctxt.element_stack[index].flags |= ctxt::ELEM_INFO_NILLED;
            }
        }
    }
    if (auto xsi = first_meta(ctxt, ctxt::META_XSI_TYPE)) {
        auto t = process_xsi_type(ctxt, xsi, decl_id);
        if (t && *t != 0) {
            ctxt.element_stack[index].flags |= ctxt::ELEM_INFO_TYPE_FROM_XSI;
            actual = *t;
        }
    }
    if (!at_id(s.elements, decl_id).idcs.empty() &&
        !validate_idc::idc_register_matchers(ctxt, decl_id))
        return VResult::Failure;
    ctxt.element_stack[index].type_id = actual;
    return VResult::Proceed;
}

void v_attributes_simple(SchemaValidCtxt& ctxt) {
    const std::size_t elem = ctxt.active.index;
    for (std::size_t i = 0; i < ctxt.attribute_records.size(); ++i) {
        if (ctxt.attribute_records[i].meta != ctxt::META_NONE) continue;
        ctxt.activate_attr(i);
        const auto& a = ctxt.attribute_records[i];
        error::illegal_attr_err(
            ctxt, 1827, {INSTANCE_DOC, a.node},
            a.namespace_name ? std::optional(a.namespace_name.view()) : std::nullopt,
            a.local_name.view());
    }
    ctxt.activate_elem(elem);
}

namespace {

// Whether the type's attribute uses make records for an element without attributes: a required
// one is missing, one with a value is defaulted. Worked out once per type and validation.
bool adds_attributes(SchemaValidCtxt& ctxt, std::uint32_t type_id) {
    auto& memo = ctxt.adds_attributes;
    if (memo.size() <= type_id) memo.resize(type_id + 1, 0);
    if (memo[type_id] == 0) {
        const Schema& s = ctxt.schema();
        bool adds = false;
        for (const SchemaItemRef& ref : s.type(type_id).attribute_uses) {
            if (ref.kind != ITEM_ATTRIBUTE_USE) continue;
            const SchemaAttributeUse& u = at_id(s.attribute_uses, ref.id);
            std::uint32_t did = use_decl(s, u);
            if (did == 0 || u.use == USE_PROHIBITED) continue;
            if (u.use == USE_REQUIRED || u.value || at_id(s.attributes, did).value) adds = true;
        }
        memo[type_id] = adds ? 1 : 2;
    }
    return memo[type_id] == 1;
}

}  // namespace

bool v_attributes_complex(SchemaValidCtxt& ctxt) {
    SchemaNodeInfo* e = ctxt.active_elem();
    if (!e) {
        error::internal_err(ctxt, ATTRS_COMPLEX, "no element info is active");
        return false;
    }
    if (e->type_id == 0) {
        error::internal_err(ctxt, ATTRS_COMPLEX, "the element has no type definition");
        return false;
    }
    const std::size_t elem = ctxt.active.index;
    const Schema& s = ctxt.schema();
    const SchemaType& t = s.type(e->type_id);
    auto& recs = ctxt.attribute_records;
    const std::size_t n = recs.size();
    if (n == 0 && !adds_attributes(ctxt, e->type_id)) return true;
    // Attribute uses.
    for (const SchemaItemRef& ref : t.attribute_uses) {
        if (ref.kind != ITEM_ATTRIBUTE_USE) continue;
        const SchemaAttributeUse& u = at_id(s.attribute_uses, ref.id);
        std::uint32_t did = use_decl(s, u);
        if (did == 0) continue;
        const SchemaAttribute& d = at_id(s.attributes, did);
        bool matched = false;
        for (std::size_t i = 0; i < n; ++i) {
            SchemaAttrInfo& a = recs[i];
            if (a.meta != ctxt::META_NONE || a.state != AttrState::Unknown) continue;
            if (!same_name(a.local_name, d.name) || !same_ns(a.namespace_name, d.target_ns))
                continue;
            a.state = AttrState::Assessed;
            a.use_id = ref.id;
            a.decl_id = did;
            a.type_id = d.type_def;
            matched = true;
            break;
        }
        if (matched || u.use == USE_PROHIBITED) continue;
        if (u.use == USE_REQUIRED) {
            SchemaAttrInfo a;
            a.state = AttrState::Missing;
            a.use_id = ref.id;
            a.decl_id = did;
            recs.push_back(std::move(a));
        } else if (u.value || d.value) {
            SchemaAttrInfo a;
            a.state = AttrState::Defaulted;
            a.use_id = ref.id;
            a.decl_id = did;
            a.type_id = d.type_def;
            a.local_name = d.name;
            a.namespace_name = d.target_ns;
            recs.push_back(std::move(a));
        }
    }
    if (recs.empty()) return true;
    // The attribute wildcard.
    if (t.attribute_wildcard != 0) {
        const SchemaWildcard& w = at_id(s.wildcards, t.attribute_wildcard);
        bool seen_id = false;
        for (std::size_t i = 0; i < n; ++i) {
            SchemaAttrInfo& a = recs[i];
            if (a.state != AttrState::Unknown) continue;
            if (!wildcard::check_cvc_wildcard_namespace(s, t.attribute_wildcard, a.namespace_name))
                continue;
            if (w.process_contents == PC_SKIP) {
                a.state = AttrState::WildSkip;
                continue;
            }
            std::uint32_t did =
                a.local_name
                    ? s.get_attribute_decl(
                          a.local_name.view(),
                          a.namespace_name ? std::optional(a.namespace_name.view()) : std::nullopt)
                    : 0;
            if (did == 0) {
                a.state = w.process_contents == PC_LAX ? AttrState::WildLaxNoDecl
                                                       : AttrState::WildStrictNoDecl;
                continue;
            }
            const SchemaAttribute& d = at_id(s.attributes, did);
            a.state = AttrState::Assessed;
            a.decl_id = did;
            a.type_id = d.type_def;
            if (d.type_def != 0 && derives_from_id(s, d.type_def)) {
                if (seen_id) {
                    a.state = AttrState::WildDuplicateId;
                } else {
                    seen_id = true;
                    for (const SchemaItemRef& ref : t.attribute_uses) {
                        if (ref.kind != ITEM_ATTRIBUTE_USE) continue;
                        std::uint32_t ud = use_decl(s, at_id(s.attribute_uses, ref.id));
                        if (ud != 0 && queries::is_derived_from_builtin_type(
                                           s, at_id(s.attributes, ud).type_def, datatypes::XS_ID)) {
                            a.state = AttrState::WildAndUseId;
                            break;
                        }
                    }
                }
            }
        }
    }
    // Values.
    for (std::size_t i = 0; i < recs.size(); ++i) {
        if (recs[i].state != AttrState::Assessed && recs[i].state != AttrState::Defaulted) continue;
        if (recs[i].type_id == 0) {
            recs[i].state = AttrState::NoType;
            continue;
        }
        ctxt.activate_attr(i);
        bool needed = false;
        if (!ctxt.xpath_states.empty()) {
            auto r = validate_idc::xpath_evaluate(ctxt, true);
            if (!r) {
                error::internal_err(ctxt, ATTRS_COMPLEX, "calling xpath_evaluate()");
                ctxt.activate_elem(elem);
                return false;
            }
            needed = *r > 0;
        }
        SchemaAttrInfo& a = recs[i];
        const SchemaAttribute& d = at_id(s.attributes, a.decl_id);
        const SchemaAttributeUse* u = a.use_id != 0 ? &at_id(s.attribute_uses, a.use_id) : nullptr;
        bool use_has_constraint = u && u->value && u->computed;
        if (a.state == AttrState::Defaulted) {
            if (needed) {
                const auto& computed = use_has_constraint ? u->computed : d.computed;
                if (!computed || computed->empty()) {
                    error::internal_err(
                        ctxt, ATTRS_COMPLEX,
                        "default/fixed value on an attribute use was not precomputed");
                    ctxt.activate_elem(elem);
                    return false;
                }
                a.value = use_has_constraint ? u->value.str() : d.value.str();
                a.computed_value = *computed;
            }
        } else {
            bool fixed = (d.flags & ATTR_FIXED) || (u && (u->flags & ATTR_USE_FIXED));
            if (needed || fixed) a.value_needed = true;
            auto r = validate_simple::vcheck_cvc_simple_type(ctxt, {INSTANCE_DOC, a.node},
                                                             a.type_id, a.value, a.value_needed,
                                                             true, a.value_needed, false);
            if (!r) {
                if (r.error().code == validate_simple::INTERNAL) {
                    error::internal_err(ctxt, ATTRS_COMPLEX,
                                        "calling stream_validate_simple_type_value()");
                    ctxt.activate_elem(elem);
                    return false;
                }
                recs[i].state = AttrState::InvalidValue;
            } else {
                if (*r) recs[i].computed_value = std::move(**r);
                SchemaAttrInfo& b = recs[i];
                if (fixed && !b.computed_value.empty()) {
                    const Name& text = use_has_constraint ? u->value : d.value;
                    const auto& cv = use_has_constraint ? u->computed : d.computed;
                    if (cv && !cv->empty()) {
                        b.constraint_value = text ? text.str() : std::string();
                        // Only values found unequal miss the constraint; values that
                        // cannot be compared are an internal failure, as for an
                        // enumeration facet.
                        auto eq = validate_simple::are_values_equal(s, b.computed_value, *cv);
                        if (eq == validate_simple::Equality::Failure) {
                            error::internal_err(ctxt, ATTRS_COMPLEX,
                                                "comparing a value with its fixed value "
                                                "constraint");
                            ctxt.activate_elem(elem);
                            return false;
                        }
                        if (eq == validate_simple::Equality::NotEqual)
                            b.state = AttrState::FixedMismatch;
                    }
                }
            }
        }
        if (needed) {
            if (!validate_idc::xpath_process_history(ctxt, ctxt.depth + 1)) {
                error::internal_err(ctxt, ATTRS_COMPLEX, "calling xpath_evaluate()");
                ctxt.activate_elem(elem);
                return false;
            }
        } else if (!ctxt.xpath_states.empty()) {
            validate_idc::pop_streams(ctxt);
        }
    }
    // Reports.
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const SchemaAttrInfo& a = recs[i];
        switch (a.state) {
            case AttrState::Assessed:
            case AttrState::WildSkip:
            case AttrState::WildLaxNoDecl:
            case AttrState::MetaAttribute:
            case AttrState::InvalidValue:
            case AttrState::Defaulted:
            case AttrState::WildDuplicateId:
            case AttrState::WildAndUseId:
                continue;
            default:
                break;
        }
        ctxt.activate_attr(i);
        switch (a.state) {
            case AttrState::Unknown:
                error::illegal_attr_err(
                    ctxt, t.attribute_wildcard == 0 ? 1866 : 1867, {INSTANCE_DOC, a.node},
                    a.namespace_name ? std::optional(a.namespace_name.view()) : std::nullopt,
                    a.local_name.view());
                break;
            case AttrState::Missing: {
                ctxt.activate_elem(elem);
                const SchemaAttribute& d = at_id(s.attributes, a.decl_id);
                std::string q = report::format_qname(d.target_ns, d.name);
                report(ctxt, 1868, "The attribute '{}' is required but missing", q);
                break;
            }
            case AttrState::NoType:
                report(ctxt, 1862, "The type definition is absent");
                break;
            case AttrState::FixedMismatch:
                error::custom_err(ctxt, 1874, {}, {},
                                  "The value '{}' does not match the fixed value constraint '{}'",
                                  a.value ? std::string_view(*a.value) : std::string_view(),
                                  a.constraint_value ? std::string_view(*a.constraint_value)
                                                     : std::string_view());
                break;
            case AttrState::WildStrictNoDecl:
                report(ctxt, 1878,
                       "No matching global attribute declaration available, but demanded by the "
                       "strict wildcard");
                break;
            default:
                break;
        }
    }
    ctxt.activate_elem(elem);
    return true;
}

}  // namespace tovik_xsd::schema_processor::validate_attrs
