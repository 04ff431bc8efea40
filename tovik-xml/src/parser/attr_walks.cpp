#include <tovik_xml/parser/attr_walks.hpp>

namespace tovik_xml::parser::attr_walks {

namespace {
constexpr std::string_view XML_SCHEMA_NAMESPACE = "http://www.w3.org/2001/XMLSchema";
}

std::vector<tree::NodeId> attribute_ids(const tree::Document& doc, tree::NodeId first) {
    std::vector<tree::NodeId> out;
    for (tree::NodeId a = first; a != 0; a = doc.node(a).next) out.push_back(a);
    return out;
}

std::vector<tree::NodeId> illegal_attribute_ids(const tree::Document& doc, tree::NodeId first,
                                                const std::vector<std::string>& allowed) {
    std::vector<tree::NodeId> out;
    for (tree::NodeId a = first; a != 0; a = doc.node(a).next)
        if (is_illegal_attribute(doc, allowed, a)) out.push_back(a);
    return out;
}

bool is_illegal_attribute(const tree::Document& doc, const std::vector<std::string>& allowed,
                          tree::NodeId attr) {
    const tree::Node& n = doc.node(attr);
    if (n.ns != 0 && doc.ns(n.ns).uri) return doc.ns(n.ns).uri.view() == XML_SCHEMA_NAMESPACE;
    std::string_view name = n.name.view();
    for (const std::string& a : allowed)
        if (a == name) return false;
    return true;
}

std::vector<std::pair<dict::Name, dict::Name>> namespace_pairs(const tree::Document& doc,
                                                               std::vector<tree::NsId> ids) {
    std::vector<std::pair<dict::Name, dict::Name>> out;
    out.reserve(ids.size());
    for (tree::NsId id : ids) out.emplace_back(doc.ns(id).uri, doc.ns(id).prefix);
    return out;
}

}  // namespace tovik_xml::parser::attr_walks
