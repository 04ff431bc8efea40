#include "tovik_xsd/schema_processor/ctxt.hpp"

#include <tovik_xml/parser/attr_walks.hpp>
#include <tovik_xml/parser/ctxt.hpp>

#include "schema_processor/perror.hpp"
#include "tovik_xsd/datatypes.hpp"

namespace tovik_xsd::schema_processor::ctxt {

namespace tree = tovik_xml::tree;

std::unique_ptr<SchemaParserCtxt> SchemaParserCtxt::with_dict(std::optional<std::string_view> name,
                                                              DictRef dict) {
    std::unique_ptr<SchemaParserCtxt> c(new SchemaParserCtxt());
    c->dict = dict;
    c->schema_ptr = std::make_unique<Schema>(dict);
    datatypes::init_types(*c->schema_ptr);
    if (name) c->url = dict->intern(*name);
    return c;
}

SchemaParserCtxt::~SchemaParserCtxt() = default;

void SchemaParserCtxt::err4line(std::uint32_t level, std::uint32_t code, NodeRef node, std::int32_t,
                                std::string message, error::StrArgs args) {
    // The line always comes from the node.
    p_err_full(*this, node, code, level, std::nullopt, 0, 0, std::move(message), std::move(args));
}

const tree::Document* SchemaParserCtxt::err_doc(NodeRef node) {
    if (node.doc == 0) return nullptr;
    return &schema_ptr->doc(node.doc);
}

void p_err_full(SchemaParserCtxt& ctxt, NodeRef node, std::uint32_t code, std::uint32_t level,
                std::optional<std::string_view> file, std::int32_t line, std::int32_t int2,
                std::string message, error::StrArgs args) {
    if (ctxt.err == 2) return;
    if (level != 1) {
        ++ctxt.nberrors;
        ctxt.err = static_cast<std::int32_t>(code);
    }
    tovik_xml::error::XmlError rec;
    rec.domain = tovik_xml::error::DOMAIN_SCHEMAS_PARSER;
    rec.code = code;
    rec.level = level;
    if (node.doc != 0 && node.node != 0) {
        const tree::Document& doc = ctxt.doc(node.doc);
        NodeId el = doc.element_parent(node.node);
        rec.file = doc.url;
        const tree::Node& e = doc.node(el);
        if (e.kind == tree::ELEMENT_NODE && e.line != 0) {
            rec.line = static_cast<std::int32_t>(e.line);
        } else {
            auto l = doc.line_no(el);
            rec.line = l ? static_cast<std::int32_t>(*l) : -1;
        }
        if (e.kind == tree::ELEMENT_NODE && e.name) rec.node_name = e.name.str();
    }
    if (file) rec.file = std::string(*file);
    if (line != 0) rec.line = line;
    rec.message = std::move(message);
    rec.int_arg = int2;
    rec.str_arg1 = std::move(args.a1);
    rec.str_arg2 = std::move(args.a2);
    rec.str_arg3 = std::move(args.a3);
    ctxt.errors.push(std::move(rec));
}

void p_err(SchemaParserCtxt& ctxt, NodeRef node, std::uint32_t code, std::string message,
           error::OptText a1, error::OptText a2) {
    error::StrArgs args;
    if (a1) args.a1 = std::string(*a1);
    if (a2) args.a2 = std::string(*a2);
    p_err_full(ctxt, node.doc != 0 ? node : NodeRef{}, code, 2, std::nullopt, 0, 0,
               error::fill(message, a1, a2), std::move(args));
}

void p_err2(SchemaParserCtxt& ctxt, NodeRef owner, NodeRef child, std::uint32_t code,
            std::string message, error::OptText a1, error::OptText a2) {
    NodeRef at = child.doc != 0 ? child : (owner.doc != 0 ? owner : NodeRef{});
    p_err(ctxt, at, code, std::move(message), a1, a2);
}

}  // namespace tovik_xsd::schema_processor::ctxt

namespace tovik_xsd::schema_processor {

bool is_schema(const Document& doc, NodeId node, std::string_view name) {
    if (node == 0) return false;
    const auto& n = doc.node(node);
    if (n.name.view() != name || n.ns == 0) return false;
    const auto& ns = doc.ns(n.ns);
    return ns.uri && ns.uri.view() == schemas_internals::XSD_NS;
}

std::optional<NodeRef> schema_child(ctxt::SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                                    std::string_view name) {
    if (node == 0 || !is_schema(ctxt.doc(doc), node, name)) return std::nullopt;
    return NodeRef{doc, node};
}

void illegal_attrs(ctxt::SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                   std::initializer_list<std::string_view> allowed) {
    // The allowed names are literals: nothing is built per element read.
    const auto illegal = [&allowed](const Document& d, NodeId a) {
        const auto& n = d.node(a);
        if (n.ns != 0 && d.ns(n.ns).uri) return d.ns(n.ns).uri.view() == schemas_internals::XSD_NS;
        for (std::string_view name : allowed)
            if (name == n.name.view()) return false;
        return true;
    };
    // Reporting reads the document too, so the attributes are walked by id.
    for (NodeId a = ctxt.doc(doc).node(node).first_attr; a != 0; a = ctxt.doc(doc).node(a).next)
        if (illegal(ctxt.doc(doc), a)) perror::p_illegal_attr_err(ctxt, 3035, doc, a);
}

schemas_internals::Name get_prop(tovik_xml::dict::Dict& dict, const Document& doc, NodeId node,
                                 std::string_view name) {
    auto v = doc.get_no_ns_prop(node, name);
    if (!v) return {};
    return dict.intern(*v);
}

NodeId get_prop_node_ns(const Document& doc, NodeId node, std::string_view ns,
                        std::string_view local) {
    for (NodeId a = doc.node(node).first_attr; a != 0; a = doc.node(a).next) {
        const auto& n = doc.node(a);
        if (n.ns == 0 || !doc.ns(n.ns).uri) continue;
        if (n.name.view() == local && doc.ns(n.ns).uri.view() == ns) return a;
    }
    return 0;
}

bool is_blank(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

bool is_blank_node(const Document& doc, NodeId node) {
    const auto& n = doc.node(node);
    if (n.kind != tovik_xml::tree::TEXT_NODE) return false;
    return !n.content || is_blank(*n.content);
}

}  // namespace tovik_xsd::schema_processor
