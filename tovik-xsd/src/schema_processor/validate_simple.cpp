#include "tovik_xsd/schema_processor/validate_simple.hpp"

#include <tovik_xml/parser/ctxt.hpp>
#include <tovik_xml/regexp.hpp>
#include <tovik_xml/tree.hpp>

#include "schema_processor/valid_ctxt.hpp"
#include "tovik_xsd/datatypes/atomic.hpp"
#include "tovik_xsd/datatypes/compare.hpp"
#include "tovik_xsd/datatypes/facets.hpp"

#include <tovik_xml/parser/names.hpp>

namespace tovik_xsd::schema_processor::validate_simple {

using namespace schemas_internals;
using namespace datatypes;
namespace tree = tovik_xml::tree;

namespace {

constexpr std::string_view CHECK = "vcheck_cvc_simple_type";
constexpr std::string_view FACETS = "validate_facets";

using Result = std::expected<std::optional<ValueList>, SimpleTypeError>;

Result internal(AbstractCtxt& ctxt, std::string_view function, std::string_view text) {
    error::internal_err(ctxt, function, text);
    return std::unexpected(SimpleTypeError{INTERNAL});
}

bool is_builtin(const Schema& s, std::uint32_t t) { return s.type(t).kind == TYPE_BASIC; }

std::uint32_t base_id(const Schema& s, std::uint32_t t) {
    const SchemaType& ty = s.type(t);
    if (ty.base_type.kind != ITEM_TYPE || ty.base_type.id == t) return 0;
    return ty.base_type.id;
}

// The first built-in type on the chain, the type itself first.
std::uint32_t builtin_ancestor(const Schema& s, std::uint32_t t) {
    for (std::uint32_t n = 0; t != 0 && n < 100000; ++n) {
        if (is_builtin(s, t)) return t;
        t = base_id(s, t);
    }
    return 0;
}

bool is_atomic(const Schema& s, std::uint32_t t) {
    const SchemaType& ty = s.type(t);
    return (ty.kind == TYPE_BASIC && ty.builtin == XS_ANYSIMPLETYPE) ||
           (ty.flags & TYPE_FLAG_VARIETY_ATOMIC);
}

std::uint32_t primitive(const Schema& s, std::uint32_t t) {
    for (std::uint32_t n = 0; t != 0 && n < 100000; ++n) {
        const SchemaType& ty = s.type(t);
        if ((ty.kind == TYPE_BASIC && ty.builtin == XS_ANYSIMPLETYPE) ||
            (ty.flags & TYPE_FLAG_BUILTIN_PRIMITIVE))
            return t;
        t = base_id(s, t);
    }
    return 0;
}

const std::vector<SchemaItemRef>* members_of(const Schema& s, std::uint32_t t) {
    for (std::uint32_t n = 0; t != 0 && n < 100000; ++n) {
        const SchemaType& ty = s.type(t);
        bool simple = ty.kind == TYPE_SIMPLE || (ty.kind == TYPE_BASIC && ty.builtin != XS_ANYTYPE);
        if (!simple) return nullptr;
        if (!ty.member_types.empty()) return &ty.member_types;
        t = base_id(s, t);
    }
    return nullptr;
}

void apply_ws(std::uint32_t ws, std::string& value) {
    std::string buf;
    if (ws == WS_REPLACE) {
        std::string_view r = whitespace_replace(value, buf);
        if (r.data() != value.data()) value = std::string(r);
    } else if (ws == WS_COLLAPSE) {
        value = collapse_string(value);
    }
}

const std::string* string_of(const SchemaVal& v) {
    if (auto* s = std::get_if<ValString>(&v.v))
        return compare::string_family(s->type) ? &s->text : nullptr;
    return nullptr;
}

constexpr std::string_view UNBOUND =
    "The QName value '{}' has no corresponding namespace declaration in scope";

// A QName or NOTATION value of the instance: none when it is not a QName or its prefix is
// unbound (the unbound prefix reported), an error on an internal failure.
std::expected<std::optional<ValQName>, SimpleTypeError> instance_qname(AbstractCtxt& ctxt,
                                                                       std::uint32_t,
                                                                       std::string_view value,
                                                                       std::uint32_t number) {
    if (!tovik_xml::parser::names::validate_qname(value, true)) return std::nullopt;
    std::string v = collapse_string(value);
    std::optional<std::string_view> prefix;
    std::string_view local = v;
    if (auto split = tovik_xml::parser::names::split_qname3(v)) {
        prefix = split->first;
        local = split->second;
    }
    // An unprefixed notation names one in no namespace, whatever the default
    // namespace in scope.
    if (!prefix && number == XS_NOTATION) return ValQName{std::string(local), std::nullopt, number};
    auto ns = lookup_namespace(ctxt, prefix);
    if (!ns) return std::unexpected(SimpleTypeError{INTERNAL});
    if (prefix && !*ns) {
        error::custom_err(ctxt, NOT_ATOMIC, {}, {ITEM_TYPE, ctxt.schema().builtin(XS_QNAME)},
                          UNBOUND, value);
        return std::nullopt;
    }
    return ValQName{std::string(local), std::move(*ns), number};
}

}  // namespace

std::expected<std::optional<std::string>, LookupError> lookup_namespace(
    AbstractCtxt& c, std::optional<std::string_view> prefix) {
    auto& ctxt = static_cast<ctxt::SchemaValidCtxt&>(c);
    NodeRef n = ctxt.active_node();
    if (n.is_none() || !ctxt.document) {
        error::internal_err(ctxt, "lookup_namespace", "no node or node's doc available");
        return std::unexpected(LookupError{});
    }
    tree::Document& doc = *ctxt.document;
    tree::NodeId at =
        doc.node(n.node).kind == tree::ATTRIBUTE_NODE ? doc.node(n.node).parent : n.node;
    tree::NsId id = doc.search_ns(at, prefix);
    if (id == 0 || !doc.ns(id).uri || doc.ns(id).uri.view().empty())
        return std::optional<std::string>{};
    return std::optional<std::string>{doc.ns(id).uri.str()};
}

std::optional<std::pair<std::optional<std::string>, std::string>> v_expand_qname(
    AbstractCtxt& ctxt, std::string_view value) {
    const Schema& s = ctxt.schema();
    if (!tovik_xml::parser::names::validate_qname(value, true)) {
        error::simple_type_err(ctxt, NOT_ATOMIC, {}, value, s.builtin(XS_QNAME), true);
        return std::nullopt;
    }
    std::string v = collapse_string(value);
    std::optional<std::string_view> prefix;
    std::string_view local = v;
    if (auto split = tovik_xml::parser::names::split_qname3(v)) {
        prefix = split->first;
        local = split->second;
    }
    auto ns = lookup_namespace(ctxt, prefix);
    if (!ns) return std::nullopt;
    if (prefix && !*ns) {
        error::custom_err(ctxt, NOT_ATOMIC, {}, {ITEM_TYPE, s.builtin(XS_QNAME)}, UNBOUND, value);
        return std::nullopt;
    }
    return std::pair{std::move(*ns), std::string(local)};
}

std::uint32_t lexical_builtin(const Schema& s, std::uint32_t type) {
    const SchemaType& ty = s.type(type);
    constexpr std::uint32_t READ =
        TYPE_FLAG_FACETS_NEED_VALUE | TYPE_FLAG_HAS_FACETS | TYPE_FLAG_NORMVALUE_NEEDED;
    if (!is_atomic(s, type) || (ty.flags & READ) != 0) return 0;
    std::uint32_t bt = builtin_ancestor(s, type);
    if (bt == 0) return 0;
    std::uint32_t bn = s.type(bt).builtin;
    return bn == XS_QNAME || bn == XS_NOTATION ? 0 : bt;
}

std::uint32_t type_whitespace(const Schema& s, std::uint32_t t) {
    const SchemaType& ty = s.type(t);
    if (ty.kind == TYPE_BASIC) {
        if (ty.builtin == XS_STRING || ty.builtin == XS_ANYSIMPLETYPE) return WS_PRESERVE;
        if (ty.builtin == XS_NORMALIZED_STRING) return WS_REPLACE;
        return WS_COLLAPSE;
    }
    if (ty.flags & TYPE_FLAG_VARIETY_LIST) return WS_COLLAPSE;
    if (ty.flags & TYPE_FLAG_VARIETY_UNION) return WS_UNKNOWN;
    if (ty.flags & TYPE_FLAG_VARIETY_ATOMIC) {
        if (ty.flags & TYPE_FLAG_WS_PRESERVE) return WS_PRESERVE;
        if (ty.flags & TYPE_FLAG_WS_REPLACE) return WS_REPLACE;
        return WS_COLLAPSE;
    }
    return WS_UNKNOWN;
}

int validate_facets(AbstractCtxt& ctxt, NodeRef node, std::uint32_t type, std::uint32_t value_type,
                    std::string_view value, const ValueList& values, std::uint64_t length,
                    bool fire_errors) {
    const Schema& s = ctxt.schema();
    if (is_builtin(s, type)) return FACETS_OK;
    const SchemaType& ty = s.type(type);
    int first = FACETS_OK;
    auto violation = [&](int code, std::uint32_t facet, std::uint64_t len) {
        if (fire_errors)
            error::facet_err(ctxt, static_cast<std::uint32_t>(code), node, value, len, type, facet);
        if (first == FACETS_OK) first = code;
        return !fire_errors;  // stop at once without reporting
    };
    // 1. The facet set.
    if (!ty.facet_set.empty()) {
        bool list = (ty.flags & TYPE_FLAG_VARIETY_LIST) != 0;
        std::uint32_t ws = WS_COLLAPSE;
        if (!list) {
            std::uint32_t prim = primitive(s, type);
            if (prim != 0) {
                std::uint32_t pn = s.type(prim).builtin;
                if (pn == XS_STRING || pn == XS_ANYSIMPLETYPE) ws = type_whitespace(s, type);
            }
        }
        std::uint32_t vt = values.empty() ? value_type : values.front().type();
        const SchemaVal* v0 = values.empty() ? nullptr : &values.front();
        for (std::uint32_t fid : ty.facet_set) {
            const SchemaFacet& f = at_id(s.facets, fid);
            if (f.kind == FACET_PATTERN || f.kind == FACET_ENUMERATION ||
                f.kind == FACET_WHITESPACE)
                continue;
            bool is_len =
                f.kind == FACET_LENGTH || f.kind == FACET_MIN_LENGTH || f.kind == FACET_MAX_LENGTH;
            if (list) {
                if (!is_len) continue;
                std::uint64_t fv = facets::get_facet_value_as_ulong(f);
                int code = FACETS_OK;
                if (f.kind == FACET_LENGTH && length != fv) code = facets::ERR_LENGTH;
                if (f.kind == FACET_MIN_LENGTH && length < fv) code = facets::ERR_MIN_LENGTH;
                if (f.kind == FACET_MAX_LENGTH && length > fv) code = facets::ERR_MAX_LENGTH;
                if (code != FACETS_OK && violation(code, fid, length)) return first;
                continue;
            }
            int code;
            std::uint64_t len = 0;
            if (is_len) {
                auto r = facets::validate_length_facet_internal(f, vt, value, v0, ws);
                code = r.code;
                len = r.length;
            } else {
                code =
                    facets::validate_facet_internal(f, ws, vt, value, v0, ws, ctxt.pattern_budget);
            }
            if (code == facets::FACET_INTERNAL) {
                error::internal_err(ctxt, FACETS, "validating against a atomic type facet");
                return INTERNAL;
            }
            if (code != FACETS_OK && violation(code, fid, len)) return first;
        }
    }
    // 2. Enumerations: the nearest type that declares some decides alone.
    for (std::uint32_t t = type, n = 0; t != 0 && !is_builtin(s, t) && n < 100000;
         t = base_id(s, t), ++n) {
        bool has = false, found = false;
        for (std::uint32_t fid : s.type(t).facets) {
            const SchemaFacet& f = at_id(s.facets, fid);
            if (f.kind != FACET_ENUMERATION) continue;
            has = true;
            Equality eq =
                f.computed ? are_values_equal(s, *f.computed, values) : Equality::NotEqual;
            if (eq == Equality::Failure) {
                error::internal_err(ctxt, FACETS, "validating against an enumeration facet");
                return INTERNAL;
            }
            if (eq == Equality::Equal) {
                found = true;
                break;
            }
        }
        if (!has) continue;
        if (!found) {
            if (fire_errors)
                error::facet_err(ctxt, facets::ERR_ENUMERATION, node, value, 0, type, 0);
            if (first == FACETS_OK) first = facets::ERR_ENUMERATION;
            if (!fire_errors) return first;
        }
        break;
    }
    // 3. Patterns: one match per type on the chain.
    for (std::uint32_t t = type, n = 0; t != 0 && !is_builtin(s, t) && n < 100000;
         t = base_id(s, t), ++n) {
        std::uint32_t last = 0;
        bool matched = false;
        for (std::uint32_t fid : s.type(t).facet_set) {
            const SchemaFacet& f = at_id(s.facets, fid);
            if (f.kind != FACET_PATTERN) continue;
            if (!f.regexp) {
                error::internal_err(ctxt, FACETS, "validating against a pattern facet");
                return INTERNAL;
            }
            auto r = f.regexp->exec(value, ctxt.pattern_budget);
            if (!r) {
                error::internal_err(ctxt, FACETS,
                                    r.error() == tovik_xml::regexp::ExecError::Limit
                                        ? "validating against a pattern facet: the matching "
                                          "work allowed for this validation is spent"
                                        : "validating against a pattern facet");
                return INTERNAL;
            }
            last = fid;
            if (*r) {
                matched = true;
                break;
            }
        }
        if (last != 0 && !matched) {
            if (fire_errors)
                error::facet_err(ctxt, facets::ERR_PATTERN, node, value, 0, type, last);
            if (first == FACETS_OK) first = facets::ERR_PATTERN;
            break;
        }
    }
    return first;
}

Equality are_values_equal(const Schema& s, const ValueList& x, const ValueList& y) {
    if (x.empty() || y.empty() || x.size() != y.size()) return Equality::NotEqual;
    for (std::size_t i = 0; i < x.size(); ++i) {
        std::uint32_t xt = s.builtin(x[i].type());
        std::uint32_t yt = s.builtin(y[i].type());
        std::uint32_t xp = primitive(s, xt), yp = primitive(s, yt);
        if (xp != yp) return Equality::NotEqual;
        std::uint32_t pn = xp != 0 ? s.type(xp).builtin : 0;
        if (pn == XS_STRING || pn == XS_ANYSIMPLETYPE) {
            const std::string* a = string_of(x[i]);
            const std::string* b = string_of(y[i]);
            if (a && b) {
                if (*a != *b) return Equality::NotEqual;
            } else if (a || b) {
                return Equality::NotEqual;
            }
            continue;
        }
        int r = compare::compare_values_internal(x[i].type(), &x[i], std::nullopt, WS_PRESERVE,
                                                 y[i].type(), &y[i], std::nullopt, WS_PRESERVE);
        if (r == 0) continue;
        if (r == 3) return Equality::Failure;
        return Equality::NotEqual;
    }
    return Equality::Equal;
}

Result vcheck_cvc_simple_type(AbstractCtxt& ctxt, NodeRef node, std::uint32_t type,
                              std::optional<std::string_view> value_in, bool want_value,
                              bool fire_errors, bool normalize, bool is_normalized) {
    const Schema& s = ctxt.schema();
    const SchemaType& ty = s.type(type);
    bool need_value = want_value || (ty.flags & TYPE_FLAG_FACETS_NEED_VALUE);
    // The caller's text; a normalised copy only when whitespace is handled here.
    std::string_view value = value_in.value_or(std::string_view{});
    std::string buffer;
    auto rewrite = [&](std::uint32_t ws) {
        if (ws != WS_REPLACE && ws != WS_COLLAPSE) return;
        std::string copy(value);
        apply_ws(ws, copy);
        buffer = std::move(copy);
        value = buffer;
    };
    auto whitespace = [&](std::uint32_t t) {
        if (is_normalized) return;
        if (!normalize && !(s.type(t).flags & TYPE_FLAG_NORMVALUE_NEEDED)) return;
        rewrite(type_whitespace(s, t));
        is_normalized = true;
    };
    ValueList values;
    if (is_atomic(s, type)) {
        whitespace(type);
        std::uint32_t bt = builtin_ancestor(s, type);
        if (bt == 0) return internal(ctxt, CHECK, "could not get the built-in type");
        std::uint32_t bn = s.type(bt).builtin;
        bool ok = true;
        if (ctxt.ctxt_kind() == 1 && (bn == XS_QNAME || bn == XS_NOTATION)) {
            auto q = instance_qname(ctxt, type, value, bn);
            if (!q) return std::unexpected(q.error());
            ok = q->has_value();
            if (ok && bn == XS_NOTATION)
                ok = s.get_notation((**q).local, (**q).ns
                                                     ? std::optional<std::string_view>(*(**q).ns)
                                                     : std::nullopt) != 0;
            if (ok && need_value) values.push_back(SchemaVal{std::move(**q)});
        } else if (bn == XS_NOTATION) {
            ok = false;
            // In the schema reader the prefix is bound in the schema document of the node.
            if (ctxt.ctxt_kind() == 0 && !node.is_none()) {
                std::string v = collapse_string(value);
                std::string_view local = v;
                std::optional<std::string> ns;
                auto colon = v.find(':');
                bool bound = true;
                if (colon != std::string::npos && colon != 0 && colon + 1 < v.size()) {
                    tree::Document& d =
                        static_cast<ctxt::SchemaParserCtxt&>(ctxt).schema().doc(node.doc);
                    std::string prefix = v.substr(0, colon);
                    std::uint32_t nsid = d.search_ns(node.node, std::string_view(prefix));
                    if (nsid == 0 || !d.ns(nsid).uri)
                        bound = false;
                    else
                        ns = d.ns(nsid).uri.str();
                    local = std::string_view(v).substr(colon + 1);
                }
                if (bound && s.get_notation(local, ns ? std::optional<std::string_view>(*ns)
                                                      : std::nullopt) != 0) {
                    ok = true;
                    if (need_value)
                        values.push_back(SchemaVal{ValQName{std::string(local), ns, XS_NOTATION}});
                }
            }
        } else if (!need_value && !(ty.flags & TYPE_FLAG_HAS_FACETS)) {
            // Nothing reads the value: only its lexical form is checked.
            tree::Document* doc = nullptr;
            tree::NodeId at = 0;
            if (ctxt.ctxt_kind() == 0 && !node.is_none()) {
                doc = &static_cast<ctxt::SchemaParserCtxt&>(ctxt).schema().doc(node.doc);
                at = node.node;
            } else if (ctxt.ctxt_kind() == 1 && node.doc == ctxt::INSTANCE_DOC) {
                doc = static_cast<ctxt::SchemaValidCtxt&>(ctxt).document;
                at = node.node;
            }
            ok = atomic::check_atomic_type(s, bt, value, doc, at);
        } else {
            std::optional<ValueList> r;
            if (ctxt.ctxt_kind() == 0 && !node.is_none()) {
                // The schema reader's own document, where the IDs it meets are recorded.
                Schema& reading = static_cast<ctxt::SchemaParserCtxt&>(ctxt).schema();
                r = atomic::val_atomic_type(reading, bt, value, &reading.doc(node.doc), node.node,
                                            0, true, true);
            } else if (ctxt.ctxt_kind() == 1 && node.doc == ctxt::INSTANCE_DOC) {
                auto& vctxt = static_cast<ctxt::SchemaValidCtxt&>(ctxt);
                r = atomic::val_atomic_type(s, bt, value, vctxt.document, node.node, 0, true, true);
            } else {
                r = atomic::val_atomic_type(s, bt, value, nullptr, 0, 0, true, true);
            }
            ok = r.has_value();
            if (ok) values = std::move(*r);
        }
        if (!ok) {
            if (fire_errors) error::simple_type_err(ctxt, NOT_ATOMIC, node, value, type, true);
            return std::unexpected(SimpleTypeError{NOT_ATOMIC});
        }
        if (ty.flags & TYPE_FLAG_HAS_FACETS) {
            int r = validate_facets(ctxt, node, type, bn, value, values, 0, fire_errors);
            if (r == INTERNAL)
                return internal(ctxt, CHECK, "validating facets of atomic simple type");
            if (r != FACETS_OK) return std::unexpected(SimpleTypeError{NOT_ATOMIC});
        }
    } else if (ty.flags & TYPE_FLAG_VARIETY_LIST) {
        whitespace(type);
        if (ty.content.kind != ITEM_TYPE || ty.content.id == 0)
            return internal(ctxt, CHECK, "the list type has no item type");
        std::uint32_t item = ty.content.id;
        std::uint64_t count = 0;
        bool failed = false;
        std::size_t i = 0;
        while (i < value.size()) {
            while (i < value.size() && is_blank_char(value[i])) ++i;
            std::size_t start = i;
            while (i < value.size() && !is_blank_char(value[i])) ++i;
            if (i == start) break;
            ++count;
            auto r = vcheck_cvc_simple_type(ctxt, node, item, value.substr(start, i - start),
                                            need_value, fire_errors, false, true);
            if (!r) {
                if (r.error().code == INTERNAL)
                    return internal(ctxt, CHECK, "validating an item of list simple type");
                failed = true;
                break;
            }
            if (*r) values.insert(values.end(), (*r)->begin(), (*r)->end());
        }
        if (!failed && (ty.flags & TYPE_FLAG_HAS_FACETS)) {
            int r = validate_facets(ctxt, node, type, 0, value, values, count, fire_errors);
            if (r == INTERNAL)
                return internal(ctxt, CHECK, "validating facets of list simple type");
            if (r != FACETS_OK) failed = true;
        }
        if (failed) {
            if (fire_errors) {
                if (!is_normalized) rewrite(WS_COLLAPSE);
                error::simple_type_err(ctxt, NOT_LIST, node, value, type, true);
            }
            return std::unexpected(SimpleTypeError{NOT_LIST});
        }
    } else if (ty.flags & TYPE_FLAG_VARIETY_UNION) {
        const std::vector<SchemaItemRef>* members = members_of(s, type);
        if (!members || members->empty())
            return internal(ctxt, CHECK, "union simple type has no member types");
        for (const SchemaItemRef& m : *members)
            if (m.kind != ITEM_TYPE || m.id == 0)
                return internal(ctxt, CHECK, "union simple type has no member types");
        std::uint32_t accepted = 0;
        for (const SchemaItemRef& m : *members) {
            auto r =
                vcheck_cvc_simple_type(ctxt, node, m.id, value, need_value, false, true, false);
            if (!r) {
                if (r.error().code == INTERNAL)
                    return internal(ctxt, CHECK, "validating members of union simple type");
                continue;
            }
            accepted = m.id;
            if (*r) values = std::move(**r);
            break;
        }
        bool failed = accepted == 0;
        if (!failed && (ty.flags & TYPE_FLAG_HAS_FACETS)) {
            if (!is_normalized && (normalize || (ty.flags & TYPE_FLAG_NORMVALUE_NEEDED)))
                rewrite(type_whitespace(s, accepted));
            int r = validate_facets(ctxt, node, type, 0, value, values, 0, fire_errors);
            if (r == INTERNAL)
                return internal(ctxt, CHECK, "validating facets of union simple type");
            if (r != FACETS_OK) failed = true;
        }
        if (failed) {
            if (fire_errors) error::simple_type_err(ctxt, NOT_UNION, node, value, type, true);
            return std::unexpected(SimpleTypeError{NOT_UNION});
        }
    } else {
        return std::optional<ValueList>{};
    }
    if (!want_value || values.empty()) return std::optional<ValueList>{};
    return std::optional<ValueList>{std::move(values)};
}

}  // namespace tovik_xsd::schema_processor::validate_simple
