#include "tovik_xsd/schema_processor/report.hpp"

#include <tovik_common/fatal.hpp>

#include "tovik_xsd/datatypes.hpp"
#include "tovik_xsd/datatypes/canon.hpp"

namespace tovik_xsd::schema_processor::report {

using namespace schemas_internals;
namespace tree = tovik_xml::tree;

std::string format_qname(std::optional<std::string_view> ns,
                         std::optional<std::string_view> local) {
    std::string out;
    if (ns) {
        out.push_back('{');
        out.append(*ns);
        out.push_back('}');
    }
    out.append(local ? *local : std::string_view("(NULL)"));
    return out;
}

std::string format_qname(const Name& ns, const Name& local) {
    std::optional<std::string_view> n, l;
    if (ns) n = ns.view();
    if (local) l = local.view();
    return format_qname(n, l);
}

std::string format_qname_ns(const Document& doc, std::uint32_t ns, const Name& local) {
    if (ns == 0) return local ? local.str() : "(NULL)";
    return format_qname(doc.ns(ns).uri, local);
}

namespace {

std::optional<Name> use_decl_field(const Schema& s, const SchemaAttributeUse& u, bool ns) {
    if (u.attr_decl.kind == ITEM_ATTRIBUTE) {
        const auto& a = at_id(s.attributes, u.attr_decl.id);
        return ns ? a.target_ns : a.name;
    }
    if (u.attr_decl.kind == ITEM_QNAME_REF) {
        const auto& q = at_id(s.qname_refs, u.attr_decl.id);
        return ns ? q.ns : q.name;
    }
    return std::nullopt;
}

std::string double_percent(std::string_view s) {
    std::string out;
    for (char c : s) {
        out.push_back(c);
        if (c == '%') out.push_back('%');
    }
    return out;
}

std::string variety_word(std::uint32_t flags) {
    if (flags & TYPE_FLAG_VARIETY_ATOMIC) return "atomic type";
    if (flags & TYPE_FLAG_VARIETY_LIST) return "list type";
    if (flags & TYPE_FLAG_VARIETY_UNION) return "union type";
    return "simple type";
}

std::string element_of_node(const Document& doc, NodeId node) {
    const auto& n = doc.node(node);
    NodeId el = node;
    if (n.kind == tree::ATTRIBUTE_NODE) {
        el = n.parent;
        if (el == 0) tovik_common::fatal("an attribute has an element");
    }
    const auto& e = doc.node(el);
    return "Element '" + format_qname_ns(doc, e.ns, e.name) + "'";
}

}  // namespace

std::optional<Name> get_component_name(const Schema& s, SchemaItemRef item) {
    switch (item.kind) {
        case ITEM_TYPE:
            return s.type(item.id).name;
        case ITEM_ELEMENT:
            return at_id(s.elements, item.id).name;
        case ITEM_ATTRIBUTE:
            return at_id(s.attributes, item.id).name;
        case ITEM_ATTRIBUTE_GROUP:
            return at_id(s.attribute_groups, item.id).name;
        case ITEM_NOTATION:
            return at_id(s.notations, item.id).name;
        case ITEM_MODEL_GROUP_DEF:
            return at_id(s.model_group_defs, item.id).name;
        case ITEM_QNAME_REF:
            return at_id(s.qname_refs, item.id).name;
        case ITEM_IDC:
            return at_id(s.idcs, item.id).name;
        case ITEM_ATTRIBUTE_USE:
            return use_decl_field(s, at_id(s.attribute_uses, item.id), false);
        default:
            return std::nullopt;
    }
}

std::optional<Name> get_component_target_ns(const Schema& s, SchemaItemRef item) {
    switch (item.kind) {
        case ITEM_TYPE: {
            const auto& t = s.type(item.id);
            if (t.kind == TYPE_BASIC) return s.dict->intern(XSD_NS);
            return t.target_ns;
        }
        case ITEM_ELEMENT:
            return at_id(s.elements, item.id).target_ns;
        case ITEM_ATTRIBUTE:
            return at_id(s.attributes, item.id).target_ns;
        case ITEM_ATTRIBUTE_GROUP:
            return at_id(s.attribute_groups, item.id).target_ns;
        case ITEM_NOTATION:
            return at_id(s.notations, item.id).target_ns;
        case ITEM_MODEL_GROUP_DEF:
            return at_id(s.model_group_defs, item.id).target_ns;
        case ITEM_QNAME_REF:
            return at_id(s.qname_refs, item.id).ns;
        case ITEM_IDC:
            return at_id(s.idcs, item.id).target_ns;
        case ITEM_ATTRIBUTE_USE:
            return use_decl_field(s, at_id(s.attribute_uses, item.id), true);
        default:
            return std::nullopt;
    }
}

std::optional<NodeRef> get_component_node(const Schema& s, SchemaItemRef item) {
    NodeRef n;
    switch (item.kind) {
        case ITEM_TYPE: {
            const auto& t = s.type(item.id);
            if (t.kind == TYPE_BASIC) return std::nullopt;
            n = t.node;
            break;
        }
        case ITEM_ELEMENT:
            n = at_id(s.elements, item.id).node;
            break;
        case ITEM_ATTRIBUTE:
            n = at_id(s.attributes, item.id).node;
            break;
        case ITEM_ATTRIBUTE_GROUP:
            n = at_id(s.attribute_groups, item.id).node;
            break;
        case ITEM_ATTRIBUTE_USE:
            n = at_id(s.attribute_uses, item.id).node;
            break;
        case ITEM_WILDCARD:
            n = at_id(s.wildcards, item.id).node;
            break;
        case ITEM_PARTICLE:
            n = at_id(s.particles, item.id).node;
            break;
        case ITEM_MODEL_GROUP:
            n = at_id(s.model_groups, item.id).node;
            break;
        case ITEM_MODEL_GROUP_DEF:
            n = at_id(s.model_group_defs, item.id).node;
            break;
        case ITEM_QNAME_REF:
            n = at_id(s.qname_refs, item.id).node;
            break;
        case ITEM_IDC:
            n = at_id(s.idcs, item.id).node;
            break;
        default:
            return std::nullopt;
    }
    if (n.is_none()) return std::nullopt;
    return n;
}

std::string get_component_qname(const Schema& s, SchemaItemRef item) {
    Name ns = get_component_target_ns(s, item).value_or(Name());
    Name name = get_component_name(s, item).value_or(Name());
    return format_qname(ns, name);
}

std::string get_component_type_str(const Schema& s, SchemaItemRef item) {
    switch (item.kind) {
        case ITEM_TYPE: {
            const auto& t = s.type(item.id);
            if (t.kind == TYPE_BASIC)
                return t.builtin == datatypes::XS_ANYTYPE ? "complex type definition"
                                                          : "simple type definition";
            if (t.kind == TYPE_SIMPLE) return "simple type definition";
            if (t.kind == TYPE_COMPLEX) return "complex type definition";
            return "Not a schema component";
        }
        case ITEM_ELEMENT:
            return "element declaration";
        case ITEM_ATTRIBUTE:
            return "attribute declaration";
        case ITEM_ATTRIBUTE_GROUP:
            return "attribute group definition";
        case ITEM_ATTRIBUTE_USE:
            return "attribute use";
        case ITEM_ATTRIBUTE_USE_PROHIB:
            return "[helper component] attribute use prohibition";
        case ITEM_WILDCARD:
            return at_id(s.wildcards, item.id).kind == TYPE_ANY ? "wildcard (any)"
                                                                : "Not a schema component";
        case ITEM_NOTATION:
            return "notation declaration";
        case ITEM_PARTICLE:
            return "particle";
        case ITEM_MODEL_GROUP:
            switch (at_id(s.model_groups, item.id).compositor) {
                case TYPE_SEQUENCE:
                    return "model group (sequence)";
                case TYPE_CHOICE:
                    return "model group (choice)";
                default:
                    return "model group (all)";
            }
        case ITEM_MODEL_GROUP_DEF:
            return "model group definition";
        case ITEM_QNAME_REF:
            return "[helper component] QName reference";
        case ITEM_IDC:
            switch (at_id(s.idcs, item.id).kind) {
                case TYPE_IDC_UNIQUE:
                    return "unique identity-constraint";
                case TYPE_IDC_KEY:
                    return "key identity-constraint";
                default:
                    return "keyref identity-constraint";
            }
        default:
            return "Not a schema component";
    }
}

std::string get_component_designation(const Schema& s, SchemaItemRef item) {
    return get_component_type_str(s, item) + " '" + get_component_qname(s, item) + "'";
}

std::optional<std::string> format_item_for_report(const Schema& s,
                                                  std::optional<std::string_view> ready,
                                                  SchemaItemRef item, const Document* doc,
                                                  NodeId node) {
    std::optional<std::string> desc;
    if (ready) {
        desc = std::string(*ready);
    } else {
        switch (item.kind) {
            case ITEM_TYPE: {
                const auto& t = s.type(item.id);
                if (t.kind == TYPE_BASIC) {
                    desc = variety_word(t.flags) + " 'xs:" + t.name.str() + "'";
                } else {
                    bool global = t.flags & TYPE_FLAG_GLOBAL;
                    std::string d = global ? "" : "local ";
                    d += t.kind == TYPE_COMPLEX ? "complex type" : variety_word(t.flags);
                    if (global) d += " '" + t.name.str() + "'";
                    desc = d;
                }
                break;
            }
            case ITEM_ELEMENT: {
                const auto& e = at_id(s.elements, item.id);
                desc = "element decl. '" + format_qname(e.target_ns, e.name) + "'";
                break;
            }
            case ITEM_ATTRIBUTE: {
                const auto& a = at_id(s.attributes, item.id);
                desc = "attribute decl. '" + format_qname(a.target_ns, a.name) + "'";
                break;
            }
            case ITEM_ATTRIBUTE_GROUP:
                desc = get_component_designation(s, item);
                break;
            case ITEM_ATTRIBUTE_USE: {
                const auto& u = at_id(s.attribute_uses, item.id);
                auto nm = use_decl_field(s, u, false);
                if (nm)
                    desc = "attribute use '" +
                           format_qname(use_decl_field(s, u, true).value_or(Name()), *nm) + "'";
                else
                    desc = "attribute use (unknown)";
                break;
            }
            case ITEM_WILDCARD: {
                std::uint32_t pc = at_id(s.wildcards, item.id).process_contents;
                std::string w = pc == PC_SKIP     ? "skip"
                                : pc == PC_LAX    ? "lax"
                                : pc == PC_STRICT ? "strict"
                                                  : "invalid process contents";
                desc = w + " wildcard";
                break;
            }
            case ITEM_FACET: {
                static constexpr std::string_view NAMES[] = {
                    "minInclusive", "minExclusive",   "maxInclusive", "maxExclusive",
                    "totalDigits",  "fractionDigits", "pattern",      "enumeration",
                    "whiteSpace",   "length",         "maxLength",    "minLength"};
                std::uint32_t k = at_id(s.facets, item.id).kind;
                if (k >= FACET_MIN_INCLUSIVE && k <= FACET_MIN_LENGTH)
                    desc = "facet '" + std::string(NAMES[k - FACET_MIN_INCLUSIVE]) + "'";
                break;
            }
            case ITEM_NOTATION:
                desc = "notation declaration '" + get_component_qname(s, item) + "'";
                break;
            case ITEM_PARTICLE:
            case ITEM_MODEL_GROUP:
                desc = get_component_type_str(s, item);
                break;
            case ITEM_MODEL_GROUP_DEF: {
                const auto& g = at_id(s.model_group_defs, item.id);
                desc = "model group def. '" + format_qname(g.target_ns, g.name) + "'";
                break;
            }
            case ITEM_IDC: {
                const auto& c = at_id(s.idcs, item.id);
                std::string k = c.kind == TYPE_IDC_UNIQUE ? "unique"
                                : c.kind == TYPE_IDC_KEY  ? "key"
                                                          : "keyRef";
                desc = k + " '" + c.name.str() + "'";
                break;
            }
            default:
                break;
        }
    }
    if (doc && node != 0) {
        if (!desc) desc = element_of_node(*doc, node);
        const auto& n = doc->node(node);
        if (n.kind == tree::ATTRIBUTE_NODE)
            *desc += ", attribute '" + format_qname_ns(*doc, n.ns, n.name) + "'";
    }
    if (!desc) return std::nullopt;
    return double_percent(*desc);
}

std::string unescape_format_string(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
    }
    return out;
}

std::optional<std::string> get_canon_value_whtsp_ext_1(
    const std::vector<datatypes::SchemaVal>& values, std::uint32_t ws, bool hash_form) {
    using namespace datatypes;
    if (values.empty()) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const SchemaVal& v = values[i];
        std::string text;
        std::uint32_t t = v.type();
        const auto* str = std::get_if<ValString>(&v.v);
        if (str && (t == XS_STRING || t == XS_NORMALIZED_STRING || t == XS_ANYSIMPLETYPE)) {
            std::string buf;
            if (ws == WS_COLLAPSE)
                text = std::string(collapse_string(str->text, buf));
            else if (ws == WS_REPLACE)
                text = std::string(whitespace_replace(str->text, buf));
            else
                text = str->text;
        } else {
            auto c = canon::get_canon_value(v);
            if (!c) return std::nullopt;
            text = std::move(*c);
            if (hash_form && std::holds_alternative<ValDecimal>(v.v) && text.ends_with(".0"))
                text.resize(text.size() - 2);
        }
        if (i) out += ' ';
        out += text;
    }
    return out;
}

std::expected<std::optional<std::string>, EnumSetError> format_facet_enum_set(const Schema& s,
                                                                              std::uint32_t type) {
    using namespace datatypes;
    for (std::uint32_t t = type, n = 0; t != 0 && n < 100000; ++n) {
        const SchemaType& ty = s.type(t);
        std::uint32_t ws = WS_UNKNOWN;
        if (ty.base_type.kind == ITEM_TYPE && ty.base_type.id != 0) {
            const SchemaType& b = s.type(ty.base_type.id);
            if (b.kind == TYPE_BASIC) {
                ws = (b.builtin == XS_STRING || b.builtin == XS_ANYSIMPLETYPE) ? WS_PRESERVE
                     : b.builtin == XS_NORMALIZED_STRING                       ? WS_REPLACE
                                                                               : WS_COLLAPSE;
            } else if (b.flags & TYPE_FLAG_VARIETY_LIST) {
                ws = WS_COLLAPSE;
            } else if (b.flags & TYPE_FLAG_VARIETY_ATOMIC) {
                ws = (b.flags & TYPE_FLAG_WS_PRESERVE)  ? WS_PRESERVE
                     : (b.flags & TYPE_FLAG_WS_REPLACE) ? WS_REPLACE
                                                        : WS_COLLAPSE;
            }
        }
        std::string out;
        bool any = false;
        for (std::uint32_t fid : ty.facets) {
            const SchemaFacet& f = at_id(s.facets, fid);
            if (f.kind != FACET_ENUMERATION) continue;
            auto text = f.computed ? get_canon_value_whtsp_ext_1(*f.computed, ws, false)
                                   : std::optional<std::string>();
            if (!text) return std::unexpected(EnumSetError{});
            out += any ? ", '" : "'";
            out += *text;
            out += "'";
            any = true;
        }
        if (any) return out;
        if (ty.base_type.kind != ITEM_TYPE || ty.base_type.id == t) break;
        t = ty.base_type.id;
        if (s.type(t).kind == TYPE_BASIC) break;
    }
    return std::optional<std::string>{};
}

}  // namespace tovik_xsd::schema_processor::report
