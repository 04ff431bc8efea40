#include "schema_processor/attrs.hpp"

#include <array>

#include <tovik_xml/parser/names.hpp>
#include <tovik_xml/valid.hpp>

#include "schema_processor/perror.hpp"
#include "tovik_xsd/datatypes.hpp"
#include "tovik_xsd/datatypes/atomic.hpp"

namespace tovik_xsd::schema_processor::attrs {

using namespace schemas_internals;
using namespace datatypes;
namespace tree = tovik_xml::tree;
namespace names = tovik_xml::parser::names;

namespace {

// Names of plain ASCII letters, digits, '.', '-' and '_' (not starting with a digit, '.' or '-'):
// nearly every name a schema document gives, and valid NCNames whatever else the name rules
// say, so they skip the general check.
bool ascii_ncname(std::string_view v) {
    // 2: may start a name, 1: may follow.
    static constexpr auto CLASS = [] {
        std::array<std::uint8_t, 256> t{};
        for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = 2;
        for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<std::size_t>(c)] = 2;
        for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = 1;
        t['_'] = 2;
        t['.'] = 1;
        t['-'] = 1;
        return t;
    }();
    if (v.empty() || CLASS[static_cast<unsigned char>(v[0])] != 2) return false;
    for (char c : v)
        if (CLASS[static_cast<unsigned char>(c)] == 0) return false;
    return true;
}

// The same for "prefix:local" or "local".
bool ascii_qname(std::string_view v) {
    const std::size_t colon = v.find(':');
    if (colon == std::string_view::npos) return ascii_ncname(v);
    return ascii_ncname(v.substr(0, colon)) && ascii_ncname(v.substr(colon + 1));
}

// The attribute's value: its one text child's, without a copy, where it has just that (as
// nearly always); else the value put together in `held`. Reading a schema document adds no
// nodes, so the view lasts while the caller uses it.
std::string_view attr_value(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId attr,
                            std::string& held) {
    const tree::Document& d = ctxt.doc(doc);
    const tree::Node& rec = d.node(attr);
    if (rec.kind == tree::ATTRIBUTE_NODE && rec.first_child != 0 &&
        rec.first_child == rec.last_child) {
        const tree::Node& child = d.node(rec.first_child);
        if (child.kind == tree::TEXT_NODE || child.kind == tree::CDATA_SECTION_NODE)
            return child.content ? std::string_view(*child.content) : std::string_view();
    }
    held = d.node_content(attr);
    return held;
}

// Digits with blanks around, saturating at 2147483647; none when malformed.
std::optional<std::int32_t> parse_occurs(std::string_view v) {
    std::size_t i = 0;
    while (i < v.size() && is_blank_char(v[i])) ++i;
    if (i == v.size()) return std::nullopt;
    std::int64_t n = 0;
    std::size_t start = i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
        n = n * 10 + (v[i] - '0');
        if (n > 2147483647) n = 2147483647;
        ++i;
    }
    if (i == start) return std::nullopt;
    while (i < v.size() && is_blank_char(v[i])) ++i;
    if (i != v.size()) return std::nullopt;
    return static_cast<std::int32_t>(n);
}

std::int32_t get_occurs(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                        std::string_view name, std::int32_t min, std::int32_t max, std::int32_t def,
                        std::string_view expected) {
    NodeId attr = find_attr(ctxt.doc(doc), node, name);
    if (attr == 0) return def;
    std::string held;
    std::string_view v = attr_value(ctxt, doc, attr, held);
    std::optional<std::int32_t> n;
    if (name == "maxOccurs" && v == "unbounded") {
        if (max == UNBOUNDED) return UNBOUNDED;
    } else {
        n = parse_occurs(v);
        if (n && (*n < min || (max != -1 && *n > max))) n.reset();
    }
    if (n) return *n;
    perror::p_simple_type_err(ctxt, 3037, doc, attr, 0, expected, v, std::nullopt);
    return def;
}

std::optional<bool> bool_of(std::string_view v) {
    if (v == "true" || v == "1") return true;
    if (v == "false" || v == "0") return false;
    return std::nullopt;
}

}  // namespace

NodeId find_attr(const tree::Document& doc, NodeId element, std::string_view name) {
    for (NodeId a = doc.node(element).first_attr; a != 0;) {
        const auto& n = doc.node(a);
        if (n.name.size() == name.size() && n.name.view() == name &&
            (n.ns == 0 || !doc.ns(n.ns).uri))
            return a;
        a = n.next;
    }
    return 0;
}

std::int32_t get_min_occurs(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                            std::int32_t min, std::int32_t max, std::int32_t def,
                            std::string_view expected) {
    return get_occurs(ctxt, doc, node, "minOccurs", min, max, def, expected);
}

std::int32_t get_max_occurs(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                            std::int32_t min, std::int32_t max, std::int32_t def,
                            std::string_view expected) {
    return get_occurs(ctxt, doc, node, "maxOccurs", min, max, def, expected);
}

bool get_boolean_prop(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, std::string_view name,
                      bool def) {
    auto v = ctxt.doc(doc).get_no_ns_prop(node, name);
    if (!v) return def;
    if (auto b = bool_of(*v)) return *b;
    NodeId attr = find_attr(ctxt.doc(doc), node, name);
    perror::p_simple_type_err(ctxt, 1714, attr != 0 ? doc : 0, attr,
                              ctxt.schema().builtin(XS_BOOLEAN), std::nullopt, *v, std::nullopt);
    return def;
}

bool p_get_bool_node_value(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId attr) {
    std::string held;
    std::string_view v = attr_value(ctxt, doc, attr, held);
    if (auto b = bool_of(v)) return *b;
    perror::p_simple_type_err(ctxt, 1714, doc, attr, ctxt.schema().builtin(XS_BOOLEAN),
                              std::nullopt, v, std::nullopt);
    return false;
}

bool p_val_attr_node_id(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId attr) {
    std::string held;
    std::string_view v = attr_value(ctxt, doc, attr, held);
    std::uint32_t id_type = ctxt.schema().builtin(XS_ID);
    if (!names::validate_ncname(v, true)) {
        perror::p_simple_type_err(
            ctxt, 3037, doc, attr, id_type, std::nullopt, std::nullopt,
            error::fill("The value '{}' of simple type 'xs:ID' is not a valid 'xs:NCName'", v));
        return true;
    }
    tree::Document& d = ctxt.doc(doc);
    if (d.node(attr).attr_type == tree::ATTR_ID) return false;
    std::string collapsed = collapse_string(v);
    if (!tovik_xml::valid::add_id_safe(d, collapsed, attr)) {
        perror::p_simple_type_err(
            ctxt, 3037, doc, attr, id_type, std::nullopt, std::nullopt,
            error::fill("Duplicate value '{}' of simple type 'xs:ID'", collapsed));
        return true;
    }
    return false;
}

bool p_val_attr_id(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, std::string_view name) {
    NodeId attr = find_attr(ctxt.doc(doc), node, name);
    if (attr == 0) return false;
    return p_val_attr_node_id(ctxt, doc, attr);
}

bool p_val_attr_node_value(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId attr,
                           std::string_view value, std::uint32_t type) {
    const SchemaType& t = ctxt.schema().type(type);
    if (t.kind != TYPE_BASIC) {
        error::internal_err(ctxt, "p_val_attr_node_value", "the given type is not a built-in type");
        return true;
    }
    switch (t.builtin) {
        case XS_TOKEN:
        case XS_LANGUAGE:
        case XS_QNAME:
        case XS_NCNAME:
        case XS_ANYURI:
            break;
        default:
            error::internal_err(
                ctxt, "p_val_attr_node_value",
                "validation using the given type is not supported while parsing a schema");
            return true;
    }
    if (t.builtin == XS_NCNAME && ascii_ncname(value)) return false;
    bool ok = ctxt.schema().with_doc(doc, [&](Schema& s, tree::Document& d) {
        return atomic::val_atomic_type(s, type, value, &d, attr, 0, true, false).has_value();
    });
    if (ok) return false;
    std::uint32_t code = (t.flags & TYPE_FLAG_VARIETY_LIST) ? 1825 : 1824;
    perror::p_simple_type_err(ctxt, code, doc, attr, type, std::nullopt, value, std::nullopt);
    return true;
}

ValResult p_val_attr_node(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId attr,
                          std::uint32_t type) {
    std::string held;
    std::string_view v = attr_value(ctxt, doc, attr, held);
    ValResult r;
    r.value = ctxt.dict->intern(v);
    r.invalid = p_val_attr_node_value(ctxt, doc, attr, v, type);
    return r;
}

ValResult p_val_attr(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, std::string_view name,
                     std::uint32_t type) {
    const SchemaType& t = ctxt.schema().type(type);
    if (t.kind != TYPE_BASIC) {
        ctxt::p_err_full(ctxt, NodeRef{doc, node}, ctxt::ERR_INTERNAL, 2, std::nullopt, 0, 0,
                         error::fill("Internal error: p_val_attr, the given type '{}' is "
                                     "not a built-in type.\n",
                                     t.name.view()));
        return {true, {}};
    }
    NodeId attr = find_attr(ctxt.doc(doc), node, name);
    if (attr == 0) return {};
    return p_val_attr_node(ctxt, doc, attr, type);
}

namespace {

// The namespace name `prefix` (none: the default namespace) is bound to at `element`, as the
// declaration the document's namespace search finds gives it; none when it finds none or one
// without a name. Elements below the nearest one that declares namespaces share the answer.
Name bound_namespace(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId element,
                     std::optional<std::string_view> prefix) {
    tree::Document& d = ctxt.doc(doc);
    const auto search = [&]() -> Name {
        tree::NsId ns = d.search_ns(element, prefix);
        return ns != 0 && d.ns(ns).uri ? d.ns(ns).uri : Name();
    };
    if (prefix && *prefix == "xml") return search();
    NodeId scope = element;
    while (scope != 0) {
        const tree::Node& n = d.node(scope);
        if (n.kind != tree::ELEMENT_NODE) {
            scope = 0;
            break;
        }
        if (n.ns_decls != 0) break;
        scope = n.parent;
    }
    const std::size_t slot =
        (doc * 7u + scope * 31u + (prefix ? prefix->size() * 131u + (*prefix)[0] : 0u)) &
        (ctxt.prefix_bindings.size() - 1);
    auto& b = ctxt.prefix_bindings[slot];
    if (b.doc == doc && b.scope == scope && b.has_prefix == prefix.has_value() &&
        (!prefix || b.prefix == *prefix))
        return b.uri;
    b.doc = doc;
    b.scope = scope;
    b.has_prefix = prefix.has_value();
    b.prefix = prefix ? std::string(*prefix) : std::string();
    b.uri = search();
    return b.uri;
}

}  // namespace

QNameResult p_val_attr_node_qname_value(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId attr,
                                        std::string_view written) {
    auto& dict = *ctxt.dict;
    std::uint32_t qtype = ctxt.schema().builtin(XS_QNAME);
    // xs:QName's white space is fixed to collapse (XML Schema Part 2, 3.2.18), so blanks around
    // the name go before it is checked and resolved: type=" t:T " names t:T.
    std::string collapsed;
    const std::string_view value = collapse_string(written, collapsed);
    if (!ascii_qname(value) && !names::validate_qname(value, true)) {
        perror::p_simple_type_err(ctxt, 3037, doc, attr, qtype, std::nullopt, written,
                                  std::nullopt);
        return {QNameResult::Kind::Invalid, {}, dict.intern(written)};
    }
    tree::Document& d = ctxt.doc(doc);
    NodeId element = d.node(attr).parent;
    if (value.find(':') != std::string_view::npos) {
        auto split = names::split_qname3(value);
        std::string_view prefix = split ? split->first : std::string_view();
        std::string_view local = split ? split->second : value;
        if (Name uri = bound_namespace(ctxt, doc, element, prefix))
            return {QNameResult::Kind::Valid, uri, dict.intern(local)};
        perror::p_simple_type_err(
            ctxt, 3037, doc, attr, qtype, std::nullopt, value,
            error::fill("The value '{}' of simple type 'xs:QName' has no corresponding namespace "
                        "declaration in scope",
                        value));
        return {QNameResult::Kind::Invalid, {}, dict.intern(local)};
    }
    if (Name uri = bound_namespace(ctxt, doc, element, std::nullopt); uri && uri.size() > 0)
        return {QNameResult::Kind::Valid, uri, dict.intern(value)};
    Name tns;
    if (ctxt.schema().flags & SCHEMA_INCLUDING_CONVERT_NS) tns = ctxt.target_ns;
    return {QNameResult::Kind::Valid, tns, dict.intern(value)};
}

QNameResult p_val_attr_node_qname(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId attr) {
    std::string held;
    std::string_view v = attr_value(ctxt, doc, attr, held);
    return p_val_attr_node_qname_value(ctxt, doc, attr, v);
}

QNameResult p_val_attr_qname(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                             std::string_view name) {
    NodeId attr = find_attr(ctxt.doc(doc), node, name);
    if (attr == 0) return {};
    return p_val_attr_node_qname(ctxt, doc, attr);
}

int p_val_attr_block_final(std::string_view value, std::uint32_t& flags, std::uint32_t all,
                           std::uint32_t extension, std::uint32_t restriction,
                           std::uint32_t substitution, std::uint32_t list, std::uint32_t union_) {
    if (value.empty()) return 0;
    if (value == "#all") {
        if (all != 0) {
            flags |= all;
        } else {
            for (std::uint32_t f : {extension, restriction, substitution, list, union_}) flags |= f;
        }
        return 0;
    }
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && is_blank_char(value[i])) ++i;
        std::size_t s = i;
        while (i < value.size() && !is_blank_char(value[i])) ++i;
        if (i == s) break;
        std::string_view tok = value.substr(s, i - s);
        std::uint32_t f = 0;
        if (tok == "extension")
            f = extension;
        else if (tok == "restriction")
            f = restriction;
        else if (tok == "substitution")
            f = substitution;
        else if (tok == "list")
            f = list;
        else if (tok == "union")
            f = union_;
        if (f == 0) return 1;
        flags |= f;
    }
    return 0;
}

bool check_reference(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node, NodeId attr,
                     const Name& ns) {
    if (ns == ctxt.target_ns) return false;
    if (ns && ns.view() == XSD_NS) return false;
    std::uint32_t b = ctxt.constructor.bucket;
    if (b != 0) {
        for (const auto& rel : ctxt.schema().bucket(b).relations)
            if ((rel.kind == BUCKET_MAIN || rel.kind == BUCKET_IMPORT) && rel.import_ns == ns)
                return false;
    }
    NodeRef at{doc, attr != 0 ? attr : node};
    if (ns)
        error::custom_err(ctxt, 3004, at, {},
                          "References from this schema to components in the namespace '{}' are "
                          "not allowed, since not indicated by an import statement",
                          ns.view());
    else
        error::custom_err(ctxt, 3004, at, {},
                          "References from this schema to components in no namespace are not "
                          "allowed, since not indicated by an import statement");
    return true;
}

}  // namespace tovik_xsd::schema_processor::attrs
