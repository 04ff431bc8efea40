#include "tovik_xsd/schema_processor/error.hpp"

#include <algorithm>

#include <tovik_common/fatal.hpp>

#include "tovik_xsd/datatypes/facets.hpp"
#include "tovik_xsd/schema_processor/report.hpp"

namespace tovik_xsd::schema_processor::error {

namespace tree = tovik_xml::tree;

std::string fill(std::string_view tmpl, OptText a1, OptText a2, OptText a3) {
    OptText args[3] = {a1, a2, a3};
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        if (tmpl[i] == '{' && i + 1 < tmpl.size() && tmpl[i + 1] == '}') {
            OptText a = next < 3 ? args[next] : std::nullopt;
            ++next;
            out.append(a ? *a : std::string_view("(null)"));
            ++i;
        } else {
            out.push_back(tmpl[i]);
        }
    }
    return out;
}

std::string format_node_for_error(AbstractCtxt& ctxt, NodeRef node) {
    if (node.is_none() || node.node == 0) return ctxt.format_current_node();
    const tree::Document* doc = ctxt.err_doc(node);
    if (!doc) return {};
    const auto& n = doc->node(node.node);
    if (n.kind == tree::ELEMENT_NODE)
        return "Element '" + report::format_qname_ns(*doc, n.ns, n.name) + "': ";
    if (n.kind == tree::ATTRIBUTE_NODE) {
        if (n.parent == 0) tovik_common::fatal("an attribute has an element");
        const auto& e = doc->node(n.parent);
        return "Element '" + report::format_qname_ns(*doc, e.ns, e.name) + "', attribute '" +
               report::format_qname_ns(*doc, n.ns, n.name) + "': ";
    }
    return {};
}

void custom_err(AbstractCtxt& ctxt, std::uint32_t code, NodeRef node, SchemaItemRef item,
                std::string_view message, OptText a1, OptText a2) {
    custom_err_text(ctxt, code, node, item, fill(message, a1, a2), a1, a2);
}

void custom_err_text(AbstractCtxt& ctxt, std::uint32_t code, NodeRef node, SchemaItemRef item,
                     std::string_view message, OptText a1, OptText a2) {
    std::string text;
    if (ctxt.ctxt_kind() == 0 && !item.is_none() && node.is_none()) {
        auto at = report::get_component_node(ctxt.schema(), item);
        if (at) node = *at;
        auto desc = report::format_item_for_report(ctxt.schema(), std::nullopt, item, nullptr, 0);
        if (desc) text = report::unescape_format_string(*desc);
        text += ": ";
    } else {
        text = format_node_for_error(ctxt, node);
    }
    text += message;
    text += ".\n";
    StrArgs args;
    if (a1) args.a1 = std::string(*a1);
    if (a2) args.a2 = std::string(*a2);
    ctxt.err4line(2, code, node, 0, std::move(text), std::move(args));
}

void custom_warning(AbstractCtxt& ctxt, std::uint32_t code, NodeRef node, std::string_view message,
                    OptText a1, OptText a2, OptText a3) {
    std::string text = format_node_for_error(ctxt, node) + fill(message, a1, a2, a3) + ".\n";
    StrArgs args;
    if (a1) args.a1 = std::string(*a1);
    if (a2) args.a2 = std::string(*a2);
    if (a3) args.a3 = std::string(*a3);
    ctxt.err4line(1, code, node, 0, std::move(text), std::move(args));
}

void internal_err(AbstractCtxt& ctxt, std::string_view function, std::string_view text) {
    std::uint32_t code = ctxt.ctxt_kind() == 0 ? 3069 : 1818;
    StrArgs args;
    args.a1 = std::string(function);
    ctxt.err4line(2, code, NodeRef{}, 0, fill("Internal error: {}, {}.\n", function, text),
                  std::move(args));
}

namespace {

bool node_is_attribute(AbstractCtxt& ctxt, NodeRef node) {
    if (node.is_none() || node.node == 0) return ctxt.current_node_type() == 2;
    const tree::Document* doc = ctxt.err_doc(node);
    return doc && doc->node(node.node).kind == tree::ATTRIBUTE_NODE;
}

std::string_view facet_kind_name(std::uint32_t kind) {
    static constexpr std::string_view NAMES[] = {"minInclusive", "minExclusive", "maxInclusive",
                                                 "maxExclusive", "totalDigits",  "fractionDigits",
                                                 "pattern",      "enumeration",  "whiteSpace",
                                                 "length",       "maxLength",    "minLength"};
    if (kind >= 1000 && kind <= 1011) return NAMES[kind - 1000];
    return "Internal Error";
}

}  // namespace

void simple_type_err(AbstractCtxt& ctxt, std::uint32_t code, NodeRef node,
                     std::optional<std::string_view> value, std::uint32_t type, bool show_value) {
    std::string msg = format_node_for_error(ctxt, node);
    bool shown = show_value || node_is_attribute(ctxt, node);
    if (shown) {
        msg += "'";
        msg += value.value_or(std::string_view{});
        msg += "' is not a valid value of ";
    } else {
        msg += "The character content is not a valid value of ";
    }
    const auto& t = ctxt.schema().type(type);
    bool builtin = t.kind == schemas_internals::TYPE_BASIC;
    bool global = builtin || (t.flags & schemas_internals::TYPE_FLAG_GLOBAL);
    msg += global ? "the " : "the local ";
    if (t.flags & schemas_internals::TYPE_FLAG_VARIETY_ATOMIC)
        msg += "atomic type";
    else if (t.flags & schemas_internals::TYPE_FLAG_VARIETY_LIST)
        msg += "list type";
    else if (t.flags & schemas_internals::TYPE_FLAG_VARIETY_UNION)
        msg += "union type";
    if (global) {
        msg += " '";
        if (builtin)
            msg += "xs:" + t.name.str();
        else
            msg += report::format_qname(t.target_ns, t.name);
        msg += "'";
    }
    msg += ".\n";
    StrArgs args;
    if (shown) args.a1 = std::string(value.value_or(std::string_view{}));
    ctxt.err4line(2, code, node, 0, std::move(msg), std::move(args));
}

void facet_err(AbstractCtxt& ctxt, std::uint32_t code, NodeRef node, std::string_view value,
               std::uint64_t length, std::uint32_t type, std::uint32_t facet, OptText message) {
    const Schema& s = ctxt.schema();
    std::uint32_t kind = schemas_internals::FACET_ENUMERATION;
    if (code != datatypes::facets::ERR_ENUMERATION) {
        if (facet == 0) tovik_common::fatal("a facet error names its facet");
        kind = schemas_internals::at_id(s.facets, facet).kind;
    }
    std::string msg =
        format_node_for_error(ctxt, node) + "[facet '" + std::string(facet_kind_name(kind)) + "'] ";
    StrArgs args;
    if (message) {
        msg += std::string(*message) + ".\n";
        ctxt.err4line(2, code, node, 0, std::move(msg), std::move(args));
        return;
    }
    std::string fval = facet != 0 ? schemas_internals::at_id(s.facets, facet).value.str() : "";
    std::string v(value);
    bool attr = node_is_attribute(ctxt, node);
    auto two = [&](std::string_view tmpl, std::string a, std::string b) {
        msg += fill(tmpl, a, b);
        args.a1 = std::move(a);
        args.a2 = std::move(b);
    };
    switch (kind) {
        case schemas_internals::FACET_MIN_INCLUSIVE:
            two("The value '{}' is less than the minimum value allowed ('{}').\n", v, fval);
            break;
        case schemas_internals::FACET_MIN_EXCLUSIVE:
            two("The value '{}' must be greater than '{}'.\n", v, fval);
            break;
        case schemas_internals::FACET_MAX_INCLUSIVE:
            two("The value '{}' is greater than the maximum value allowed ('{}').\n", v, fval);
            break;
        case schemas_internals::FACET_MAX_EXCLUSIVE:
            two("The value '{}' must be less than '{}'.\n", v, fval);
            break;
        case schemas_internals::FACET_TOTAL_DIGITS:
            two("The value '{}' has more digits than are allowed ('{}').\n", v, fval);
            break;
        case schemas_internals::FACET_FRACTION_DIGITS:
            two("The value '{}' has more fractional digits than are allowed ('{}').\n", v, fval);
            break;
        case schemas_internals::FACET_PATTERN:
            two("The value '{}' is not accepted by the pattern '{}'.\n", v, fval);
            break;
        case schemas_internals::FACET_ENUMERATION: {
            auto set = report::format_facet_enum_set(s, type);
            if (!set || !*set) {
                internal_err(ctxt, "format_facet_enum_set",
                             "compute the canonical lexical representation");
                return;
            }
            msg += fill("The value '{}' is not an element of the set ", v) + "{" + **set + "}.\n";
            args.a1 = v;
            args.a2 = **set;
            break;
        }
        case schemas_internals::FACET_LENGTH:
        case schemas_internals::FACET_MAX_LENGTH:
        case schemas_internals::FACET_MIN_LENGTH: {
            std::string len = std::to_string(length);
            std::string flen = std::to_string(datatypes::facets::get_facet_value_as_ulong(
                schemas_internals::at_id(s.facets, facet)));
            std::string_view ending = kind == schemas_internals::FACET_LENGTH
                                          ? "this differs from the allowed length of '{}'.\n"
                                      : kind == schemas_internals::FACET_MAX_LENGTH
                                          ? "this exceeds the allowed maximum length of '{}'.\n"
                                          : "this underruns the allowed minimum length of '{}'.\n";
            if (attr) {
                msg += fill("The value '{}' has a length of '{}'; ", v, len) + fill(ending, flen);
                args.a1 = v;
                args.a2 = len;
                args.a3 = flen;
            } else {
                msg += fill("The value has a length of '{}'; ", len) + fill(ending, flen);
                args.a1 = len;
                args.a2 = flen;
            }
            break;
        }
        default:
            if (attr) {
                msg += fill("The value '{}' is not facet-valid.\n", v);
                args.a1 = v;
            } else {
                msg += "The value is not facet-valid.\n";
            }
            break;
    }
    ctxt.err4line(2, code, node, 0, std::move(msg), std::move(args));
}

void complex_type_err(AbstractCtxt& ctxt, std::uint32_t code, NodeRef node,
                      std::string_view message, const std::vector<std::string>& values,
                      std::size_t negated) {
    std::string msg = format_node_for_error(ctxt, node);
    msg += message;
    msg += ".";
    if (values.empty()) {
        msg += "\n";
    } else {
        msg += values.size() == 1 ? " Expected is ( " : " Expected is one of ( ";
        const std::size_t first_negated = values.size() - std::min(negated, values.size());
        bool written = false;
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::string_view v = values[i];
            bool neg = i >= first_negated;
            if (negated > 0 && v == "*|*") continue;
            if (written) msg += ", ";
            written = true;
            if (v.starts_with("not ")) {
                msg += "##other";
                msg += v.substr(4);
            } else if (v.starts_with("*") && !(v.size() > 1 && v[1] == '|')) {
                msg += "*";
            } else if (auto bar = v.find('|'); bar != std::string_view::npos) {
                std::string_view local = v.substr(0, bar);
                std::string_view ns = v.substr(bar + 1);
                if (ns == "*") {
                    msg += "{*}";
                } else {
                    msg += neg ? "{##other:" : "{";
                    msg += ns;
                    msg += '}';
                }
                msg += local;
            } else {
                msg += v;
            }
        }
        msg += " ).\n";
    }
    ctxt.err4line(2, code, node, 0, std::move(msg), {});
}

void illegal_attr_err(AbstractCtxt& ctxt, std::uint32_t code, NodeRef node,
                      std::optional<std::string_view> ns, std::optional<std::string_view> local) {
    std::string name;
    const tree::Document* doc = node.is_none() || node.node == 0 ? nullptr : ctxt.err_doc(node);
    if (doc) {
        const auto& n = doc->node(node.node);
        name = report::format_qname_ns(*doc, n.ns, n.name);
    } else if (local) {
        name = report::format_qname(ns, local);
    }
    std::string msg =
        format_node_for_error(ctxt, node) + fill("The attribute '{}' is not allowed.\n", name);
    StrArgs args;
    args.a1 = name;
    ctxt.err4line(2, code, node, 0, std::move(msg), std::move(args));
}

}  // namespace tovik_xsd::schema_processor::error
